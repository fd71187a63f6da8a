#include "base/written_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file the user had that is larger than this is not copied before the run
// empties it; a refused run then removes it rather than leave it half made.
constexpr std::uintmax_t largest_kept_copy = 256u * 1024u * 1024u;

struct written_file {
  std::string name;                   // absolute, as the working folder may change during the run
  bool existed = false;               // there before the run first opened it
  std::optional<std::string> before;  // what it held, when the run emptied it ("w" mode)
  std::uintmax_t size_before = 0;     // its size then, for a file the run appended to
  bool emptied = false;               // opened in "w" mode at least once
};

std::string absolute_name(const std::string& name) {
  std::error_code ec;
  const fs::path p = fs::absolute(name, ec);
  return ec ? name : p.lexically_normal().string();
}

std::optional<std::string> text_of(const std::string& name) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(name, ec);
  if (ec || size > largest_kept_copy) return std::nullopt;
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

bool put_back(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  return !out.fail();
}

// Process-wide: open_file_handle, the one place files are opened, adds to it.
std::vector<written_file> g_written;
std::vector<std::string> g_made_folders;  // absolute, the deepest of each making first
bool g_noting = false;

}  // namespace

void note_written_file(const std::string& name, const char* mode) {
  if (!g_noting || mode == nullptr || (mode[0] != 'w' && mode[0] != 'a')) return;
  const std::string full = absolute_name(name);
  written_file* f = nullptr;
  for (written_file& known : g_written)
    if (known.name == full) f = &known;
  if (f == nullptr) {
    // Only a regular file is copied, never a device such as /dev/null.
    std::error_code ec;
    written_file noted;
    noted.name = full;
    noted.existed = fs::exists(full, ec);
    if (noted.existed && fs::is_regular_file(full, ec)) noted.size_before = fs::file_size(full, ec);
    f = &g_written.emplace_back(std::move(noted));
  }
  // What the user had is copied before the first open that empties it; an
  // earlier open by this run has already changed it only by appending.
  if (mode[0] == 'w' && !f->emptied) {
    f->emptied = true;
    std::error_code ec;
    if (f->existed && fs::is_regular_file(full, ec)) {
      f->before = text_of(full);
      if (f->before && f->before->size() > f->size_before) f->before->resize(f->size_before);
    }
  }
}

void note_made_folders(const std::string& folder) {
  if (!g_noting || folder.empty()) return;
  std::error_code ec;
  for (fs::path p(absolute_name(folder)); !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
    g_made_folders.push_back(p.string());
    if (p == p.parent_path()) break;
  }
}

void start_noting_written_files() {
  g_written.clear();
  g_made_folders.clear();
  g_noting = true;
}

void stop_noting_written_files() {
  g_written.clear();
  g_made_folders.clear();
  g_noting = false;
}

bool noting_written_files() { return g_noting; }

std::string set_aside_written_file(const std::string& name, const std::string& suffix) {
  if (name.empty()) return {};
  const std::string full = absolute_name(name);
  for (auto f = g_written.begin(); f != g_written.end(); ++f) {
    if (f->name != full) continue;
    if (!f->existed || !f->before) return {};
    const std::string aside = full + suffix;
    std::error_code ec;
    fs::rename(full, aside, ec);
    if (ec || !put_back(full, *f->before)) return {};
    g_written.erase(f);
    return name + suffix;
  }
  return {};
}

int undo_written_files(const std::string& keep) {
  int undone = 0;
  const std::string kept = keep.empty() ? std::string() : absolute_name(keep);
  for (const written_file& f : g_written) {
    std::error_code ec;
    if (f.name == kept || !fs::is_regular_file(f.name, ec)) continue;
    if (!f.existed || (f.emptied && !f.before)) {
      if (std::remove(f.name.c_str()) == 0) ++undone;
    } else if (f.before) {
      if (put_back(f.name, *f.before)) ++undone;
    } else if (fs::file_size(f.name, ec) != f.size_before && !ec) {
      fs::resize_file(f.name, f.size_before, ec);
      if (!ec) ++undone;
    }
  }
  for (const std::string& folder : g_made_folders) {
    std::error_code ec;
    if (fs::is_directory(folder, ec) && fs::is_empty(folder, ec) && !ec) fs::remove(folder, ec);
  }
  stop_noting_written_files();
  return undone;
}
