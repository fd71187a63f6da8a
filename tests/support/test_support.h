// Shared helpers of the test suites.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class team_shares;

namespace torva_test {

// A fresh temporary folder, removed with the object.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A fresh temporary folder that is the working directory (with the file
// naming reset) for the object's lifetime.
class temp_working_dir {
 public:
  temp_working_dir();
  ~temp_working_dir();
  temp_working_dir(const temp_working_dir&) = delete;
  temp_working_dir& operator=(const temp_working_dir&) = delete;
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  temp_dir dir_;
  std::filesystem::path saved_;
};

std::string read_file(const std::filesystem::path& file);

// Moves the shares of a team of `workers` far from even, as if its first
// thread had been ten times slower than the others in call after call: its
// share falls to the least a share keeps. Returns that share's width.
double skew_shares(team_shares& shares, int workers);
// Runs `body` on a thread of its own and waits for it at most `seconds`: a body
// that has not finished by then (a team that waits for a thread that never
// comes, a sub-step loop that never ends) ends the test program at once with
// a message naming `what`, rather than holding the suite until its timeout.
void finish_within(double seconds, const char* what, const std::function<void()>& body);
// The numbers of every line of a text, line by line (a line stops at its
// first item that is not a number).
std::vector<std::vector<double>> number_rows(const std::string& text);
void write_file(const std::filesystem::path& file, const std::string& text);

// Theis' well function W(u), the exponential integral E1(u), by its series
// -gamma - ln u + sum (-1)^(n+1) u^n / (n n!) (for u up to a few units).
double well_function(double u);

// A link/node file read back: its header lines (those before the first "TS"
// line), then per block the values of each link line, field codes dropped.
struct linknode_blocks {
  std::vector<std::string> header;
  std::vector<std::vector<std::vector<double>>> blocks;
  explicit linknode_blocks(const std::string& text);
};

// An ASCII map data set read back: per block its time (minutes) and the value
// of every grid position, row by row from the north-west (0 outside the
// watershed); the position count is the header's ND.
struct dataset_blocks {
  std::vector<double> times;
  std::vector<std::vector<double>> values;
  explicit dataset_blocks(const std::string& text);
};

// A raster map read back (the six header lines, then rows x cols values):
// the values row by row from the north-west.
std::vector<double> raster_values(const std::string& text);

// Checks a link/node file read back: its five header lines name the kind
// (TORVA_LINKNODE_<kind>), the link count, the interval in minutes, the
// blocks it holds and the start line ("START_TIME     1  6 2000  0  0  0"),
// and it holds that many blocks.
void expect_linknode_header(const linknode_blocks& file, const std::string& kind, int links, int minutes,
                            std::size_t blocks, const std::string& start);

// Edits of a fixture's text: each pair's first text is swapped for the
// second where it first occurs; an empty first text appends the second.
using text_edits = std::vector<std::pair<std::string, std::string>>;
// The text after the edits; an edit whose text is missing fails the test.
std::string edited_text(std::string text, const text_edits& edits);
// One edit of a file of a copied fixture: the first `from` becomes `to`; an
// empty `from` appends `to`; a `from` the file lacks fails the test.
struct file_edit {
  std::string file, from, to;
};
void apply_file_edits(const std::filesystem::path& dir, const std::vector<file_edit>& edits);

// Captures what the code under test prints on standard output.
class stdout_capture {
 public:
  stdout_capture();
  ~stdout_capture();
  // Stops capturing and returns the text.
  std::string finish();

 private:
  int saved_fd_ = -1;
  std::FILE* tmp_ = nullptr;
  bool done_ = false;
};

}  // namespace torva_test
