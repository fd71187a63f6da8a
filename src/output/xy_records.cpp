/*
 * Reads boundary files of an XY output back in and imposes their values on the cells of this run.
 * A reader fills a point list in xy_input, each point tied to a time series; the apply functions
 * then look up the value for the current time, overwrite the cell and report the volume this adds
 * or takes away. check_xy_input_cells belongs between the two, since the apply functions test only
 * that a cell number is at least 1. The lists count from 1 and leave entry 0 unused. Series are
 * held by pointer and are not deleted here.
 */
#include "output/xy_records.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <vector>

#include "input/mapping_table_file.h"
#include "input/number_scanner.h"
#include "input/text_reader.h"
#include "input/time_series.h"
#include "base/error_record.h"
#include "base/file_handle.h"

void init_xy_input(xy_input& x) { x = xy_input{}; }

// Empties the lists and forgets the series pointers without deleting the series.
void free_xy_input(xy_input& x) { x = xy_input{}; }

void init_xy_output(xy_output& x) { x = xy_output{}; }

// Ends each open file with the END_TS line that closes a series block, and closes it before the
// reset replaces the handles. A second call finds nothing open and writes nothing.
void close_xy_output(xy_output& x) {
  for (file_handle* f : {&x.ov_file, &x.gw_file, &x.st_file}) {
    if (!f->is_open()) continue;
    std::fputs("END_TS\n", f->stream);
    close_file_handle(*f);
  }
  x = xy_output{};
}

namespace {

// Prints the reader's own message, then names the file; `own_message_code` reported.
void refuse(const std::string& message, const std::string& file_name) {
  refuse_with_message(message + "The XY boundary input file is " + file_name + ".  TORVA terminating.\n", file_name);
}

// Drops the first `words` words of a line, then reads n numbers (whole ones
// for int); false when fewer or more are there ("1,5" is two) or one is no
// number of its kind.
template <class T>
bool numbers_after_words(std::string line, int words, int n, std::vector<T>& out) {
  std::string word;
  for (int w = 0; w < words; ++w)
    if (!next_token(line, word)) return false;
  // Filled from index 1 to match the point lists. With words = 2 and n = 2, "DATE TIME 7 9" gives
  // out[1] = 7 and out[2] = 9, while out[0] stays 0.
  out.assign(static_cast<std::size_t>(n) + 1, T{});
  number_scanner scan(line, number_scanner::delimiters);
  for (int i = 1; i <= n; ++i) {
    T& v = out[static_cast<std::size_t>(i)];
    if constexpr (std::is_same_v<T, int>) {
      if (!scan.next_int(v)) return false;
    } else {
      if (!scan.next_double(v)) return false;
    }
  }
  // Anything left after n numbers fails the line, so a count that is too small is noticed as well
  // as one that is too large.
  return scan.at_end();
}

// The series block that ends every point file: n series under base_NNNN;
// false when one of them holds no value.
bool read_series(file_handle& file, int n, const char* base, std::vector<const time_series*>& out) {
  const std::vector<time_series*> columns = read_time_series_columns(file, n, base);
  out.assign(static_cast<std::size_t>(n) + 1, nullptr);
  // A short result is refused before the loop below indexes the columns up to n.
  if (static_cast<int>(columns.size()) != n) return false;
  for (int i = 1; i <= n; ++i) {
    // The columns count from 0 and the points from 1, hence the shift by one.
    out[static_cast<std::size_t>(i)] = columns[static_cast<std::size_t>(i - 1)];
    if (columns[static_cast<std::size_t>(i - 1)]->count() < 1) return false;
  }
  return true;
}

// The point count of the second line, alone; false when it is no whole number.
bool read_count(file_handle& file, int& n) {
  std::string line;
  if (!read_line(line, file)) return false;
  number_scanner scan(line, number_scanner::delimiters);
  int v = 0;
  if (!scan.next_int(v) || !scan.at_end()) return false;
  // The cap limits the memory a wrong count can ask for. A count of 2000000000 becomes 10000000,
  // and the next line is refused unless it holds that many numbers.
  n = std::min(v, 10000000);
  return true;
}

}  // namespace

