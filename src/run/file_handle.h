// The only way a file of TORVA is opened: a stream with a check copy, the
// resolved name it was opened under and its mode; plus the naming step that
// every name passes through (quotes, run-number prefix, folder search).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Longest resolved file name, in characters.
inline constexpr std::size_t max_file_name = 1023;

struct file_handle {
  std::FILE* stream = nullptr;
  std::FILE* check = nullptr;  // copy of stream taken at opening
  std::string name;            // resolved name as opened
  std::string mode;            // mode as the caller gave it

  file_handle() = default;
  ~file_handle();
  file_handle(const file_handle&) = delete;
  file_handle& operator=(const file_handle&) = delete;
  // Moving hands the stream over; the source is left closed.
  file_handle(file_handle&& other) noexcept;
  file_handle& operator=(file_handle&& other) noexcept;

  bool is_open() const { return stream != nullptr; }
};

// The name a file was opened as (resolved against the output folder), else
// the name its card gave: what a reader names in its messages.
inline const std::string& opened_name(const file_handle& h, const std::string& card) {
  return h.name.empty() ? card : h.name;
}

void init_file_handle(file_handle& handle);
// Opens `name` (surrounding quotes removed) after the naming step; the mode
// must begin with 'a', 'r' or 'w'. Returns true when the file is open.
bool open_file_handle(file_handle& handle, std::string_view name, const char* mode);
// Corruption check, close when open, clear.
void close_file_handle(file_handle& handle);
// Release: only an open handle is checked, closed and cleared.
void free_file_handle(file_handle& handle);

// The naming step. Fills `resolved`; prints "Error getting new filename from %s\n"
// when no place opens. Returns true when a candidate opened.
bool rewrite_file_name(std::string_view name, const char* mode, std::string& resolved);
// The folders the naming step looks in for `name`, for a not-found message.
std::string searched_folders(const std::string& name);
bool resolve_file_name(const std::string& output_folder, const std::string& name, const char* mode,
                       bool writing, std::string& resolved);
void make_output_subdir(const std::string& output_folder, std::string& sub);

// Folder settings, stored with a trailing separator. Both '\' and '/' are
// accepted between folders; on this platform they become '/'.
void set_output_dir(std::string_view text);
void set_input_prefix(std::string_view text);
const std::string& output_dir();
const std::string& input_prefix();
// Turns every '\' of a name into '/'.
std::string native_path(std::string_view name);
// Forgets both folders (for tests and for a process that starts over).
void reset_file_naming();
