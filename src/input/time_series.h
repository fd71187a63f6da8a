// Time series and elevation series: the two process-wide stores that the
// structures, pumps, boundaries and wells of a run find by name and ask for
// values, their file readers and their look-ups.
//
// A time series maps a Julian time to a value; an elevation series maps any
// number (a water-surface elevation or a depth) to a value. Both interpolate
// linearly between their points and hold their end values beyond them.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct file_handle;
struct run_clock;

// Longest series name; a longer name is cut.
inline constexpr std::size_t max_series_name = 149;
// Subtracted from the Julian date of a relative point, so that year 0,
// month 0, day d, hour h, minute m becomes d + h/24 + m/1440 days.
inline constexpr double relative_time_origin = 1721028.5;

struct time_series {
  std::vector<double> times;   // Julian days; days after the run's start while relative and not shifted
  std::vector<double> values;  // value at each time
  int relative = 0;            // 1 when the block was marked RELATIVE
  std::string name;
  std::string file;            // the file it was read from, as opened
  // Interval found by the last look-up, where the next one starts searching.
  // Only a hint: a look-up gives the same value whatever it holds, so threads
  // that read one series at once may overwrite it freely.
  mutable std::atomic<int> last_interval{0};

  int count() const { return static_cast<int>(times.size()); }
};

struct elev_series {
  std::vector<double> x;
  std::vector<double> y;
  std::string name;
  std::string file;  // the file it was read from, for messages

  int count() const { return static_cast<int>(x.size()); }
};

// One pump of the channel network.
struct pump {
  int reserved = 0;
  int link = 0;
  int node = 0;
  int flow_type = 0;                   // 1 time series, 0 elevation series
  time_series* series = nullptr;       // the time series it uses, or none
  elev_series* elevation = nullptr;    // the elevation series it uses, or none
};

// The stores are members of the run's carry-over record (run_carryover.h).

// Kinds of the lines of a time series file.
enum time_series_line {
  ts_line_start = 0,     // "TORVA_TS"
  ts_line_relative = 1,  // "RELATIVE"
  ts_line_absolute = 2,  // "ABSOLUTE"
  ts_line_end = 3,       // "END_TS"
  ts_line_other = 4,
};
int time_series_line_kind(std::string_view line);

// Reads every block of a time series file into time_series_list. Returns the
// number of blocks read, or -1 when the file cannot be opened.
int read_time_series_file(std::string_view path);
// Reads the next block of an open file: 1 after one block, 0 when no further
// block starts before the end of the file.
int read_time_series_block(file_handle& file);
// A new empty series (absolute, no points, no name) at the end of the list.
time_series* new_time_series();
// The first series whose name begins with `name`, or none (also for an
// empty name).
time_series* find_time_series(std::string_view name);
// The value of the series at time t (Julian days). A missing or empty series
// stores `own_message_code` after its message (which stops the run) and gives 0.
double time_series_value(double t, const time_series* series);
// Reads a block of n columns (rows of year, month, day, hour, minute and one
// number per column) from the current position of an open file up to a line
// that begins with "END_TS" or the end of the file. Returns the n new series,
// named "<base>_0000", "<base>_0001", ...; none when n is below 1.
std::vector<time_series*> read_time_series_columns(file_handle& file, int n, std::string_view base_name);
// Frees every time series and empties the list (end of a run).
void free_time_series_list();
// Adds the run's start time to every relative series: the set-up step that
// follows the start of the clocks, when the current time is the start time.
void shift_relative_time_series(const run_clock& clock);

// Reads every block of an elevation series file into elev_series_list.
// Returns the number of blocks read, or -1 when the file cannot be opened.
int read_elev_series_file(std::string_view path);
int read_elev_series_block(file_handle& file);
elev_series* new_elev_series();
// The first elevation series whose name begins with `name`, or none (also
// for an empty name).
elev_series* find_elev_series(std::string_view name);
// Frees every elevation series and empties the list (end of a run).
void free_elev_series_list();
// Linear value at x; a missing or empty series stops the run as above.
double elev_series_value(double x, const elev_series* series);
// Step value at x: the value of the lower point of the interval holding x
// (at an interior point x[k], y[k-1]).
double elev_series_step_value(double x, const elev_series* series);

// Parses the rest of a pump line of the channel input file: a link and a node
// (the node is 1 for a link of type 4), the flow type word ("ELEV..." or
// "TS...") and the series name. A wrong flow type stops the run after its
// message and gives none; a name that matches no series gives a pump without
// a series.
std::unique_ptr<pump> read_link_pump(std::string rest, int link_number, int link_type);

// The value at time t (Julian days) of the series that the TIME_SERIES_INDEX
// table of the mapping table file gives for `id`. An unknown id prints its
// message, stores and reports `own_message_code` and gives 0. Call it from one thread.
struct input_record;
double time_series_value_by_index(const input_record& input, int id, double t);
