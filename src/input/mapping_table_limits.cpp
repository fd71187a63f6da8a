/*
 * Tests the values of a table already read into memory against the range of each column, and words
 * a range for messages. The walk goes row by row and stops at the first value that does not fit,
 * so one refusal is reported at most. The test and the message use the same limit, so the range
 * printed is the one applied.
 */
#include "input/mapping_table_limits.h"

#include <cmath>

#include "base/error_record.h"
#include "base/text_format.h"
#include "input/mapping_table_file.h"

std::string limit_range_text(const column_limit& limit) {
  std::string text = limit.low_open ? format_text("above %g and at most %g", limit.low, limit.high)
                                    : format_text("from %g to %g", limit.low, limit.high);
  if (limit.unit != nullptr && limit.unit[0] != '\0') text += std::string(" ") + limit.unit;
  return text;
}

bool within_limit(const column_limit& limit, double value) {
  // The finite test is needed for NaN, which compares false with everything and so would pass
  // value > high.
  if (!std::isfinite(value) || value > limit.high) return false;
  return limit.low_open ? value > limit.low : value >= limit.low;
}

bool check_row_limits(const std::string& file, const std::string& table, const table_rows& rows, int first_column,
                      std::span<const column_limit> limits) {
  for (int r = 0; r < rows.count(); ++r)
    for (std::size_t k = 0; k < limits.size(); ++k) {
      // Columns count from 1: with first_column 9 and a single limit, only column 9 is tested.
      const int column = first_column + static_cast<int>(k);
      const double value = rows.value(r, column);
      if (within_limit(limits[k], value)) continue;
      const auto at = static_cast<std::size_t>(r);
      const int line = at < rows.lines.size() ? rows.lines[at] : 0;
      return refuse(reader_text(reader_msg::mapping_row_range,
                                {file, std::to_string(line), std::to_string(column), limits[k].field,
                                 std::to_string(rows.ids[at]), table, format_text("%g", value),
                                 std::string(limits[k].field) + " is " + limit_range_text(limits[k])}));
    }
  return true;
}
