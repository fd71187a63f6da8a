#include "input/raster_map.h"
#include "base/text_format.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "input/grid_record.h"
#include "input/replace_values.h"
#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "input/run_carryover.h"

std::array<int, max_map_category + 1> map_category_count{};

namespace {

// ---- Text scanning ----

// White space of the header and of integer maps.
constexpr bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Separators of the values on a line of a real map. A carriage return (line
// ends written by another platform) separates like a blank.
constexpr bool is_row_separator(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\v' || c == '\f';
}

// The next word of white-space separated text; empty at the end of the text.
std::string_view next_word(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && is_space(text[pos])) ++pos;
  const std::size_t start = pos;
  while (pos < text.size() && !is_space(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

// The next value of a row line; empty when the line holds no further value.
std::string_view next_row_value(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && is_row_separator(line[pos])) ++pos;
  const std::size_t start = pos;
  while (pos < line.size() && !is_row_separator(line[pos])) ++pos;
  return line.substr(start, pos - start);
}

// A whole token as a real number: optional sign, decimal digits with an
// optional point and exponent, or inf / nan.
bool parse_real(std::string_view tok, double& value) {
  const char* b = tok.data();
  const char* e = b + tok.size();
  if (b != e && *b == '+') {
    ++b;
    if (b != e && (*b == '+' || *b == '-')) return false;
  }
  if (b == e) return false;
  const auto [end, ec] = std::from_chars(b, e, value, std::chars_format::general);
  return ec == std::errc() && end == e;
}

// A whole token as an int; a real with a whole value (1.0, 2e3) is accepted.
bool parse_int(std::string_view tok, int& value) {
  const char* b = tok.data();
  const char* e = b + tok.size();
  if (b != e && *b == '+') {
    ++b;
    if (b != e && (*b == '+' || *b == '-')) return false;
  }
  if (b == e) return false;
  const auto [end, ec] = std::from_chars(b, e, value);
  if (ec == std::errc() && end == e) return true;
  double real = 0.0;
  if (!parse_real(tok, real)) return false;
  if (!std::isfinite(real) || real != std::trunc(real) || real < -2147483648.0 || real > 2147483647.0) return false;
  value = static_cast<int>(real);
  return true;
}

// Reads what is left of an open stream.
bool read_rest(std::FILE* stream, std::string& text) {
  text.clear();
  if (const long long left = characters_left(stream); left > 0) text.reserve(static_cast<std::size_t>(left));
  char chunk[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, stream)) > 0) text.append(chunk, n);
  return std::ferror(stream) == 0;
}

// ---- Messages ----


// On the console and, once it is open, in the summary, which keeps a
// refusal's message when the refused run takes its other files away.
void print_console(const std::string& text) { print_message(summary_log, text); }

// A token as shown in a message: quoted and cut to a readable length.
std::string shown(std::string_view tok) {
  constexpr std::size_t longest = 40;
  std::string s(tok.substr(0, longest));
  if (tok.size() > longest) s += "...";
  return s;
}

constexpr const char* header_names[6] = {"north", "south", "east", "west", "rows", "cols"};

// One read in progress: the text of the file and what the messages need.
struct map_read {
  std::string_view text;
  const std::string& name;
  int rows = 0;
  int cols = 0;

