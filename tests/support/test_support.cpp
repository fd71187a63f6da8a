/*
 * Gives test suites scratch folders, file reading and writing, parsers that turn printed results
 * back into numbers, fixture edits, output capture and a time limit for code that may hang. The
 * folder and capture classes change state of the whole process (working directory, file naming,
 * standard output) and put it back in their destructors, so their lifetimes should nest. The
 * parsers take text rather than paths, so a test passes them what read_file or a finished capture
 * returned.
 */
#include "test_support.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/file_handle.h"
#include "base/team_shares.h"

namespace torva_test {

temp_dir::temp_dir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "torva_test_XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) std::abort();
  path_ = tmpl;
}

temp_dir::~temp_dir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// dir_ is declared before saved_, so the new folder exists and the old working directory is noted
// before the body switches over.
temp_working_dir::temp_working_dir() : saved_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir_.path());
  reset_file_naming();
}

// The body runs before dir_ is destroyed, so the process has left the folder by the time it is
// removed. The error_code overload keeps a failed return from throwing out of a destructor.
temp_working_dir::~temp_working_dir() {
  std::error_code ec;
  std::filesystem::current_path(saved_, ec);
  reset_file_naming();
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A blank line still adds an empty row, so row k is line k of the text.
std::vector<std::vector<double>> number_rows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<double>& row = rows.emplace_back();
    for (double v = 0.0; fields >> v;) row.push_back(v);
  }
  return rows;
}

// Needs u > 0 because of the logarithm. For u = 1 the sum runs -0.5772 + 1 - 0.25 + 0.0556 and so
// on, towards 0.2194.
double well_function(double u) {
  double sum = -0.5772156649015329 - std::log(u);
  double term = 1.0;
  for (int n = 1; n < 60; ++n) {
    term *= u / n;  // u^n / n!
    sum += (n % 2 == 1 ? 1.0 : -1.0) * term / n;
  }
  return sum;
}

// The loop for the header also consumes the first "TS" line. A link line "3 1 0.5 1 0.7 1 0.2"
// loses its leading count and gives 0.5, 0.7, 0.2; an empty line closes the block.
linknode_blocks::linknode_blocks(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line) && !line.starts_with("TS ")) header.push_back(line);
  while (in) {
    std::vector<std::vector<double>>& links = blocks.emplace_back();
    while (std::getline(in, line) && !line.empty()) {
      std::istringstream fields(line);
      int count = 0, code = 0;
      double v = 0.0;
      fields >> count;
      std::vector<double>& values = links.emplace_back();
      while (fields >> code >> v) values.push_back(v);
    }
    if (!std::getline(in, line)) break;  // the next "TS" line
  }
}

void expect_linknode_header(const linknode_blocks& file, const std::string& kind, int links, int minutes,
                            std::size_t blocks, const std::string& start) {
  // Fatal, because the checks below index the header up to 4.
  ASSERT_EQ(file.header.size(), 5u) << kind;
  EXPECT_EQ(file.header[0], "TORVA_LINKNODE_" + kind);
  EXPECT_EQ(file.header[1], "NUM_LINKS     " + std::to_string(links)) << kind;
  EXPECT_EQ(file.header[2], "TIME_STEP     " + std::to_string(minutes)) << kind;
  ASSERT_TRUE(file.header[3].starts_with("NUM_TS ")) << kind;
  EXPECT_EQ(std::stoul(file.header[3].substr(6)), blocks) << kind;
  EXPECT_EQ(file.blocks.size(), blocks) << kind;
  EXPECT_EQ(file.header[4], start) << kind;
}

dataset_blocks::dataset_blocks(const std::string& text) {
  std::istringstream in(text);
  std::size_t positions = 0;
  for (std::string line; std::getline(in, line);) {
    // The ND line has to come before the first "TS 1 " line, as it sets how many flag and value
    // lines each block is read with.
    if (line.starts_with("ND ")) positions = std::stoul(line.substr(3));
    if (!line.starts_with("TS 1 ")) continue;
    times.push_back(std::stod(line.substr(5)));
    for (std::size_t k = 0; k < positions && std::getline(in, line); ++k) {  // the activity flags
    }
    std::vector<double>& v = values.emplace_back();
    for (std::size_t k = 0; k < positions && std::getline(in, line); ++k) v.push_back(std::stod(line));
  }
}

std::vector<double> raster_values(const std::string& text) {
  std::istringstream in(text);
  std::string word;
  for (int k = 0; k < 12; ++k) in >> word;  // six lines of a name and a number
  std::vector<double> values;
  for (double v = 0.0; in >> v;) values.push_back(v);
  return values;
}

void write_file(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

stdout_capture::stdout_capture() {
  // Text already buffered belongs to the old destination and must leave before the descriptor is
  // switched.
  std::fflush(stdout);
  tmp_ = std::tmpfile();
  saved_fd_ = dup(fileno(stdout));
  dup2(fileno(tmp_), fileno(stdout));
}

std::string stdout_capture::finish() {
  if (done_) return {};
  done_ = true;
  // Flushed while the descriptor still points at the temporary file; after the dup2 below,
  // buffered text would reach the real output instead.
  std::fflush(stdout);
  dup2(saved_fd_, fileno(stdout));
  close(saved_fd_);
  std::rewind(tmp_);
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, tmp_)) > 0) text.append(buf, n);
  std::fclose(tmp_);
  return text;
}

stdout_capture::~stdout_capture() { finish(); }

// Edits apply in order, each to the result of the one before, so a later edit can match text an
// earlier one put in.
std::string edited_text(std::string text, const text_edits& edits) {
  for (const auto& [from, to] : edits) {
    if (from.empty()) {
      text += to;
      continue;
    }
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

void apply_file_edits(const std::filesystem::path& dir, const std::vector<file_edit>& edits) {
  for (const file_edit& e : edits) write_file(dir / e.file, edited_text(read_file(dir / e.file), {{e.from, e.to}}));
}

double skew_shares(team_shares& shares, int workers) {
  for (int call = 0; call < 12; ++call) shares.rebalance(workers, [](int t) { return t == 0 ? 10.0 : 1.0; });
  return shares.cuts().size() > 1 ? shares.cuts()[1] - shares.cuts()[0] : 1.0;
}

void finish_within(double seconds, const char* what, const std::function<void()>& body) {
  std::mutex m;
  std::condition_variable done_cv;
  bool done = false;
  std::thread worker([&] {
    body();
    const std::lock_guard<std::mutex> lock(m);
    done = true;
    done_cv.notify_one();
  });
  std::unique_lock<std::mutex> lock(m);
  // The predicate covers a body that finished before the wait began, as well as spurious wake-ups.
  if (!done_cv.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return done; })) {
    std::fprintf(stderr, "FAILED: %s did not finish within %.0f s\n", what, seconds);
    std::fflush(stderr);
    // A stuck thread cannot be joined, so the process ends without running destructors; hence the
    // explicit flush above.
    std::_Exit(1);
  }
  lock.unlock();
  worker.join();
}

}  // namespace torva_test
