// What a writer puts into a file handle, read back as text.
#pragma once

#include <cstdio>
#include <string>

#include "base/file_handle.h"

namespace torva_test {

template <class Write>
std::string written(Write write) {
  file_handle f;
  f.stream = f.check = std::tmpfile();
  write(f);
  std::rewind(f.stream);
  std::string text;
  char buf[512];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f.stream)) > 0;) text.append(buf, n);
  return text;
}

}  // namespace torva_test
