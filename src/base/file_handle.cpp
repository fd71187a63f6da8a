#include "base/file_handle.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "base/error_record.h"
#include "base/run_record.h"
#include "base/written_files.h"

namespace {

std::string g_input_prefix;  // project folder, ends with '/'; empty when unknown
std::string g_output_dir;    // output folder, ends with '/'; empty until set

void corruption_check(const file_handle& h) {
  if (h.check != h.stream)
    std::printf("\n\n\nError with the file %s. The file pointer is corrupt.\n\n\n\n", h.name.c_str());
}

void clear_handle(file_handle& h) {
  h.stream = nullptr;
  h.check = nullptr;
  h.name.clear();
  h.mode.clear();
  h.write_failed = false;
}

std::string with_separator(std::string_view text) {
  std::string s = native_path(text);
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

std::string strip_quotes_copy(std::string_view name) {
  if (!name.empty() && name.front() == '"') name.remove_prefix(1);
  if (!name.empty() && name.back() == '"') name.remove_suffix(1);
  return std::string(name);
}

bool is_writing(const char* mode) { return mode[0] == 'w' || mode[0] == 'a'; }

bool open_for_writing(const file_handle& h) {
  return h.stream != nullptr && !h.mode.empty() && (is_writing(h.mode.c_str()) || h.mode.find('+') != std::string::npos);
}

// The system's reason for a write refused earlier (the stream keeps only the
// mark of it): a full file system, a file at the size limit of the process,
// or a device that refuses every write, as /dev/full does.
std::string refused_write_reason(std::FILE* f) {
  const int fd = fileno(f);
  struct stat st {};
  if (fd >= 0 && fstat(fd, &st) == 0) {
    if (S_ISCHR(st.st_mode)) {
      errno = 0;
      if (write(fd, "", 1) < 0 && errno != 0) return std::strerror(errno);
    }
    struct rlimit limit {};
    if (S_ISREG(st.st_mode) && getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(st.st_size) >= limit.rlim_cur)
      return std::strerror(EFBIG);
    struct statvfs fs {};
    if (fstatvfs(fd, &fs) == 0 && fs.f_bavail == 0) return std::strerror(ENOSPC);
  }
  return "the system refused a write";
}

// The first failed write of a handle stops the run with the file's name and
// the reason; what the file already holds stays.
void report_write_failure(file_handle& h, const std::string& reason) {
  if (h.write_failed) return;
  h.write_failed = true;
  // Said at once, since it may come while another code is pending (or after
  // the last report); the run then stops and ends non-zero.
  error_record_t lost;
  lost.set(err_file_not_written, reason, h.name);
  std::string text = "\n";
  text += error_message(lost);
  // The summary takes the report only while it is open and takes writes: a
  // summary that lost a write, or is being closed, leaves it to the console.
  print_message(&h == summary_log ? nullptr : summary_log, text);
  if (error_record.code == 0 || is_warning_code(error_record.code)) error_record.set(own_message_code);
}

// A candidate opens when opening it in the mode succeeds; it is closed at
// once. A file about to be opened for writing is noted first, with what it
// holds before the open empties it. Returns 0 when it opened, else the
// system's reason (an errno value): a name longer than a file name may be is
// refused as too long without a try.
int try_open(const std::string& candidate, const char* mode) {
  if (candidate.size() > max_file_name) return ENAMETOOLONG;
  if (is_writing(mode)) note_written_file(candidate, mode);
  errno = 0;
  std::FILE* f = std::fopen(candidate.c_str(), mode);
  if (f == nullptr) return errno != 0 ? errno : EIO;
  std::fclose(f);
  return 0;
}

}  // namespace

file_handle::~file_handle() { free_file_handle(*this); }

file_handle::file_handle(file_handle&& other) noexcept
    : stream(other.stream), check(other.check), name(std::move(other.name)), mode(std::move(other.mode)) {
  clear_handle(other);
}

file_handle& file_handle::operator=(file_handle&& other) noexcept {
  if (this != &other) {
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

void init_file_handle(file_handle& handle) { clear_handle(handle); }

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
  // The naming step has said why no place opens.
  if (!rewrite_file_name(bare, mode, resolved)) return false;
  if (resolved.size() > max_file_name) {
    std::printf("Error: the file name %s is %zu characters long; a file name holds at most %zu.\n", resolved.c_str(),
                resolved.size(), max_file_name);
    return false;
  }
  if (resolved.empty()) return false;
  std::FILE* f = std::fopen(resolved.c_str(), mode);
  if (f == nullptr) return false;
  // A folder opens for reading on this system, and reads as nothing (or as
  // an error) with a size of its own: a name that reaches one is refused here,
  // for every reader, before any reader takes its size or its lines.
  struct stat st {};
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    print_message(summary_log, "Error: " + resolved + " is a folder; a file is needed here.\n");
    return false;
  }
  if (mode[0] == 'r' && std::strchr(mode, '+') == nullptr && std::strchr(mode, 'b') == nullptr) skip_byte_order_mark(f);
  handle.stream = handle.check = f;
  handle.name = resolved;
  handle.mode = std::string(mode).substr(0, 4);
  return true;
}

void skip_byte_order_mark(std::FILE* stream) {
  if (stream == nullptr || std::ftell(stream) != 0) return;
  unsigned char head[3] = {0, 0, 0};
  const std::size_t got = std::fread(head, 1, 3, stream);
  if (got == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return;
  std::clearerr(stream);
  std::fseek(stream, 0, SEEK_SET);
}

void rewind_input(file_handle& handle) {
  if (handle.stream == nullptr) return;
  std::rewind(handle.stream);
  skip_byte_order_mark(handle.stream);
}

bool open_input_if_there(file_handle& handle, std::string_view name, bool* missing) {
  const std::string bare = native_path(strip_quotes_copy(name));
  std::string resolved;
  int why = 0;
  const bool absent =
      bare.empty() || (!resolve_file_name(g_output_dir, bare, "r", false, resolved, &why) && (why == 0 || why == ENOENT));
  if (missing != nullptr) *missing = absent;
  if (absent) return false;
  return open_file_handle(handle, name, "r");
}

bool check_written(file_handle& handle, bool flush) {
  if (!open_for_writing(handle) || handle.write_failed) return !handle.write_failed;
  const bool failed_before = std::ferror(handle.stream) != 0;
  errno = 0;
  if (!failed_before && flush && std::fflush(handle.stream) != 0) {
    report_write_failure(handle, errno != 0 ? std::strerror(errno) : refused_write_reason(handle.stream));
    return false;
  }
  if (!std::ferror(handle.stream)) return true;
  report_write_failure(handle, refused_write_reason(handle.stream));
  return false;
}

bool check_console(file_handle* summary) {
  if (!std::ferror(stdout)) return true;
  errno = 0;
  std::string reason;
  if (std::fflush(stdout) != 0 && errno != 0) reason = std::strerror(errno);
  if (reason.empty()) {
    // The stream keeps only the mark of the failure: a pipe whose reader is
    // gone shows it as an error on its end.
    struct pollfd end {fileno(stdout), POLLOUT, 0};
    reason = poll(&end, 1, 0) == 1 && (end.revents & POLLERR) != 0 ? std::strerror(EPIPE) : refused_write_reason(stdout);
  }
  std::string text = "\nError: could not write the console (standard output): ";
  text += reason;
  text += ".\n  The run stops here; its files keep what was written.\n";
  std::fputs(text.c_str(), stderr);
  if (summary != nullptr && summary->stream != nullptr) std::fputs(text.c_str(), summary->stream);
  if (error_record.code == 0 || is_warning_code(error_record.code)) error_record.set(own_message_code);
  return false;
}

bool close_file_handle(file_handle& handle) {
  corruption_check(handle);
  bool ok = true;
  if (handle.stream != nullptr) {
    if (open_for_writing(handle)) ok = check_written(handle);
    // fclose hands the last writes to the system before it closes: its
    // result is the one check of them (a second check beside it would hide
    // either one's loss). The handle lets go of the stream first, so that a
    // report of the failure never writes into the stream just closed.
    std::FILE* stream = handle.stream;
    handle.stream = handle.check = nullptr;
    errno = 0;
    if (std::fclose(stream) != 0 && ok) {
      report_write_failure(handle, errno != 0 ? std::strerror(errno) : "the system refused to close it");
      ok = false;
    }
  }
  clear_handle(handle);
  return ok;
}

void free_file_handle(file_handle& handle) {
  if (handle.stream == nullptr) return;
  close_file_handle(handle);
}

namespace {

// The run-number prefix of written files, on the file's own name: the
// folder it is written in (relative or absolute) stays as it is.
std::string with_run_prefix(std::string name) {
  if (!prefix_files) return name;
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%04d_", prefix_number);
  const std::size_t slash = name.find_last_of('/');
  name.insert(slash == std::string::npos ? 0 : slash + 1, prefix);
  return name;
}

// The places the naming step tries for `name`, in order. With an output
// folder every written file goes there and nowhere else: falling back to the
// working directory could overwrite another run's files. Inputs are also
// looked for in the project folder itself, which stays reachable after an
// output folder became the working directory.
std::vector<std::string> candidate_places(const std::string& output_folder, const std::string& name, bool writing) {
  std::string sub;
  make_output_subdir(output_folder, sub);
  if (writing && !sub.empty()) return {output_path(sub) + name};
  if (writing) return {g_input_prefix + sub + name, name, g_input_prefix + name};
  return {name, g_input_prefix + sub + name, g_input_prefix + name};
}

}  // namespace

bool rewrite_file_name(std::string_view name, const char* mode, std::string& resolved) {
  resolved.clear();
  std::string bare = native_path(strip_quotes_copy(name));
  if (bare.empty()) return false;
  bool writing = is_writing(mode);
  if (writing) bare = with_run_prefix(bare);
  int why = 0;
  if (!resolve_file_name(g_output_dir, bare, mode, writing, resolved, &why)) {
    if (writing) {
      // The console and the summary both say which file and why.
      print_message(summary_log, "Error: unable to write the file " + resolved + ": " + written_file_problem(resolved) +
                                     "\n");
      return false;
    }
    // The console and the summary, when open, say which file and where.
    std::string text = "Error getting new filename from " + bare + "\n";
    text += "  looked for it in: " + searched_folders(bare) + "\n";
    // A file that is not there is said by the lines above; any other reason
    // (a name too long, a file it may not read) is the system's to give.
    if (why != 0 && why != ENOENT) text += std::string("  it does not open: ") + std::strerror(why) + "\n";
    print_message(summary_log, text);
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
  const std::filesystem::path here = std::filesystem::current_path(ec);
  std::string cwd = ec ? std::string(".") : here.string();
  if (cwd.empty() || cwd.back() != '/') cwd += '/';
  std::string text = cwd + " (the working directory)";
  if (!g_input_prefix.empty() && g_input_prefix != cwd)
    text += " and " + g_input_prefix + " (the project folder)";
  else if (g_input_prefix.empty())
    text += "; relative names are read from the working directory, or from the folder of card PROJECT_PATH";
  return text;
}

bool resolve_file_name(const std::string& output_folder, const std::string& name, const char* mode,
                       bool writing, std::string& resolved, int* why) {
  // The reason kept is the first that is not a missing file: a name too long
  // or a file that may not be read says more than the places it is not in.
  int reason = 0;
  for (const std::string& c : candidate_places(output_folder, name, writing)) {
    resolved = c;
    const int r = try_open(c, mode);
    if (r == 0) {
      if (why != nullptr) *why = 0;
      return true;
    }
    if (reason == 0 || reason == ENOENT) reason = r;
  }
  if (why != nullptr) *why = reason;
  return false;
}

std::string planned_file_name(std::string_view name, bool writing) {
  std::string bare = native_path(strip_quotes_copy(name));
  if (bare.empty()) return {};
  if (writing) bare = with_run_prefix(bare);
  if (!writing && bare.front() == '/') return std::filesystem::path(bare).lexically_normal().string();
  const std::vector<std::string> places = candidate_places(g_output_dir, bare, writing);
  // The first place the naming step would open: a written file's folder, a
  // read file itself; else the last place it would try.
  std::string chosen = places.back();
  for (const std::string& c : places) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(c).parent_path();
    if (writing ? parent.empty() || std::filesystem::is_directory(parent, ec) : std::filesystem::exists(c, ec)) {
      chosen = c;
      break;
    }
  }
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(chosen, ec);
  return ec ? chosen : full.lexically_normal().string();
}

void make_output_subdir(const std::string& output_folder, std::string& sub) {
  sub = output_folder;
  if (g_input_prefix.empty() || !output_folder.starts_with(g_input_prefix)) return;
  sub = output_folder.substr(g_input_prefix.size());
  std::string folder = g_input_prefix + sub;
  if (chdir(folder.c_str()) != 0) {
    std::error_code ec;
    note_made_folders(folder);
    std::filesystem::create_directories(folder, ec);
    // A folder that cannot be made is kept, so that every write names it.
    if (!ec) (void)chdir(folder.c_str());
  }
  set_output_dir(sub);
}

std::string output_path(const std::string& sub) {
  if (sub.empty() || sub.front() == '/') return sub;
  return g_input_prefix + sub;
}

std::string make_parent_folder(const std::string& file) {
  const std::filesystem::path parent = std::filesystem::path(file).parent_path();
  if (parent.empty()) return {};
  std::error_code ec;
  if (std::filesystem::is_directory(parent, ec)) return {};
  note_made_folders(parent.string());
  std::filesystem::create_directories(parent, ec);
  std::string text = "the folder ";
  text += parent.string();
  if (ec) return text + " cannot be made (" + ec.message() + ")";
  if (!std::filesystem::is_directory(parent, ec)) return text + " is not a folder";
  return {};
}

std::string written_file_problem(const std::string& file) {
  if (file.size() > max_file_name) return std::strerror(ENAMETOOLONG);
  const std::filesystem::path parent = std::filesystem::path(file).parent_path();
  std::error_code ec;
  if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
    std::string text = "the folder ";
    text += parent.string();
    return text + (std::filesystem::exists(parent, ec) ? " is a file, not a folder" : " does not exist");
  }
  errno = 0;
  std::FILE* f = std::fopen(file.c_str(), "a");
  if (f == nullptr) return errno != 0 ? std::strerror(errno) : "the system refused to open it";
  std::fclose(f);
  return "the system refused to open it";
}

std::string folder_write_problem(const std::string& folder) {
  const std::string place = folder.empty() ? std::string(".") : folder;
  std::error_code ec;
  if (!std::filesystem::exists(place, ec)) return "does not exist";
  if (!std::filesystem::is_directory(place, ec)) return "is a file, not a folder";
  // Asked of the system, so that no file is made there to find out.
  if (access(place.c_str(), W_OK | X_OK) != 0) return std::string("cannot be written (") + std::strerror(errno) + ")";
  return {};
}

std::string output_folder_problem(std::string_view folder, std::string& where) {
  std::string probe = native_path(folder);
  if (!probe.empty() && probe.back() != '/') probe += '/';
  probe += ".torva_write_check";
  probe = with_run_prefix(probe);
  std::string sub;
  make_output_subdir(g_output_dir, sub);
  std::string base = sub.empty() ? g_input_prefix : output_path(sub);
  base += probe;
  probe = std::move(base);
  where = std::filesystem::path(probe).parent_path().string();
  if (where.empty()) where.assign(1, '.');
  if (const std::string problem = make_parent_folder(probe); !problem.empty()) return problem;
  std::error_code ec;
  const bool existed = std::filesystem::exists(probe, ec);
  if (try_open(probe, "a") == 0) {
    if (!existed) std::remove(probe.c_str());
    return {};
  }
  return written_file_problem(probe);
}

void set_output_dir(std::string_view text) { g_output_dir = with_separator(text); }

// The project folder is kept as an absolute path, so that names built on it
// stay valid when the output folder becomes the working directory.
void set_input_prefix(std::string_view text) {
  g_input_prefix = with_separator(text);
  if (!g_input_prefix.empty() && g_input_prefix.front() != '/') {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(g_input_prefix, ec);
    if (!ec) g_input_prefix = abs.lexically_normal().string();
    if (!g_input_prefix.empty() && g_input_prefix.back() != '/') g_input_prefix += '/';
  }
}

const std::string& output_dir() { return g_output_dir; }
const std::string& input_prefix() { return g_input_prefix; }

void reset_file_naming() {
  g_input_prefix.clear();
  g_output_dir.clear();
}
