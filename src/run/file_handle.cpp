/*
 * Opens and closes stdio streams and decides where on disk a file name leads. A name given to
 * open_file_handle loses its quotes, gains the run-number prefix when written, and is tried in
 * several folders; the first place that opens is then opened again for the handle. The project and
 * output folders are shared by the whole process, so they must be set before the names that depend
 * on them are resolved. Resolving can itself create the output folder, make it the working
 * directory and shorten the stored output folder.
 */
#include "run/file_handle.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "run/run_record.h"

namespace {

std::string g_input_prefix;  // project folder, ends with '/'; empty when unknown
std::string g_output_dir;    // output folder, ends with '/'; empty until set

// A mismatch is only reported; the callers carry on with stream, not with the copy.
void corruption_check(const file_handle& h) {
  if (h.check != h.stream)
    std::printf("\n\n\nError with the file %s. The file pointer is corrupt.\n\n\n\n", h.name.c_str());
}

void clear_handle(file_handle& h) {
  h.stream = nullptr;
  h.check = nullptr;
  h.name.clear();
  h.mode.clear();
}

std::string with_separator(std::string_view text) {
  std::string s = native_path(text);
  // Empty text stays empty: a separator added to it would turn an unset folder into the root.
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

// Each end is handled on its own, so a quote on one side only is removed too. A name that is a
// single quote becomes empty before its back is looked at.
std::string strip_quotes_copy(std::string_view name) {
  if (!name.empty() && name.front() == '"') name.remove_prefix(1);
  if (!name.empty() && name.back() == '"') name.remove_suffix(1);
  return std::string(name);
}

// Only the first letter counts, so "r+" is treated as reading and searched in the reading order.
// The mode must not be null.
bool is_writing(const char* mode) { return mode[0] == 'w' || mode[0] == 'a'; }

// A candidate opens when opening it in the mode succeeds; it is closed at once.
bool try_open(const std::string& candidate, const char* mode) {
  if (candidate.size() > max_file_name) return false;
  // The trial is a real open: mode 'w' creates the file or empties an existing one, so resolving a
  // name for writing already changes the disk.
  std::FILE* f = std::fopen(candidate.c_str(), mode);
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

}  // namespace

file_handle::~file_handle() { free_file_handle(*this); }

file_handle::file_handle(file_handle&& other) noexcept
    : stream(other.stream), check(other.check), name(std::move(other.name)), mode(std::move(other.mode)) {
  // Copying the raw pointers leaves both handles on one stream; without this the source's
  // destructor would close it a second time.
  clear_handle(other);
}

file_handle& file_handle::operator=(file_handle&& other) noexcept {
  if (this != &other) {
    // The stream held so far is closed before the new one comes in. The self-assignment test above
    // keeps this from closing the very stream being moved.
    free_file_handle(*this);
    stream = other.stream;
    check = other.check;
    name = std::move(other.name);
    mode = std::move(other.mode);
    clear_handle(other);
  }
  return *this;
}

std::string native_path(std::string_view name) {
  std::string s(name);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// Nothing is closed here, so a handle that still holds an open stream would lose it;
// free_file_handle is the call for that case.
void init_file_handle(file_handle& handle) { clear_handle(handle); }

// A bad name or mode is refused before the handle is touched. Past that point a stream still open
// is closed, even if the new file then fails to open.
bool open_file_handle(file_handle& handle, std::string_view name, const char* mode) {
  corruption_check(handle);
  std::string bare = strip_quotes_copy(name);
  if (bare.empty() || mode == nullptr) return false;
  if (mode[0] != 'a' && mode[0] != 'r' && mode[0] != 'w') return false;
  if (handle.stream != nullptr) {
    std::printf("\n\nError!!!!!!! opening a file when the previous file was not closed.\n"
                "Original file: %s\nNew file: %s\n\n\n",
                handle.name.c_str(), bare.c_str());
    // The old stream is closed so that it does not leak.
    std::fclose(handle.stream);
    clear_handle(handle);
  }
  std::string resolved;
  // The result is not tested: after a failed search, resolved holds the last candidate tried, and
  // the length check or the fopen below has to turn it down.
  rewrite_file_name(bare, mode, resolved);
  if (resolved.size() > max_file_name) {
    std::printf("Error.... name too long!!!\n\n\n");
    return false;
  }
  if (resolved.empty()) return false;
  std::FILE* f = std::fopen(resolved.c_str(), mode);
  if (f == nullptr) return false;
  handle.stream = handle.check = f;
  handle.name = resolved;
  handle.mode = std::string(mode).substr(0, 4);
  return true;
}

void close_file_handle(file_handle& handle) {
  corruption_check(handle);
  if (handle.stream != nullptr) std::fclose(handle.stream);
  clear_handle(handle);
}

void free_file_handle(file_handle& handle) {
  if (handle.stream == nullptr) return;
  close_file_handle(handle);
}

bool rewrite_file_name(std::string_view name, const char* mode, std::string& resolved) {
  resolved.clear();
  std::string bare = native_path(strip_quotes_copy(name));
  if (bare.empty()) return false;
  bool writing = is_writing(mode);
  if (prefix_files && writing) {
    char prefix[16];
    // Four digits are the minimum width: number 7 turns "out.txt" into "0007_out.txt", while 12345
    // keeps all five digits. The buffer holds the longest int with its sign, the underscore and
    // the end mark.
    std::snprintf(prefix, sizeof prefix, "%04d_", prefix_number);
    bare = prefix + bare;
  }
  if (!resolve_file_name(g_output_dir, bare, mode, writing, resolved)) {
    std::printf("Error getting new filename from %s\n", bare.c_str());
    std::printf("  looked for it in: %s\n", searched_folders(bare).c_str());
    return false;
  }
  return true;
}

std::string searched_folders(const std::string& name) {
  if (!name.empty() && name.front() == '/') {
    const std::size_t slash = name.find_last_of('/');
    return name.substr(0, slash + 1);
  }
  std::error_code ec;
  // The error code form does not throw when the working directory cannot be read; the message then
  // shows "./" instead.
  const std::filesystem::path here = std::filesystem::current_path(ec);
  std::string cwd = ec ? std::string(".") : here.string();
  if (cwd.empty() || cwd.back() != '/') cwd += '/';
  std::string text = cwd + " (the working directory)";
  // A project folder equal to the working directory is not named twice.
  if (!g_input_prefix.empty() && g_input_prefix != cwd)
    text += " and " + g_input_prefix + " (the project folder)";
  else if (g_input_prefix.empty())
    text += "; relative names are read from the working directory, or from the folder of card PROJECT_PATH";
  return text;
}

bool resolve_file_name(const std::string& output_folder, const std::string& name, const char* mode,
                       bool writing, std::string& resolved) {
  std::string sub;
  make_output_subdir(output_folder, sub);
  // With project folder "/p/" and subfolder "out/", writing "a.txt" tries "/p/out/a.txt", "a.txt",
  // then "/p/a.txt". Reading tries the plain name first.
  const std::string candidates_w[] = {g_input_prefix + sub + name, name, g_input_prefix + name};
  // Inputs are also looked for in the project folder itself, which stays
  // reachable after an output folder became the working directory.
  const std::string candidates_r[] = {name, g_input_prefix + sub + name, g_input_prefix + name};
  auto try_all = [&](const auto& list) {
    for (const std::string& c : list) {
      resolved = c;
      if (try_open(c, mode)) return true;
    }
    return false;
  };
  return writing ? try_all(candidates_w) : try_all(candidates_r);
}

void make_output_subdir(const std::string& output_folder, std::string& sub) {
  sub = output_folder;
  // An output folder outside the project folder is returned whole. So is one already shortened to
  // "out/" by an earlier call, which makes repeated calls leave the working directory alone.
  if (g_input_prefix.empty() || !output_folder.starts_with(g_input_prefix)) return;
  sub = output_folder.substr(g_input_prefix.size());
  std::string folder = g_input_prefix + sub;
  // The directory change doubles as the test that the folder exists. If it can be neither entered
  // nor created, sub becomes empty and output falls back to the project folder.
  if (chdir(folder.c_str()) != 0) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || chdir(folder.c_str()) != 0) sub.clear();
  }
  // The argument may be the stored output folder itself, so that is replaced only after its last
  // use.
  set_output_dir(sub);
}

void set_output_dir(std::string_view text) { g_output_dir = with_separator(text); }

// The project folder is kept as an absolute path, so that names built on it
// stay valid when the output folder becomes the working directory.
void set_input_prefix(std::string_view text) {
  g_input_prefix = with_separator(text);
  if (!g_input_prefix.empty() && g_input_prefix.front() != '/') {
    std::error_code ec;
    // A relative path is taken from the current working directory, so this must run before
    // resolving moves it: from "/home/w", "../p/" becomes "/home/p/". On an error the relative
    // text is kept.
    std::filesystem::path abs = std::filesystem::absolute(g_input_prefix, ec);
    if (!ec) g_input_prefix = abs.lexically_normal().string();
    if (!g_input_prefix.empty() && g_input_prefix.back() != '/') g_input_prefix += '/';
  }
}

const std::string& output_dir() { return g_output_dir; }
const std::string& input_prefix() { return g_input_prefix; }

// The working directory is not moved back.
void reset_file_naming() {
  g_input_prefix.clear();
  g_output_dir.clear();
}
