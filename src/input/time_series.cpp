/*
 * Loads time series and elevation series from text blocks into the run's carry-over stores, and
 * answers look-ups of their values. A reader finds a block's start line, creates the series in its
 * store, takes the header lines and then hands each point line to a number scanner. Lines that
 * cannot be read set the stop flag in the shared error record, which callers must check because
 * the return values alone do not show it. Relative times need one shift by the run's start before
 * they are looked up. The stores own the series; pumps and callers hold plain pointers that end
 * when the stores are cleared.
 */
#include "input/time_series.h"
#include "input/mapping_table_special.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "input/number_scanner.h"
#include "input/run_carryover.h"
#include "input/text_reader.h"
#include "base/clock.h"
#include "base/error_record.h"
#include "base/text_format.h"
#include "base/file_handle.h"
#include "input/input_record.h"
#include "base/run_clock.h"


namespace {

// Writes by length and not through a format, so a percent sign or a NUL byte taken from a file
// name or an input line is printed as it stands.
void say(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Case counts and leading blanks are not skipped, so " END_TS" does not match "END_TS". A line
// shorter than the prefix compares unequal, and an empty prefix matches any line.
bool starts_with(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

// An empty line is blank too. A comma is not in the list, so a line of commas goes on to the
// scanner as a point line.
bool is_blank_line(const std::string& line) {
  for (char c : line)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f') return false;
  return true;
}

// Year, month, day, hour and minute at the front of a point line, as a Julian date.
bool scan_date(number_scanner& scan, double& julian) {
  // The five whole numbers must stand in this order. The seconds are fixed at 0, so points resolve
  // to the minute, and julian is set only after all five were read.
  int f[5];
  for (int& v : f)
    if (!scan.next_int(v)) return false;
  julian = julian_date(f[0], f[1], f[2], f[3], f[4], 0.0);
  return true;
}

// A point line that does not hold its numbers, each a whole token, and
// nothing after them: the set-up stops, naming the block, the line and the
// value found.
void refused_point(std::string_view what, const std::string& name, int point, const file_handle& file,
                   const std::string& line, const number_scanner& scan) {
  // An empty fault is taken to mean that the scanner met no bad value, so the line was refused for
  // what follows its last number.
  const std::string why = scan.fault().empty() ? "holds more than its values" : scan.fault();
  say(reader_text(reader_msg::series_point_refused,
                  {std::to_string(point), what, name, file.name, why, quoted_value(line)}));
  // The flag, not a return value, carries the refusal up: the block readers give 0 both here and
  // at the end of the file.
  error_record.set(own_message_code);
  error_record.stop = 1;
}

// Reads the point lines of a block up to the line that starts with
// `end_mark`: blank lines are passed over; a line `point` cannot read (false)
// or that holds more stops the set-up with a message naming the block and the
// line (false).
template <class Point>
bool read_points(file_handle& file, std::string_view end_mark, std::string_view what, const std::string& name,
                 Point point) {
  std::string line;
  int count = 0;
  while (read_line(line, file) == 1 && !starts_with(line, end_mark)) {
    // Blank lines are counted as well, so the number in a message is the line's place below the
    // header lines, as an editor would count it, and not the number of points stored.
    ++count;
    if (is_blank_line(line)) continue;
    number_scanner scan(line);
    if (!point(scan) || !scan.at_end()) {
      refused_point(what, name, count, file, line, scan);
      return false;
    }
  }
  // The end of the file closes a block as the end mark does, so a last block without its mark is
  // accepted.
  return true;
}

// Reads every block of a series file with `read_block` (1 while a block was
// read): the number of blocks, or -1 when the file does not open. `what`
// names the series in the messages ("time series").
int read_series_file(std::string_view path, std::string_view what, int (*read_block)(file_handle&)) {
  file_handle file;
  if (!open_file_handle(file, path, "r")) {
    std::string label(what);
    // toupper is defined only for unsigned char values and EOF, hence the inner cast.
    label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    say("Error: " + label + " file not found [" + std::string(path) + "]\n");
    return -1;
  }
  // A refused block also returns 0 and ends this loop: blocks after it stay unread, and it is not
  // in the count.
  int blocks = 0;
  while (read_block(file) == 1) ++blocks;
  close_file_handle(file);
  std::printf("%d %s read from file %s\n", blocks, std::string(what).c_str(), std::string(path).c_str());
  return blocks;
}

template <class Values>
bool increasing(const Values& v) {
  // Equal neighbours pass, so a series may hold a jump such as times 1, 2, 2, 3. Series of no
  // points or one point pass as well.
  for (std::size_t i = 1; i < v.size(); ++i)
    if (v[i] < v[i - 1]) return false;
  return true;
}

void unordered_warning(std::string_view what, const std::string& name, const file_handle& file) {
  say("Warning: the points of " + std::string(what) + " [" + name + "] in file " + file.name +
      " are not in increasing order; its values cannot be looked up\n");
}

// Stores `own_message_code` after printing the message of a failed look-up. Look-ups
// run inside parallel loops, so this is serialised; once the run is stopping,
// further failures of the same step print nothing more.
void lookup_failed(const std::string& message) {
#pragma omp critical(torva_series_error)
  {
    // Tested inside the critical section, so that two threads failing together cannot both find
    // the record clear and print twice.
    if (error_record.stop == 0 && error_record.code == 0) {
      say(message);
      error_record.set(own_message_code);
      report_error(error_record);
    }
  }
}

void lookup_warning(const std::string& message) {
#pragma omp critical(torva_series_error)
  // Shares the lock of lookup_failed, so messages from several threads do not mix. The error
  // record is left alone: the run goes on with the 0 its caller returns.
  say(message);
}

// Reads lines until one begins with `start`; false at the end of the file.
bool find_block_start(file_handle& file, std::string& line, std::string_view start) {
  // Lines ahead of the start line are passed over, whatever they hold, so text between blocks does
  // no harm. Reading then resumes at the line below it.
  while (read_line(line, file) == 1)
    if (starts_with(line, start)) return true;
  return false;
}

// Trims before stripping the quotes, as strip_quotes looks only at the first and last character;
// blanks inside the quotes therefore stay in the name. The cut to max_series_name comes last, so
// quotes do not use up its length.
std::string series_name(std::string text) {
  const std::size_t first = text.find_first_not_of(" \t");
  const std::size_t last = text.find_last_not_of(" \t");
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  strip_quotes(text);
  if (text.size() > max_series_name) text.resize(max_series_name);
  return text;
}

// An empty name would match every series; it finds none instead.
template <class List>
auto find_by_prefix(const List& list, std::string_view name) -> decltype(list.front().get()) {
  if (name.empty()) return nullptr;
  // The name asked for may be shorter than the stored one, and list order decides: with "Q10"
  // stored before "Q1", asking for "Q1" gives "Q10".
  for (const auto& s : list)
    if (starts_with(s->name, name)) return s.get();
  return nullptr;
}

// Position of the first interval of an elevation series with x[i] <= x <= x[i+1].
int elev_interval(double x, const elev_series& s) {
  // Both ends are closed, so an interior point belongs to two intervals and the lower one is found
  // first. elev_series_step_value rests on this.
  for (int i = 0; i + 1 < s.count(); ++i)
    if (s.x[i] <= x && x <= s.x[i + 1]) return i;
  return -1;
}

// Checks the series and handles the ends; true when `result` is final.
bool elev_ends(double x, const elev_series* s, double& result) {
  // Set before the checks so that both failures hand 0 to the caller.
  result = 0.0;
  if (s == nullptr) {
    lookup_failed("Error: attempting to extract a value from an elevation series that does not exist.\n");
    return true;
  }
  if (s->count() == 0) {
    lookup_failed("Error: attempting to extract a value from an elevation series [" + s->name +
                  "] with no entries.\n");
    return true;
  }
  // A single point makes a constant series. Past these tests and the one on the last point, an
  // ordinary x lies strictly between the first and last points, so the interval search has two
  // points to work with.
  if (s->count() == 1 || x <= s->x.front()) {
    result = s->y.front();
    return true;
  }
  if (x >= s->x.back()) {
    result = s->y.back();
    return true;
  }
  return false;
}

}  // namespace

int time_series_line_kind(std::string_view line) {
  if (starts_with(line, "END_TS")) return ts_line_end;
  if (starts_with(line, "ABSOLUTE")) return ts_line_absolute;
  if (starts_with(line, "RELATIVE")) return ts_line_relative;
  if (starts_with(line, "TORVA_TS")) return ts_line_start;
  return ts_line_other;
}

// Each series is allocated on its own, so the returned pointer stays good while the list grows,
// until free_time_series_list.
time_series* new_time_series() {
  carryover().time_series_list.push_back(std::make_unique<time_series>());
  return carryover().time_series_list.back().get();
}

int read_time_series_block(file_handle& file) {
  std::string line;
  if (!find_block_start(file, line, "TORVA_TS")) return 0;
  time_series* ts = new_time_series();
  // The series is already in the store at this point, so a block refused further down leaves its
  // series there with the points read before.
  ts->file = file.name;
  if (read_line(line, file) == 1) ts->name = series_name(line);
  // The line below the name is consumed as the mode line whatever it holds; anything that does not
  // begin with RELATIVE counts as absolute.
  if (read_line(line, file) == 1) ts->relative = time_series_line_kind(line) == ts_line_relative ? 1 : 0;
  const bool read = read_points(file, "END_TS", "time series", ts->name, [ts](number_scanner& scan) {
    double time = 0.0, value = 0.0;
    if (!scan_date(scan, time) || !scan.next_double(value)) return false;
    // A relative point "0 0 1 6 0" becomes 1.25 days here; the run's start is added later by
    // shift_relative_time_series.
    if (ts->relative) time -= relative_time_origin;
    ts->times.push_back(time);
    ts->values.push_back(value);
    return true;
  });
  if (!read) return 0;
  if (!increasing(ts->times)) unordered_warning("time series", ts->name, file);
  std::printf("Read time series %s\n", ts->name.c_str());
  return 1;
}

int read_time_series_file(std::string_view path) { return read_series_file(path, "time series", read_time_series_block); }

time_series* find_time_series(std::string_view name) { return find_by_prefix(carryover().time_series_list, name); }

double time_series_value(double t, const time_series* s) {
  if (s == nullptr) {
    lookup_failed("Error: attempting to extract a value from a time series that does not exist.\n");
    return 0.0;
  }
  const int n = s->count();
  if (n == 0) {
    lookup_failed("Error: attempting to extract a value from a time series [" + s->name + "] with no entries.\n");
    return 0.0;
  }
  // Values are held beyond the ends. With repeated times at the front, t equal to them gives the
  // first value; at the back, the last.
  if (n == 1 || t <= s->times.front()) return s->values.front();
  if (t >= s->times.back()) return s->values.back();
  // The interval with times[i] <= t < times[i + 1]: one only in a series of
  // increasing times, so the result does not depend on where the search
  // starts, and never one of zero length.
  auto holds = [&](int i) { return s->times[i] <= t && t < s->times[i + 1]; };
  // Relaxed order is enough because the hint guards no other data, and holds() tests the interval
  // before it is used. A hint outside 0 to n - 2 falls back to 0.
  const int hint = s->last_interval.load(std::memory_order_relaxed);
  int found = -1;
  const int start = hint >= 0 && hint < n - 1 ? hint : 0;
  // Searches from the hint to the last interval, then wraps to those before it: with n = 6 and
  // start = 3 the order is 3, 4, 0, 1, 2. Look-ups at slowly rising times thus end after a step or
  // two.
  for (int i = start; i < n - 1 && found < 0; ++i)
    if (holds(i)) found = i;
  for (int i = 0; i < start && found < 0; ++i)
    if (holds(i)) found = i;
  // Here t lies above the first time and below the last, so some neighbouring pair must enclose it
  // even when the times are out of order. A t that is not a number fails every comparison and ends
  // up here.
  if (found < 0) {
    lookup_warning("Error: something is really messed up with your time series [" + s->name + "].\n");
    return 0.0;
  }
  s->last_interval.store(found, std::memory_order_relaxed);
  const double t0 = s->times[found], t1 = s->times[found + 1];
  const double v0 = s->values[found], v1 = s->values[found + 1];
  // Times 10 and 12 with values 1 and 5 give 1 + 4 * 0.5 / 2 = 2 at t = 10.5. The divisor is above
  // 0 because holds() demands times[i] < times[i + 1].
  return v0 + (v1 - v0) * (t - t0) / (t1 - t0);
}

std::vector<time_series*> read_time_series_columns(file_handle& file, int n, std::string_view base_name) {
  std::vector<time_series*> columns;
  if (n < 1) return columns;
  // Cut to 100 characters so that the base and its column suffix stay within max_series_name.
  const std::string base(base_name.substr(0, 100));
  for (int c = 0; c < n; ++c) {
    time_series* ts = new_time_series();
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%04d", c);
    ts->name = base + suffix;
    ts->file = file.name;
    columns.push_back(ts);
  }
  std::string line;
  std::vector<double> row(static_cast<std::size_t>(n));
  int point = 0;
  while (read_line(line, file) == 1 && time_series_line_kind(line) != ts_line_end) {
    ++point;
    if (is_blank_line(line)) continue;
    number_scanner scan(line);
    double time = 0.0;
    bool ok = scan_date(scan, time);
    // The whole row is read before any column is extended, so a refused line adds nothing and all
    // columns keep the same length.
    for (int c = 0; c < n && ok; ++c) ok = scan.next_double(row[c]);
    if (!ok || !scan.at_end()) {
      // Rows read before the bad one stay in the columns, which are still returned;
      // error_record.stop tells the caller that the block was refused.
      refused_point("time series", columns.front()->name, point, file, line, scan);
      break;
    }
    for (int c = 0; c < n; ++c) {
      columns[c]->times.push_back(time);
      columns[c]->values.push_back(row[c]);
    }
  }
  // All columns share their times, so checking the first one covers them all.
  if (!increasing(columns.front()->times)) unordered_warning("time series", columns.front()->name, file);
  return columns;
}

// Pointers handed out earlier, such as the one in pump::series, must not be used after this.
void free_time_series_list() { carryover().time_series_list.clear(); }

void shift_relative_time_series(const run_clock& clock) {
  const double start = clock.current_time;
  for (const auto& ts : carryover().time_series_list) {
    // The relative mark stays set, so a second call would add the start time again: call it once
    // per run, after the files are read. A start of 2450000.5 turns 1.25 into 2450001.75, and the
    // order of the points is kept.
    if (!ts->relative) continue;
    for (double& t : ts->times) t += start;
  }
}

elev_series* new_elev_series() {
  carryover().elev_series_list.push_back(std::make_unique<elev_series>());
  return carryover().elev_series_list.back().get();
}

int read_elev_series_block(file_handle& file) {
  std::string line;
  if (!find_block_start(file, line, "TORVA_ES")) return 0;
  elev_series* es = new_elev_series();
  es->file = file.name;
  if (read_line(line, file) == 1) {
    std::string name;
    // Unlike a time series name, which is the whole line, this one ends at the first blank, tab or
    // comma unless it is quoted. A block of this kind has no mode line; its points follow
    // directly.
    next_token(line, name);
    es->name = series_name(name);
  }
  const bool read = read_points(file, "END_ES", "elevation series", es->name, [es](number_scanner& scan) {
    double x = 0.0, y = 0.0;
    if (!scan.next_double(x) || !scan.next_double(y)) return false;
    es->x.push_back(x);
    es->y.push_back(y);
    return true;
  });
  if (!read) return 0;
  if (!increasing(es->x)) unordered_warning("elevation series", es->name, file);
  return 1;
}

int read_elev_series_file(std::string_view path) {
  return read_series_file(path, "elevation series", read_elev_series_block);
}

elev_series* find_elev_series(std::string_view name) { return find_by_prefix(carryover().elev_series_list, name); }

void free_elev_series_list() { carryover().elev_series_list.clear(); }

double elev_series_value(double x, const elev_series* s) {
  double result = 0.0;
  if (elev_ends(x, s, result)) return result;
  const int i = elev_interval(x, *s);
  if (i < 0) {
    lookup_warning("Error: something is really messed up with your elevation series [" + s->name + "].\n");
    return 0.0;
  }
  const double x0 = s->x[i], x1 = s->x[i + 1];
  if (x1 == x0) return s->y[i + 1];  // a vertical step (only in points out of order)
  // For x 0, 1, 2 and y 10, 20, 30, x = 1 falls in the first interval and gives 10 + 10 * 1 / 1 =
  // 20, the point's own value, so the result is continuous there.
  return s->y[i] + (s->y[i + 1] - s->y[i]) * (x - x0) / (x1 - x0);
}

double elev_series_step_value(double x, const elev_series* s) {
  double result = 0.0;
  if (elev_ends(x, s, result)) return result;
  const int i = elev_interval(x, *s);
  if (i < 0) {
    lookup_warning("Error: something is really messed up with your elevation series [" + s->name + "].\n");
    return 0.0;
  }
  // With x 0, 1, 2 and y 10, 20, 30, x = 1 gives 10 and x = 1.5 gives 20. From the last point on,
  // elev_ends has already answered with its y, here 30.
  return s->y[i];
}

// Names are resolved while the card is parsed, so the series files must be read before the channel
// file. The pump borrows the series from its store and does not own it.
std::unique_ptr<pump> read_link_pump(std::string rest, int link_number, int link_type) {
  auto p = std::make_unique<pump>();
  number_scanner scan(rest, number_scanner::delimiters);
  if (!scan.next_int(p->link) || !scan.next_int(p->node)) {
    say("\n\nError in the channel input file: the PUMPTO card of link " + std::to_string(link_number) + " " +
        scan.fault() + " where its link and node stand.\n");
    error_record.set(own_message_code);
    report_error(error_record);
    return nullptr;
  }
  rest = scan.rest();
  // The node must still be written on the card, since the scan above demands two numbers; its
  // value is then replaced.
  if (link_type == 4) p->node = 1;
  std::string flow_word, name;
  next_token(rest, flow_word);
  // An absent name leaves this empty, and the finders then give no series rather than the first
  // one. A name with blanks must be quoted on the card.
  next_token(rest, name);
  if (starts_with(flow_word, "ELEV")) {
    p->flow_type = 0;
    p->elevation = find_elev_series(name);
  } else if (starts_with(flow_word, "TS")) {
    p->flow_type = 1;
    p->series = find_time_series(name);
  } else {
    say("\n\nError in the channel input file: Flow type for pump is incorrectly\ndefined for link " +
        std::to_string(link_number) + ". Must be ELEV or TS.\n");
    error_record.set(own_message_code);
    report_error(error_record);
    return nullptr;
  }
  return p;
}

double time_series_value_by_index(const input_record& input, int id, double t) {
  const time_series_index_entry* entry = find_time_series_index(input, id);
  // An id that is not in the table and an entry without a series are refused alike, before
  // time_series_value could report a missing series without naming the index.
  if (entry == nullptr || entry->series == nullptr) {
    refuse_with_message(format_text("Error: no time series is given for index %d in the TIME_SERIES_INDEX table "
                                    "of the mapping table file.\n",
                                    id));
    return 0.0;
  }
  return time_series_value(t, entry->series);
}