// Serves both cell-based kinds: the header word XY_OV_DEPTH selects the overland members and any
// other word the groundwater ones. The same word is checked against the first line and used as the
// base name of the series. Count, points and first series are cleared at the start and set again
// only after the whole file has passed, so a refused file leaves no half-filled list.
void read_xy_boundary_input(xy_input& x, const std::string& file_name, const char* kind_word,
                            const char* header_word) {
  const bool overland = std::string(header_word) == "XY_OV_DEPTH";
  int& count = overland ? x.ov_count : x.gw_count;
  std::vector<xy_cell_point>& points = overland ? x.ovpts : x.gwpts;
  count = 0;
  points.clear();
  (overland ? x.ov_file : x.gw_file) = file_name;
  const time_series*& first = overland ? x.ov_first : x.gw_first;
  first = nullptr;
  file_handle file;
  if (!open_file_handle(file, file_name, "r")) {
    refuse(format_text("Error: unable to open %s xy boundary input file.\n", kind_word), file_name);
    return;
  }
  std::string line;
  if (!read_line(line, file) || !line.starts_with(header_word)) {
    close_file_handle(file);
    refuse(format_text("Error: file used for %s xy boundary input file is not of appropriate type. File header "
                          "does not match %s.\n",
                          kind_word, header_word),
           file_name);
    return;
  }
  int n = 0;
  if (!read_count(file, n)) {
    close_file_handle(file);
    refuse(format_text("Error: the second line of the %s xy boundary input file holds no point count (a whole "
                       "number, alone).\n",
                       kind_word),
           file_name);
    return;
  }
  // A count of 0 or less is only a warning: the run goes on without points of this kind.
  if (n <= 0) {
    std::printf("Warning: No points in %s xy boundary input file.\n", kind_word);
    close_file_handle(file);
    return;
  }
  std::vector<int> cells;
  // The two dropped words are DATE and TIME from the heading that write_xy_output_header writes.
  if (!read_line(line, file) || !numbers_after_words(line, 2, n, cells)) {
    close_file_handle(file);
    refuse(format_text("Error: the third line of the %s xy boundary input file does not hold %d cell numbers "
                          "(whole numbers) after its two words.\n",
                          kind_word, n),
           file_name);
    return;
  }
  std::vector<const time_series*> series;
  // The series follow the id line directly, so this has to continue on the same open file.
  const bool ok = read_series(file, n, header_word, series);
  close_file_handle(file);
  if (!ok) {
    refuse(format_text("Error: a point of the %s xy boundary input file has no values before END_TS.\n", kind_word),
           file_name);
    return;
  }
  points.assign(static_cast<std::size_t>(n) + 1, xy_cell_point{});
  for (int i = 1; i <= n; ++i) points[static_cast<std::size_t>(i)] = {cells[static_cast<std::size_t>(i)],
                                                                       series[static_cast<std::size_t>(i)]};
  first = series[1];
  count = n;
}

// Replaces the whole stream list, whereas read_xy_stream_ts_boundary adds to it. If both are used,
// this one has to run first or it discards the points of the other.
void read_xy_stream_boundary(xy_input& x, const std::string& file_name) {
  x.st_count = 0;
  x.stpts.clear();
  x.st_first = nullptr;
  file_handle file;
  if (!open_file_handle(file, file_name, "r")) {
    refuse("Error: unable to open stream xy boundary input file.\n", file_name);
    return;
  }
  std::string line;
  if (!read_line(line, file) || !keyword_match(line, "XY_STREAM_HYDROGRAPHS")) {
    close_file_handle(file);
    refuse("Error: file used for stream xy boundary input file is not of appropriate type. File header does not "
           "match XY_STREAM_HYDROGRAPHS.\n",
           file_name);
    return;
  }
  int n = 0;
  if (!read_count(file, n)) {
    close_file_handle(file);
    refuse("Error: the second line of the stream xy boundary input file holds no point count.\n", file_name);
    return;
  }
  if (n <= 0) {
    std::printf("Warning: No points in the stream xy boundary input file.\n");
    close_file_handle(file);
    return;
  }
  std::vector<double> xs, ys;
  const bool have_x = read_line(line, file) && numbers_after_words(line, 1, n, xs);
  // The Y line is read only after a good X line, so have_x tells the message below whether the
  // third or the fourth line failed.
  const bool have_y = have_x && read_line(line, file) && numbers_after_words(line, 1, n, ys);
  if (!have_y) {
    close_file_handle(file);
    refuse(format_text("Error: the %s line of the stream xy boundary input file does not hold %d coordinates "
                          "(numbers) after its first word.\n",
                          have_x ? "fourth" : "third", n),
           file_name);
    return;
  }
  std::vector<const time_series*> series;
  const bool ok = read_series(file, n, "XY_STREAM_HYDROGRAPHS", series);
  close_file_handle(file);
  if (!ok) {
    refuse("Error: a point of the stream xy boundary input file has no values before END_TS.\n", file_name);
    return;
  }
  x.stpts.assign(static_cast<std::size_t>(n) + 1, xy_stream_point{});
  for (int i = 1; i <= n; ++i) {
    xy_stream_point& p = x.stpts[static_cast<std::size_t>(i)];
    p.x = xs[static_cast<std::size_t>(i)];
    p.y = ys[static_cast<std::size_t>(i)];
    p.series = series[static_cast<std::size_t>(i)];
  }
  // Entry 0 is unused, so the first point's series is at index 1; n is at least 1 here.
  x.st_first = series[1];
  x.st_count = n;
}

