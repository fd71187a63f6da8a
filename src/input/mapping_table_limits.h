// The ranges a table's values may take: a value outside them is no watershed
// a hydrologist would recognise (an erosion coefficient of 1e30, a negative
// concentration) and is refused naming the file, the line and the field.
#pragma once

#include <span>
#include <string>

struct table_rows;

// The range of one value column: low <= value <= high (low < value with
// low_open), in `unit`.
struct column_limit {
  const char* field;  // "the flow detachment coefficient"
  double low, high;
  const char* unit;   // "per day", "" for none
  bool low_open = false;
};

// Refuses (`own_message_code`, reported) the first value of columns
// first_column .. first_column + limits.size() - 1 of `rows` that is outside
// its limit or not finite, naming the file, the row's line, the column, the
// field, the id, the value found and the range. True when every value fits.
bool check_row_limits(const std::string& file, const std::string& table, const table_rows& rows, int first_column,
                      std::span<const column_limit> limits);

// The range text of a limit: "from 0 to 1e+06 g/m3", "above 1 and at most 8".
std::string limit_range_text(const column_limit& limit);

// True when value lies within the limit (a number that is not finite never does).
bool within_limit(const column_limit& limit, double value);
