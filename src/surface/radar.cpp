/*
 * Loads an event's radar rain grids and ties the model cells to them. The event's first file goes
 * through the header reader and the cell mapping, which fix the grid size, fill torva_to_precip
 * and size precip_data. Each later record goes through the value reader, which checks its header
 * against that size and overwrites precip_data, so record 1 has to succeed before the others are
 * read. Both paths share one header parser, and a failure that reaches the event reader has
 * printed its message and stored an error code.
 */
#include "surface/radar.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/run_record.h"
#include "surface/precip_distribution.h"
#include "surface/precip_input.h"

namespace {

// Largest radar grid taken: its value count must fit an int index.
constexpr long long max_radar_values = std::numeric_limits<int>::max();

// Holds the parsed header apart from the shared record, so a header that fails halfway changes
// nothing there.
struct radar_header {
  int ncols = 0, nrows = 0;
  double xll = 0.0, yll = 0.0, cellsize = 0.0, nodata = 0.0;
};

// Takes the value of one header line (keyword, then value, alone). Empty, or
// what is wrong with the line of the value `name`s.
std::string header_value(file_handle& file, double& value, const std::string& name) {
  std::string line, keyword;
  // The keyword is taken off the line but not compared, so the six lines are told apart by their
  // order alone.
  if (read_line(line, file) == 0 || next_token(line, keyword) == 0) return "its header has no " + name + " line";
  std::string token;
  const int got = next_real(line, value, token);
  if (got == 0) return "its " + name + " line has no value";
  // A negative result means a token was there but is no usable number; it is quoted in the
  // message.
  if (got < 0) return "its " + name + " " + quoted_value(token) + " " + number_fault(token, false);
  if (!nothing_after(line, false))
    return "its " + name + " line holds more than its value: " + quoted_value(value_text(line));
  return {};
}

// Reads the six header lines. Returns why the header cannot be used, or an
// empty text. The grid size is checked against what the rest of the file can
// hold (one character and one separator per value) before anything is sized
// by it.
std::string read_header_lines(file_handle& file, radar_header& h) {
  static constexpr const char* names[6] = {"column count", "row count", "x of the lower-left corner",
                                           "y of the lower-left corner", "cell size", "no-data value"};
  double v[6] = {};
  for (int i = 0; i < 6; ++i)
    if (const std::string why = header_value(file, v[i], names[i]); !why.empty()) return why;
  // The negated range test also turns away a value that is not a number, and the upper bound keeps
  // the casts to int below defined. A count of 2.5 fails the comparison with its floor.
  for (int i = 0; i < 2; ++i)
    if (!(v[i] >= 1.0 && v[i] <= max_radar_values) || v[i] != std::floor(v[i]))
      return std::string("its ") + names[i] + " is not a whole number of 1 or more";
  h.ncols = static_cast<int>(v[0]);
  h.nrows = static_cast<int>(v[1]);
  h.xll = v[2];
  h.yll = v[3];
  h.cellsize = v[4];
  h.nodata = v[5];
  if (!(h.cellsize > 0.0)) return "its cell size is not above 0";
  // The product is formed in long long because two counts that each fit an int can overflow one
  // when multiplied.
  const long long values = static_cast<long long>(h.ncols) * h.nrows;
  const long long left = characters_left(file.stream);
  // n values need at least n digits and n - 1 separators. A grid of 3 columns and 2 rows has 6
  // values and so needs 11 characters; with 10 left it is refused. A negative count of characters
  // left is refused too and printed as 0.
  if (values > max_radar_values || left < 0 || 2 * values - 1 > left) {
    char text[200];
    std::snprintf(text, sizeof text, "its header gives %d columns and %d rows (%lld values), more than the %lld "
                  "characters after the header can hold", h.ncols, h.nrows, values, left < 0 ? 0LL : left);
    return text;
  }
  return {};
}

// Reads the next whitespace- or comma-separated number straight from the
// stream, whatever the line lengths. False at end of file or for a token
// that is not a finite number.
bool next_radar_value(std::FILE* in, double& value) {
  // Held as int so that EOF stays distinct from every character.
  int c = std::getc(in);
  while (c != EOF && (std::isspace(c) || c == ',')) c = std::getc(in);
  if (c == EOF) return false;
  std::string token;
  // The separator that ends the token is consumed with it. Runs of separators count as one, so two
  // commas in a row do not yield an empty value.
  while (c != EOF && !std::isspace(c) && c != ',') {
    token.push_back(static_cast<char>(c));
    c = std::getc(in);
  }
  return real_of(token, value);
}

}  // namespace

// Closes the file before it looks at the result, so both outcomes leave no open handle, and copies
// the fields only after the whole header has passed.
bool read_radar_header(radar_grid_record& radar, const std::string& name, std::string* fault) {
  file_handle file;
  if (!open_file_handle(file, name, "r")) {
    if (fault != nullptr) *fault = "it cannot be opened";
    return false;
  }
  radar_header h;
  const std::string why = read_header_lines(file, h);
  close_file_handle(file);
  if (!why.empty()) {
    if (fault != nullptr) *fault = why;
    return false;
  }
  radar.ncols = h.ncols;
  radar.nrows = h.nrows;
  radar.xll = h.xll;
  radar.yll = h.yll;
  radar.cellsize = h.cellsize;
  radar.nodata = h.nodata;
  radar.x_left = h.xll;
  // The file gives the lower-left corner but lists its rows from the north, so the top edge is
  // derived: 100 rows of 1000 with yll 5000 put it at 105000.
  radar.y_top = h.nrows * h.cellsize + h.yll;
  return true;
}