// Looks only at the first word and returns the value of the first table entry that matches: 1 for
// the file header, 2 for the start of an entry, 3 and 4 for its place, 5 for its end and 6 for its
// series name. A blank or unknown line gives 0, which the reader passes over.
int xy_ts_line_kind(std::string_view line) {
  struct kind {
    const char* word;
    int value;
  };
  static constexpr kind kinds[] = {{"TORVA_XY_ST_BDY_TS", 1}, {"TORVA_TS", 2}, {"LINKNODE", 4},
                                   {"TIMESERIES", 6},         {"XY", 3},       {"END_TS", 5}};
  std::string text(line), word;
  if (!next_token(text, word)) return 0;
  for (const kind& k : kinds)
    if (keyword_match(word, k.word)) return k.value;
  return 0;
}

// Works in two passes. The first stores the lines and counts the TORVA_TS entries so that the list
// can grow once; the second fills one point per entry and moves on at END_TS. The named series
// must already have been read, because they are only looked up here.
void read_xy_stream_ts_boundary(xy_input& x, const std::string& file_name) {
  file_handle file;
  if (!open_file_handle(file, file_name, "r")) {
    refuse("Error: unable to open stream xy boundary input file.\n", file_name);
    return;
  }
  std::string line;
  if (!read_line(line, file) || xy_ts_line_kind(line) != 1) {
    close_file_handle(file);
    refuse("Error: incorrectly formatted header for stream xy time series boundary input file.\n", file_name);
    return;
  }
  std::vector<std::string> lines;
  int entries = 0;
  while (read_line(line, file)) {
    if (xy_ts_line_kind(line) == 2) ++entries;
    lines.push_back(line);
  }
  close_file_handle(file);
  if (x.stpts.empty()) x.stpts.resize(1);
  // New points go behind those already held. With points 1 and 2 present the size is 3, so two
  // entries fill 3 and 4 and the count becomes 4.
  const std::size_t first = x.stpts.size();
  x.stpts.resize(first + static_cast<std::size_t>(entries));
  std::size_t at = first;
  std::string missing;
  // Starts at 1 for the header line, which is not among the stored lines, so the first stored line
  // is reported as 2.
  int line_number = 1;
  // Each line is copied because next_token takes the leading word off, leaving just the values to
  // scan.
  for (std::string text : lines) {
    ++line_number;
    // Once the last counted entry has been closed, further lines have no point to go to and are
    // ignored.
    if (at >= x.stpts.size()) break;
    xy_stream_point& p = x.stpts[at];
    const int kind = xy_ts_line_kind(text);
    std::string word;
    next_token(text, word);
    if (kind == 5) {
      ++at;
    } else if (kind == 3 || kind == 4) {
      number_scanner scan(text, number_scanner::delimiters);
      const bool read = kind == 3 ? scan.next_double(p.x) && scan.next_double(p.y)
                                  : scan.next_int(p.link) && scan.next_int(p.node);
      if (!read || !scan.at_end()) {
        refuse(format_text("Error: line %d of the stream xy time series boundary input file, %s, %s.\n",
                           line_number, kind == 3 ? "XY x y" : "LINKNODE link node",
                           scan.fault().empty() ? "holds more than its two values" : scan.fault().c_str()),
               file_name);
        return;
      }
      // Only a LINKNODE line sets the flag; an XY line leaves it as it was, so the two may come in
      // either order.
      p.has_link = kind == 4 ? 1 : p.has_link;
    } else if (kind == 6) {
      std::string name;
      next_token(text, name);
      strip_quotes(name);
      p.series = find_time_series(name);
      if (p.series == nullptr) {
        std::printf("Error!!! unable to find time series [%s] for the xy boundary stream time series file.\n",
                    name.c_str());
        std::printf("         Perhaps the related TIME_SERIES_FILE card in the project file is below the "
                    "XYBDYINPUT_STTIMESERIES card?\n");
        // Every missing name is printed as it is met, but only the first is kept for the refusal,
        // which waits until the whole file has been gone through.
        if (missing.empty()) missing = name;
      }
    }
  }
  x.st_count = static_cast<int>(x.stpts.size()) - 1;
  // An earlier file's first series is kept; this one supplies it only when none was set.
  if (x.st_first == nullptr && x.st_count > 0) x.st_first = x.stpts[1].series;
  if (!missing.empty())
    refuse(format_text("Error: the stream xy time series boundary input file names the series [%s], which no "
                          "time series file read before it holds.\n",
                          missing.c_str()),
           file_name);
}

