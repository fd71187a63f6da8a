#include "base/written_files.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

struct written_file {
  std::string name;  // absolute, as the working folder may change during the run
  bool replaced;     // made by the run, or emptied by it ("w" mode)
};

std::string absolute_name(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(name, ec);
  return ec ? name : p.lexically_normal().string();
}

// Process-wide: open_file_handle, the one place files are opened, adds to it.
std::vector<written_file> g_written;
bool g_noting = false;

}  // namespace

void note_written_file(const std::string& name, const char* mode, bool existed) {
  if (!g_noting || mode == nullptr || (mode[0] != 'w' && mode[0] != 'a')) return;
  const bool replaced = mode[0] == 'w' || !existed;
  const std::string full = absolute_name(name);
  for (written_file& f : g_written)
    if (f.name == full) {
      f.replaced = f.replaced || replaced;
      return;
    }
  g_written.push_back({full, replaced});
}

void start_noting_written_files() {
  g_written.clear();
  g_noting = true;
}

void stop_noting_written_files() {
  g_written.clear();
  g_noting = false;
}

int remove_written_files(const std::string& keep) {
  int removed = 0;
  const std::string kept = keep.empty() ? std::string() : absolute_name(keep);
  for (const written_file& f : g_written) {
    if (!f.replaced || f.name == kept) continue;
    // Only a file is taken away, never a device such as /dev/null.
    std::error_code ec;
    if (std::filesystem::is_regular_file(f.name, ec) && std::remove(f.name.c_str()) == 0) ++removed;
  }
  stop_noting_written_files();
  return removed;
}
