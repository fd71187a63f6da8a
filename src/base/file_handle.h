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
  bool write_failed = false;   // a failed write of this stream was reported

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
// A text file read from its start takes a leading UTF-8 byte-order mark as
// nothing: open_file_handle passes over it, and so does rewind_input, which
// puts an input back at its start. skip_byte_order_mark passes over the mark
// of a stream that stands at its start (and does nothing elsewhere). A name
// that reaches a folder is refused by open_file_handle, saying so.
void skip_byte_order_mark(std::FILE* stream);
void rewind_input(file_handle& handle);
// Opens `name` for reading when the naming step finds it; a file that is
// not there gives false without a word, for the caller to say what is
// missing (any other reason it does not open is said as open_file_handle
// says it; `missing`, when given, tells which).
bool open_input_if_there(file_handle& handle, std::string_view name, bool* missing = nullptr);
// Corruption check, close when open, clear. A file written to that lost a
// write, or whose close failed, is reported (name and the system's reason)
// and stops the run; returns false then.
bool close_file_handle(file_handle& handle);
// True while the handle's writes have all succeeded (with `flush`, once what
// it holds has been handed to the system); the first failure is reported as
// close_file_handle does. Closed handles and inputs pass.
bool check_written(file_handle& handle, bool flush = false);
// True while the console (standard output) takes its writes. A failed write
// (a closed pipe, a full disk) is reported on the error stream and in
// `summary` (when open), and stops the run; returns false then.
bool check_console(file_handle* summary);
// Release: only an open handle is checked, closed and cleared.
void free_file_handle(file_handle& handle);

// The naming step. Fills `resolved`; prints "Error getting new filename from %s\n"
// when no place opens, the places looked in, and the system's reason when it
// is not that the file is missing ("File name too long"). Returns true when a candidate opened.
bool rewrite_file_name(std::string_view name, const char* mode, std::string& resolved);
// The folders the naming step looks in for `name`, for a not-found message.
std::string searched_folders(const std::string& name);
// Finds the place `name` opens in (see file_handle.cpp); when none does,
// `why` (when given) takes the system's reason (an errno value).
bool resolve_file_name(const std::string& output_folder, const std::string& name, const char* mode,
                       bool writing, std::string& resolved, int* why = nullptr);
// The file `name` would be opened as, made absolute, without opening or
// making anything: a written name where the naming step puts it (with the
// run-number prefix, in the output folder or the project folder), a read one
// where it is found, else in the project folder.
std::string planned_file_name(std::string_view name, bool writing);
void make_output_subdir(const std::string& output_folder, std::string& sub);
// Where written files go for an output sub-directory: an absolute folder as
// it is, a relative one under the project folder.
std::string output_path(const std::string& sub);
// Makes the folder a written file goes into, when missing; empty when it is
// there, else why it cannot be made.
std::string make_parent_folder(const std::string& file);
// Why a file cannot be written there (the system's reason, or the folder that cannot be made).
std::string written_file_problem(const std::string& file);
// Why a file cannot be written into the folder `folder` (as the system sees
// it), without making or writing anything there: "does not exist", "is a
// file, not a folder" or "cannot be written (the system's reason)"; empty
// when it can.
std::string folder_write_problem(const std::string& folder);
// Makes the folder `folder` of written files (named as a written file names
// it: under the output folder, with the run prefix) and checks that a file can
// be written in it. Returns empty when it can, else the reason; `where` is the
// folder as the system sees it.
std::string output_folder_problem(std::string_view folder, std::string& where);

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