bool read_radar_file(const std::string& name, radar_grid_record& radar) {
  file_handle file;
  if (!open_file_handle(file, name, "r")) {
    print_message(summary_log, "Radar precip file " + name + " cannot be opened.\n");
    return false;
  }
  radar_header h;
  if (const std::string why = read_header_lines(file, h); !why.empty()) {
    close_file_handle(file);
    print_message(summary_log, "The header of radar precip file " + name + " cannot be used: " + why + ".\n");
    return false;
  }
  // The cell map and the value index rest on the grid of the event's first file, so a file of
  // another size cannot be used with them.
  if (h.ncols != radar.ncols || h.nrows != radar.nrows) {
    close_file_handle(file);
    char text[256];
    std::snprintf(text, sizeof text,
                  "Radar precip file has %d columns and %d rows; the event's first file has %d and %d.\n", h.ncols,
                  h.nrows, radar.ncols, radar.nrows);
    print_message(summary_log, text);
    return false;
  }
  const std::size_t values = static_cast<std::size_t>(radar.ncols) * static_cast<std::size_t>(radar.nrows);
  // The array normally has its size from map_radar_to_grid; it is refilled only when the size
  // differs.
  if (radar.precip_data.size() != values) radar.precip_data.assign(values, 0.0);
  double peak = 0.0;
  for (int i = 0; i < radar.nrows; ++i) {
    for (int j = 0; j < radar.ncols; ++j) {
      double v = 0.0;
      if (!next_radar_value(file.stream, v)) {
        close_file_handle(file);
        char text[128];
        std::snprintf(text, sizeof text, "Radar precip value of row %d, column %d is missing or not a number.\n",
                      i + 1, j + 1);
        print_message(summary_log, text);
        return false;
      }
      // The conversion comes before the cap because the cap is in mm/h, as is everything stored
      // from here on.
      v = radar_rate(v, radar.nodata);
      if (v > radar_rate_cap) {
        output_printf("Warning: the radar rain rate %g mm/h of the radar grid's row %d, column %d is above %g mm/h; "
                      "it is cut to %g mm/h.\n",
                      v, i + 1, j + 1, radar_rate_cap, radar_rate_cap);
        v = radar_rate_cap;
      }
      // Row by row with the northernmost row first: with 10 columns, i = 2 and j = 3 give index
      // 23.
      radar.precip_data[static_cast<std::size_t>(i) * radar.ncols + j] = v;
      // Taken after the cut, so the printed peak is that of the stored rates.
      if (v > peak) peak = v;
    }
  }
  close_file_handle(file);
  output_printf("Peak rainfall rate read: %lf mm/hr\n", peak);
  return true;
}

namespace {

// Replaces the first %s as plain text, so a name of any length fits and a percent sign in it is
// not read as a format.
std::string line_with_name(const char* format, const std::string& name) {
  std::string text(format);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  return text;
}

}  // namespace

bool map_radar_to_grid(radar_grid_record& radar, const rain_grid_view& grid, const std::string& name) {
  radar.model_cols = grid.cols;
  radar.model_rows = grid.rows;
  radar.west = grid.west;
  radar.north = grid.north;
  radar.gridsize = grid.gridsize;
  radar.cell_count = grid.cell_count;
  // Emptied before the header is read, so a failure cannot leave the previous event's map in
  // place.
  radar.torva_to_precip.clear();
  std::string fault;
  if (!read_radar_header(radar, name, &fault)) {
    print_message(summary_log, line_with_name("Error: unable to read radar header in file %s\n", name));
    print_message(summary_log, "Radar precip file " + name + ": " + fault + ".\n");
    error_record.set(own_message_code);
    return false;
  }
  int row = 0, col = 0;
  // A result of 0 means every cell found its radar cell; otherwise it is the number of the cell
  // that did not, with the radar row and column reported for it.
  const int cell = map_radar_cells(grid, radar, row, col);
  if (cell != 0) {
    // Drops what the mapping may have filled before it met the outside cell.
    radar.torva_to_precip.clear();
    char text[160];
    std::snprintf(text, sizeof text, "Error!! p_I=%d, p_J=%d\n", row, col);
    print_message(summary_log, text);
    std::snprintf(text, sizeof text, "Model cell %d lies outside the radar grid of file ", cell);
    print_message(summary_log, std::string(text) + name + "\n");
    error_record.set(err_radar_mapping);
    return false;
  }
  // The values are sized only once the header has passed every check.
  const std::size_t values = static_cast<std::size_t>(radar.ncols) * static_cast<std::size_t>(radar.nrows);
  if (radar.precip_data.size() != values) radar.precip_data.assign(values, 0.0);
  return true;
}

bool read_radar_grid(precip_input& pin, const rain_grid_view& grid, int record) {
  // Records count from 1 while the name list counts from 0, so this range check guards the index
  // below.
  if (record < 1 || record > static_cast<int>(pin.radar_filenames.size())) {
    char text[96];
    std::snprintf(text, sizeof text, "Error: the event names no radar precip file for record %d.\n", record);
    print_message(summary_log, text);
    error_record.set(own_message_code);
    return false;
  }
  const std::string& name = pin.radar_filenames[record - 1];
  if (record == 1) {
    // A new event starts with empty interval rates, so none of the previous event's are taken for
    // its own.
    for (radar_interval_rates& slot : pin.radar_rates) slot = radar_interval_rates{};
    return map_radar_to_grid(pin.radar_grid, grid, name);
  }
  // read_radar_file has already printed the cause; this adds the file name and the error code.
  if (!read_radar_file(name, pin.radar_grid)) {
    print_message(summary_log, line_with_name("Error in reading radar precip file %s\n", name));
    error_record.set(own_message_code);
    return false;
  }
  return true;
}