// Guards the array accesses of the apply functions, which use the cell number directly as an
// index. It stops at the first bad point, and groundwater points are looked at only when the
// overland ones pass.
bool check_xy_input_cells(const xy_input& x, int num_cells) {
  const auto check = [&](const std::vector<xy_cell_point>& points, int count, const std::string& file,
                         const char* kind) {
    for (int i = 1; i <= count && i < static_cast<int>(points.size()); ++i) {
      const int cell = points[static_cast<std::size_t>(i)].cell;
      if (cell >= 1 && cell <= num_cells) continue;
      refuse(format_text("Error: point %d of the %s xy boundary input file lies in cell %d, outside the "
                            "watershed's cells 1..%d.\n",
                            i, kind, cell, num_cells),
             file);
      return false;
    }
    return true;
  };
  return check(x.ovpts, x.ov_count, x.ov_file, "overland") && check(x.gwpts, x.gw_count, x.gw_file, "groundwater");
}

// Sets the depth of each boundary cell to its series' value and books the difference as a volume.
// With dx = 10, a rise from 0.02 to 0.05 adds 0.03 * 100 = 3 to added; the opposite change adds 3
// to removed. Both totals are positive and cover this call alone.
void apply_xy_ov_boundary(xy_input& x, double* depth, double dx, double time, double& added, double& removed) {
  added = removed = 0.0;
  const double area = dx * dx;
  for (int i = 1; i <= x.ov_count && i < static_cast<int>(x.ovpts.size()); ++i) {
    const xy_cell_point& p = x.ovpts[static_cast<std::size_t>(i)];
    if (p.series == nullptr || p.cell < 1) continue;
    // A negative series value is raised to 0, so the depth written is not below zero.
    const double v = std::max(0.0, time_series_value(time, p.series));
    // The difference has to be taken before the depth is overwritten, or the booked volume would
    // be zero.
    const double d = v - depth[p.cell];
    if (d >= 0.0)
      added += d * area;
    else
      removed -= d * area;
    depth[p.cell] = v;
  }
}

// Works like the overland case, but only the share given by storage counts as water. With dx = 10
// and storage 0.2, a head raised from 10 to 10.5 gains 0.5 * 100 * 0.2 = 10. The head may be
// negative and is taken as it comes.
void apply_xy_gw_boundary(xy_input& x, double* head, const double* storage, double dx, double time, double& gained,
                          double& lost) {
  gained = lost = 0.0;
  const double area = dx * dx;
  for (int i = 1; i <= x.gw_count && i < static_cast<int>(x.gwpts.size()); ++i) {
    const xy_cell_point& p = x.gwpts[static_cast<std::size_t>(i)];
    if (p.series == nullptr || p.cell < 1) continue;
    const double v = time_series_value(time, p.series);
    const double d = (v - head[p.cell]) * area * storage[p.cell];
    if (v > head[p.cell])
      gained += d;
    else
      lost -= d;
    head[p.cell] = v;
  }
}
