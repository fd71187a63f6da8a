// What the reader fuzz targets share: the input bytes as a file on disk,
// opened through the run's file handles, and a clean error record.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "run/error_record.h"
#include "run/file_handle.h"

namespace torva_fuzz {

// One temporary file per process, rewritten with every input.
inline const std::string& input_path() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/torva_fuzz_" + std::to_string(getpid());
  }();
  return path;
}

// Writes the bytes to the input file and opens it for reading.
inline bool open_input(const std::uint8_t* data, std::size_t size, file_handle& handle) {
  std::FILE* out = std::fopen(input_path().c_str(), "wb");
  if (out == nullptr) return false;
  if (size > 0) std::fwrite(data, 1, size, out);
  std::fclose(out);
  error_record.clear();
  summary_log = nullptr;
  return open_file_handle(handle, input_path(), "r");
}

}  // namespace torva_fuzz

// The readers' messages would only slow the runs down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (std::getenv("TORVA_FUZZ_VERBOSE") == nullptr) std::freopen("/dev/null", "w", stdout);
  return 0;
}