  int line_at(std::size_t pos) const {
    const std::size_t end = std::min(pos, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
  }
  std::size_t offset(std::string_view inside) const {
    return static_cast<std::size_t>(inside.data() - text.data());
  }

  // Prints the explanation, stores and reports `own_message_code`.
  bool fail(const std::string& explanation) const {
    print_console(explanation);
    error_record.set(own_message_code, {}, name);
    report_error(error_record);
    return false;
  }
  // `note` follows the message (an integer map's row that went wrong).
  bool fail_end_of_file(int row, int col, const std::string& note = {}) const {
    return fail(format_text("Unexpected end of file in file: %s\n", name.c_str()) +
                format_text("  The map ends before row %d, column %d of its %d rows and %d columns.\n", row, col,
                            rows, cols) +
                note);
  }
  bool fail_short_row(int row, int col, int line) const {
    return fail(format_text("Unexpected end of row in file: %s\n", name.c_str()) +
                format_text("  Row %d (line %d) stops after %d of its %d values.\n", row, line, col - 1, cols));
  }
  bool fail_bad_value(int row, int col, std::string_view tok, const char* what, const std::string& note = {}) const {
    return fail(format_text("Error: map %s, row %d, column %d (line %d): \"%s\" is not %s.\n", name.c_str(), row,
                            col, line_at(offset(tok)), shown(tok).c_str(), what) +
                note);
  }
  bool fail_values_after_grid(std::string_view tok, const std::string& note = {}) const {
    return fail(format_text("Error: map %s holds values after its last cell (row %d, column %d): \"%s\" at line %d.\n",
                            name.c_str(), rows, cols, shown(tok).c_str(), line_at(offset(tok))) +
                note);
  }
  bool fail_array_full(int row, int col, std::size_t size) const {
    return fail(format_text("Error: map %s, row %d, column %d: the watershed has more active cells than the array "
                            "the map is read into holds (%zu).\n",
                            name.c_str(), row, col, size > 0 ? size - 1 : 0));
  }
};

// ---- Header ----

// The labels of the ESRI ASCII grid header, which this reader does not take.
constexpr const char* esri_labels[] = {"ncols", "nrows", "xllcorner", "yllcorner", "xllcenter", "yllcenter",
                                       "cellsize", "nodata_value"};

std::string lower_label(std::string_view label) {
  std::string s(label);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The header entry a label names (0..5), or -1.
int header_entry(const std::string& label) {
  for (int i = 0; i < 6; ++i)
    if (label == header_names[i]) return i;
  return -1;
}

bool is_esri_label(const std::string& label) {
  for (const char* e : esri_labels)
    if (label == e) return true;
  return false;
}

bool fail_esri_header(const map_read& m, std::string_view label) {
  return m.fail(
      format_text("Error: map %s has an ESRI ASCII grid header (\"%s\" at line %d); TORVA reads the header\n",
                  m.name.c_str(), shown(label).c_str(), m.line_at(m.offset(label))) +
      "  north: south: east: west: rows: cols: (one label and its value per line, bounds in map units).\n"
      "  They map onto each other as rows = nrows, cols = ncols, west = xllcorner, south = yllcorner,\n"
      "  east = xllcorner + ncols x cellsize, north = yllcorner + nrows x cellsize (with xllcenter and\n"
      "  yllcenter, half a cell less each); NODATA_value has no counterpart.\n");
}

// Reads the six header entries, each by its label (north, south, east, west,
// rows, cols, in any order, with or without a colon; a value may follow its
// label after the colon, as in "rows:12") into bounds and rows, cols.
bool read_header(const map_read& m, std::size_t& pos, double* bounds[4], int& rows, int& cols,
                 int* lines = nullptr) {
  bool seen[6] = {};
  for (int k = 0; k < 6; ++k) {
    std::string_view label = next_word(m.text, pos);
    if (label.empty()) {
      int missing = 0;
      while (seen[missing]) ++missing;
      return m.fail(format_text("Unexpected end of file in file: %s\n", m.name.c_str()) +
                    format_text("  The map ends before the %s entry of its header.\n", header_names[missing]));
    }
    double probe = 0.0;
    if (parse_real(label, probe)) {
      int missing = 0;
      while (seen[missing]) ++missing;
      return m.fail(format_text("Error: the header of map %s has no label before its %s value \"%s\" (line %d).\n",
                                m.name.c_str(), header_names[missing], shown(label).c_str(),
                                m.line_at(m.offset(label))));
    }
    // A value written against its label ("rows:12") is split off at the colon.
    std::string_view value;
    std::string_view name = label;
    const std::size_t colon = label.rfind(':');
    if (colon != std::string_view::npos) {
      name = label.substr(0, colon);
      if (colon + 1 < label.size()) value = label.substr(colon + 1);
    }
    const std::string lower = lower_label(name);
    const int i = header_entry(lower);
    if (i < 0) {
      if (is_esri_label(lower)) return fail_esri_header(m, label);
      return m.fail(format_text("Error: the header of map %s has the label \"%s\" (line %d), which is none of north, "
                                "south, east, west, rows and cols.\n",
                                m.name.c_str(), shown(label).c_str(), m.line_at(m.offset(label))));
    }
    if (seen[i])
      return m.fail(format_text("Error: the header of map %s gives %s twice (line %d).\n", m.name.c_str(),
                                header_names[i], m.line_at(m.offset(label))));
    seen[i] = true;
    if (value.empty()) {
      value = next_word(m.text, pos);
      if (value.empty())
        return m.fail(format_text("Unexpected end of file in file: %s\n", m.name.c_str()) +
                      format_text("  The map ends before the %s value of its header.\n", header_names[i]));
    }
    const int line = m.line_at(m.offset(value));
    if (lines != nullptr) lines[i] = line;
    if (i < 4) {
      if (!parse_real(value, *bounds[i]) || !std::isfinite(*bounds[i]))
        return m.fail(format_text("Error: the %s value of the header of map %s is not a number: \"%s\" (line %d).\n",
                                  header_names[i], m.name.c_str(), shown(value).c_str(), line));
      if (std::fabs(*bounds[i]) > max_map_value)
        return m.fail(format_text("Error: the %s value of the header of map %s, %s (line %d), is larger than any map "
                                  "value can be (%g) and would overflow the computations.\n",
                                  header_names[i], m.name.c_str(), shown(value).c_str(), line, max_map_value));
    } else {
      int& target = i == 4 ? rows : cols;
      int n = 0;
      if (!parse_int(value, n) || n < 1)
        return m.fail(format_text("Error: the %s value of the header of map %s is not a whole number above 0: "
                                  "\"%s\" (line %d).\n",
                                  header_names[i], m.name.c_str(), shown(value).c_str(), line));
      target = n;
    }
  }
  return true;
}

// ---- Grid values ----

struct value_marks {
  bool non_zero = false;
  int zero_cells = 0;
};

// Kinds 1 and 3: one line per row.
bool read_real_rows(const map_read& m, std::size_t pos, int_grid_cref mask, std::span<double> out, value_marks& marks) {
  const std::string_view text = m.text;
  // Blank lines after the header are skipped.
  while (pos < text.size() && is_space(text[pos])) ++pos;
  std::string replaced;
  std::size_t next_cell = 1;
  for (int r = 1; r <= m.rows; ++r) {
    if (pos >= text.size()) return m.fail_end_of_file(r, 1);
    std::size_t line_end = text.find('\n', pos);
    if (line_end == std::string_view::npos) line_end = text.size();
    std::string_view line = text.substr(pos, line_end - pos);
    const std::size_t line_start = pos;
    pos = line_end < text.size() ? line_end + 1 : line_end;
    if (carryover().replace_active && line.find('[') != std::string_view::npos) {
      replaced.assign(line);
      replace_pairs_in_line(replaced);
      line = replaced;
    }
    std::size_t p = 0;
    for (int c = 1; c <= m.cols; ++c) {
      const std::string_view tok = next_row_value(line, p);
      if (tok.empty()) return m.fail_short_row(r, c, m.line_at(line_start));
      double v = 0.0;
      if (!parse_real(tok, v))
        return m.fail(format_text("Error: map %s, row %d, column %d (line %d): \"%s\" is not a number.\n",
                                  m.name.c_str(), r, c, m.line_at(line_start), shown(tok).c_str()));
      if (v != 0.0) marks.non_zero = true;  // a not-a-number counts as not zero
      if (mask.at(r, c) != 0) {
        // Inactive cells may hold any no-data mark; an active cell needs a
        // value that can be computed with.
        if (!std::isfinite(v))
          return m.fail(format_text("Error: map %s, row %d, column %d (line %d): \"%s\" is not a finite number.\n",
                                    m.name.c_str(), r, c, m.line_at(line_start), shown(tok).c_str()));
        if (std::fabs(v) > max_map_value)
          return m.fail(format_text("Error: map %s, row %d, column %d (line %d): %s is larger than any map value "
                                    "can be (%g) and would overflow the computations.\n",
                                    m.name.c_str(), r, c, m.line_at(line_start), shown(tok).c_str(), max_map_value));
        if (next_cell >= out.size()) return m.fail_array_full(r, c, out.size());
        out[next_cell++] = v;
        if (v == 0.0) ++marks.zero_cells;
      }
    }
    const std::string_view extra = next_row_value(line, p);
    if (!extra.empty())
      return m.fail(format_text("Error: map %s, row %d (line %d) holds more than %d values: \"%s\" stands in "
                                "column %d.\n",
                                m.name.c_str(), r, m.line_at(line_start), m.cols, shown(extra).c_str(), m.cols + 1));
  }
  std::size_t tail = pos;
  const std::string_view extra = next_word(text, tail);
  if (!extra.empty()) return m.fail_values_after_grid(extra);
  return true;
}

// An integer map's values may wrap over lines, but most are written one row
// per line. When the lines from the first value up to `until` are laid out
// so, but for one that holds more or fewer values than a row, every value
// after that line is read into another cell than its line shows: the note
// names that line and its row, so that a map that ends early or holds a
// value too many is mended where it went wrong. Empty for any other layout.
std::string row_layout_note(const map_read& m, std::size_t values_start, std::size_t until) {
  std::size_t pos = values_start;
  int row = 0;
  int odd_line = 0, odd_row = 0, odd_count = 0;
  while (pos < m.text.size() && pos <= until) {
    std::size_t end = m.text.find('\n', pos);
    if (end == std::string_view::npos) end = m.text.size();
    const std::string_view line = m.text.substr(pos, end - pos);
    std::size_t p = 0;
    int count = 0;
    while (!next_word(line, p).empty()) ++count;
    if (count > 0) {
      ++row;
      if (count != m.cols) {
        if (odd_line != 0) return {};  // a second odd line: not one row per line
        odd_line = m.line_at(pos);
        odd_row = row;
        odd_count = count;
      }
    }
    pos = end + 1;
  }
  if (odd_line == 0) return {};
  return format_text("  The map is written one row per line, and line %d (row %d) holds %d values where a row holds "
                     "%d: the values after it were read into the cells that follow, so mend that row first.\n",
                     odd_line, odd_row, odd_count, m.cols);
}

// Kinds 2 and 4: rows x cols white-space separated integers, into `target`
// (kind 2) or, for the cells `mask` marks, into `ids` (kind 4).
bool read_int_values(const map_read& m, std::size_t pos, int kind, int_grid_cref mask, int_grid_ref target,
                     std::span<int> ids, value_marks& marks) {
  const std::string_view text = m.text;
  const std::size_t values_start = pos;
  // The note on a row that went wrong before `at`, for a failure there.
  const auto note_before = [&](std::size_t at) { return row_layout_note(m, values_start, at); };
  std::size_t next_cell = 1;
  for (int r = 1; r <= m.rows; ++r) {
    for (int c = 1; c <= m.cols; ++c) {
      const std::string_view tok = next_word(text, pos);
      if (tok.empty()) return m.fail_end_of_file(r, c, note_before(text.size()));
      int v = 0;
      if (!parse_int(tok, v)) return m.fail_bad_value(r, c, tok, "an integer", note_before(m.offset(tok)));
      if (v != 0) marks.non_zero = true;
      if (kind == map_kind_mask) {
        target.at(r, c) = v;
      } else if (mask.at(r, c) != 0) {
        if (v < 0 || v > max_map_category)
          return m.fail(format_text("Error: map %s, row %d, column %d (line %d): category %d is outside 0 to %d.\n",
                                    m.name.c_str(), r, c, m.line_at(m.offset(tok)), v, max_map_category) +
                        note_before(m.offset(tok)));
        if (next_cell >= ids.size()) return m.fail_array_full(r, c, ids.size());
        ids[next_cell++] = v;
        ++map_category_count[static_cast<std::size_t>(v)];
      }
    }
  }
  const std::string_view extra = next_word(text, pos);
  if (!extra.empty()) return m.fail_values_after_grid(extra, note_before(m.offset(extra)));
  return true;
}

bool size_matches(const std::string& file_name, int rows, int cols, int expected_rows, int expected_cols) {
  int code = 0;
  if (rows != expected_rows && cols != expected_cols) code = err_map_rows_cols;
  else if (rows != expected_rows) code = err_map_rows;
  else if (cols != expected_cols) code = err_map_cols;
  if (code == 0) return true;
  error_record.set(code, {}, file_name);
  report_error(error_record);
  print_console(format_text("  The map header gives %d rows and %d columns; the grid has %d rows and %d columns.\n",
                            rows, cols, expected_rows, expected_cols));
  return false;
}

// A grid of rows x cols values needs at least one character and one
// separator per value (none after the last): a header that asks for more
// than the rest of the file can hold is refused before anything is sized by it.
bool file_holds_grid(const map_read& m, std::size_t header_end, int rows, int cols) {
  const std::size_t left = m.text.size() - std::min(header_end, m.text.size());
  const unsigned long long values = static_cast<unsigned long long>(rows) * static_cast<unsigned long long>(cols);
  if (2 * values - 1 <= left) return true;
  return m.fail(format_text("Unexpected end of file in file: %s\n", m.name.c_str()) +
                format_text("  Its header gives %d rows and %d columns (%llu values), more than the %zu characters "
                            "after the header can hold.\n",
                            rows, cols, values, left));
}

// A map of the grid lies on the mask's cells: each edge of its header within
// map_edge_tolerance of the mask's.
bool header_agrees(const map_read& m, const grid_record& grid, double* const bounds[4], const int lines[6]) {
  const raster_header& mask = grid.mask_header;
  const double mask_edges[4] = {mask.north, mask.south, mask.east, mask.west};
  for (int i = 0; i < 4; ++i) {
    const double tolerance = map_edge_tolerance(mask, i < 2);
    if (std::fabs(*bounds[i] - mask_edges[i]) <= tolerance) continue;
    return m.fail(format_text("Error: map %s, line %d: the header gives %s %g where the watershed mask %s gives %g;\n"
                              "  a map of the grid must lie on the mask's cells: its north, south, east and west "
                              "within %g m of the mask's (a tenth of a cell).\n",
                              m.name.c_str(), lines[i], header_names[i], *bounds[i], grid.mask_name.c_str(),
                              mask_edges[i], tolerance));
  }
  return true;
}

// The text of the rest of the map, or false after a message.
bool map_text(file_handle& map, const map_read& setup, std::string& content) {
  if (map.stream == nullptr)
    return setup.fail(format_text("Error: map %s cannot be read: the file is not open.\n", setup.name.c_str()));
  if (!read_rest(map.stream, content))
    return setup.fail(format_text("Error: map %s could not be read from the disk.\n", setup.name.c_str()));
  return true;
}

// The read behind the public forms: kind 2 writes `target`, the other kinds
// look the active cells up in `mask`.
bool read_map(file_handle& map, const std::string& file_name, int kind, double& north, double& south, double& east,
              double& west, int& rows, int& cols, int_grid_cref mask, int_grid_ref target, std::span<double> first,
              std::span<double> second, std::span<int> ids, int expected_rows, int expected_cols,
              const grid_record* on_grid = nullptr) {
  const map_read setup{{}, file_name};
  if (kind < map_kind_real || kind > map_kind_category)
    return setup.fail(format_text("Error: map %s cannot be read: unknown map kind %d.\n", file_name.c_str(), kind));
  std::string content;
  if (!map_text(map, setup, content)) return false;

  map_read m{content, file_name};
  std::size_t pos = 0;
  double* bounds[4] = {&north, &south, &east, &west};
  int lines[6] = {};
  if (!read_header(m, pos, bounds, rows, cols, lines)) return false;
  if (!size_matches(file_name, rows, cols, expected_rows, expected_cols)) return false;
  if (on_grid != nullptr && !on_grid->mask_name.empty()) {
    if (!header_agrees(m, *on_grid, bounds, lines)) return false;
    // The map lies on the mask's cells: the header it leaves is the mask's,
    // which every map the run writes then carries.
    const raster_header& mask = on_grid->mask_header;
    north = mask.north;
    south = mask.south;
    east = mask.east;
    west = mask.west;
  }
  m.rows = rows;
  m.cols = cols;

  // Every cell addressed below must lie inside the mask.
  const int_grid_cref addressed = kind == map_kind_mask ? int_grid_cref(target) : mask;
  if (addressed.row == nullptr || addressed.nrows < rows + 1 || addressed.ncols < cols + 1)
    return m.fail(format_text("Error: map %s cannot be read: no watershed mask of %d rows and %d columns was given.\n",
                              file_name.c_str(), rows, cols));

  value_marks marks;
  bool ok = false;
  switch (kind) {
    case map_kind_real: ok = read_real_rows(m, pos, mask, first, marks); break;
    case map_kind_real_second: ok = read_real_rows(m, pos, mask, second, marks); break;
    case map_kind_mask: ok = read_int_values(m, pos, kind, mask, target, ids, marks); break;
    case map_kind_category:
      map_category_count.fill(0);
      ok = read_int_values(m, pos, kind, mask, target, ids, marks);
      break;
  }
  if (!ok) return false;

  if (kind == map_kind_category) {
    for (int id = 1; id <= max_map_category; ++id) {
      const int count = map_category_count[static_cast<std::size_t>(id)];
      if (count > 0) print_console(format_text("In map %s category %d has %d values\n", file_name.c_str(), id, count));
    }
  }
  if (!marks.non_zero) print_console(format_text("Warning: Map contains only zero values. Map: %s\n", file_name.c_str()));
  if (marks.zero_cells > 0)
    print_console(format_text("Warning: Map contains %d cells with zero values. Map: %s\n", marks.zero_cells,
                              file_name.c_str()));
  return true;
}

}  // namespace

double map_edge_tolerance(const raster_header& mask, bool north_south) {
  const double extent = north_south ? mask.north - mask.south : mask.east - mask.west;
  const int cells = north_south ? mask.rows : mask.cols;
  const double cell = cells > 0 ? std::fabs(extent) / cells : 0.0;
  return std::max(0.1 * cell, 0.01);
}

bool check_grid_map_size(file_handle& map, const std::string& file_name, int expected_rows, int expected_cols) {
  const map_read setup{{}, file_name};
  const long start = map.stream != nullptr ? std::ftell(map.stream) : -1;
  std::string content;
  if (!map_text(map, setup, content)) return false;
  const map_read m{content, file_name};
  std::size_t pos = 0;
  double north = 0.0, south = 0.0, east = 0.0, west = 0.0;
  double* bounds[4] = {&north, &south, &east, &west};
  int rows = 0, cols = 0;
  const bool ok = read_header(m, pos, bounds, rows, cols) &&
                  size_matches(file_name, rows, cols, expected_rows, expected_cols) &&
                  file_holds_grid(m, pos, rows, cols);
  if (ok && (start < 0 || std::fseek(map.stream, start, SEEK_SET) != 0))
    return m.fail(format_text("Error: map %s cannot be read twice: its file cannot be rewound.\n", file_name.c_str()));
  return ok;
}

bool read_grid_map(file_handle& map, const std::string& file_name, int kind, double& north, double& south,
                   double& east, double& west, int& rows, int& cols, int_grid_ref mask, std::span<double> first,
                   std::span<double> second, std::span<int> ids, int expected_rows, int expected_cols) {
  return read_map(map, file_name, kind, north, south, east, west, rows, cols, mask, mask, first, second, ids,
                  expected_rows, expected_cols);
}

bool read_grid_map(const grid_record& grid, raster_header& header, file_handle& map, const std::string& file_name,
                   int kind, std::span<double> first, std::span<double> second, std::span<int> ids) {
  if (kind == map_kind_mask)
    return map_read{{}, file_name}.fail(
        format_text("Error: map %s cannot be read: a mask is not read onto the grid's own mask.\n", file_name.c_str()));
  return read_map(map, file_name, kind, header.north, header.south, header.east, header.west, header.rows,
                  header.cols, grid.mask, {}, first, second, ids, grid.rows, grid.cols, &grid);
}

bool read_grid_mask(const grid_record& grid, raster_header& header, file_handle& map, const std::string& file_name,
                    int_grid_ref target) {
  return read_map(map, file_name, map_kind_mask, header.north, header.south, header.east, header.west, header.rows,
                  header.cols, {}, target, {}, {}, {}, grid.rows, grid.cols, &grid);
}
