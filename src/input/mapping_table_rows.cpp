// The rows of a mapping table: the id in columns 1 to 6, the values from
// column 87 on.
#include "input/mapping_table_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <climits>

#include "input/text_reader.h"
#include "base/error_record.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// A carriage return counts as white space, so one left at the end of a line neither joins the last
// value nor counts as text after it.
bool is_white(char c) { return is_blank(c) || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// Works on the first six characters, or fewer on a shorter line: "  12  " gives 12, while "12 3",
// "12a" and a blank field fail. Zero and negative ids parse; read_table_rows is what refuses them.
bool parse_row_id(const std::string& line, int& id) {
  const std::string_view field = std::string_view(line).substr(0, table_id_width);
  std::size_t pos = 0;
  while (pos < field.size() && is_white(field[pos])) ++pos;
  bool negative = false;
  if (pos < field.size() && (field[pos] == '+' || field[pos] == '-')) negative = field[pos++] == '-';
  if (pos >= field.size() || !std::isdigit(static_cast<unsigned char>(field[pos]))) return false;
  long long value = 0;
  while (pos < field.size() && std::isdigit(static_cast<unsigned char>(field[pos])))
    value = value * 10 + (field[pos++] - '0');  // at most six digits
  // Nothing but white space may follow the id inside its columns.
  while (pos < field.size() && is_white(field[pos])) ++pos;
  if (pos < field.size()) return false;
  // Set on success only, so a failed parse leaves the caller's id as it was.
  id = static_cast<int>(negative ? -value : value);
  return true;
}

// Fills `found` step by step, so after a false return the caller can tell how far the row got: no
// line, no id, a word that is no number, or too few values.
bool read_table_row(mapping_file& file, int& id, int n, std::span<double> values, table_row_read* found) {
  table_row_read local;
  table_row_read& got = found != nullptr ? *found : local;
  got = table_row_read{};
  std::string line;
  if (!next_mapping_line(file, line)) return false;
  got.line_read = true;
  if (!parse_row_id(line, id)) return false;
  got.id_read = true;
  std::size_t pos = table_values_column;
  for (int i = 0; i < n; ++i) {
    while (pos < line.size() && is_white(line[pos])) ++pos;
    // A line that ends early, even before column 87, stops here with `refused` empty, which marks
    // a missing value rather than a bad one.
    if (pos >= line.size()) return false;
    // A value is a word (commas do not separate values) that is a finite number.
    std::size_t end = pos;
    while (end < line.size() && !is_white(line[end])) ++end;
    double value = 0.0;
    if (!real_of(std::string_view(line).substr(pos, end - pos), value)) {
      got.refused = line.substr(pos, end - pos);
      return false;
    }
    // A value beyond the end of the span is still checked and counted, but not stored.
    if (static_cast<std::size_t>(i) < values.size()) values[static_cast<std::size_t>(i)] = value;
    ++got.values_read;
    pos = end;
  }
  while (pos < line.size() && is_white(line[pos])) ++pos;
  // Text after the last value does not make the read fail; the caller has to look at `extra`.
  if (pos < line.size()) got.extra = line.substr(pos);
  return true;
}

// Stops at the first bad row, and `rows` then still holds the rows before it. An id given twice is
// not refused: both rows are kept, in file order.
bool read_table_rows(mapping_file& file, int card, int count, int k, table_rows& rows) {
  rows = table_rows{};
  rows.values_per_row = k;
  const std::string table = mapping_card_text(card);
  std::vector<double> row(static_cast<std::size_t>(std::max(k, 0)));
  for (int r = 1; r <= count; ++r) {
    std::fill(row.begin(), row.end(), 0.0);
    table_row_read got;
    int id = 0;
    // The result is not needed, since the fields of `got` say which refusal applies.
    read_table_row(file, id, k, row, &got);
    if (!got.line_read)
      return refuse_line(file, file.line_number,
                         format_text("the table is cut short: the file ends after %d of the %d rows of table %s",
                                     r - 1, count, table.c_str()));
    if (!got.id_read || id < 1 || id > max_table_id)
      return refuse(format_text("Error: mapping table file %s, line %d, columns 1 to 6: row %d of table %s needs "
                                   "an id from 1 to %d there.\n",
                                   file.name.c_str(), file.line_number, r, table.c_str(), max_table_id));
    // Tested before the count, because a refused word also leaves values_read below k. With k = 3
    // and the values "0.5 abc 2", values_read is 1 and the message names value column 2.
    if (!got.refused.empty())
      return refuse(reader_text(reader_msg::mapping_row_value,
                                {file.name, std::to_string(file.line_number), std::to_string(got.values_read + 1),
                                 std::to_string(id), table, quoted_value(got.refused), number_fault(got.refused, false)}));
    // A value left out would be 0, a plausible and wrong run: the row is refused.
    if (got.values_read < k)
      return refuse(reader_text(reader_msg::mapping_row_short,
                                {file.name, std::to_string(file.line_number), std::to_string(id), table,
                                 std::to_string(got.values_read), std::to_string(k)}));
    if (!got.extra.empty())
      return refuse(reader_text(reader_msg::mapping_row_long,
                                {file.name, std::to_string(file.line_number), std::to_string(id), table,
                                 std::to_string(k), quoted_value(got.extra)}));
    rows.ids.push_back(id);
    rows.lines.push_back(file.line_number);
    // Each row adds exactly k values, which table_rows::value relies on: with k = 3, row 1 (the
    // second), column 2 is values[1 * 3 + 2 - 1], the fifth value.
    rows.values.insert(rows.values.end(), row.begin(), row.end());
    rows.largest_id = std::max(rows.largest_id, id);
  }
  return true;
}

// A missing value and a word that is no number both give false; a caller that must tell them apart
// uses next_real itself, as take_class_value does.
bool take_number(std::string& text, double& value) {
  std::string token;
  return next_real(text, value, token) == 1;
}
