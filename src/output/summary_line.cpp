/*
 * Aligns labelled values on their decimal points by measuring the formatted number and padding
 * before it; the printing function sends the finished text to the file, or does nothing when the
 * file is null.
 */
#include "output/summary_line.h"

#include <algorithm>
#include <cstring>

namespace {

// Lines are filled out to this length before the value.
constexpr std::size_t label_column = 50;

}  // namespace

std::string summary_value_line(const char* label, double value, const char* format, char fill, int width,
                               int extra_newlines) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, value);
  const std::string number = buffer;
  const std::size_t dot = number.find('.');
  // Without a point the end of the text takes its place, so a whole number's last digit stands
  // just left of the column.
  const std::size_t p = dot == std::string::npos ? number.size() : dot;

  std::string line = label;
  line += ' ';
  if (std::strlen(label) < label_column - 1) line.append(label_column - line.size(), fill);
  // The point's column, counted from 0.
  const long target = static_cast<long>(label_column) + std::max(width, 0) + 1;
  const long blanks = target - static_cast<long>(line.size()) - static_cast<long>(p);
  if (blanks >= 1) {
    line.append(static_cast<std::size_t>(blanks), ' ');
    line += number;
  } else {
    // Too long a label: give up leading blanks of the value, never its digits.
    const std::size_t leading = number.find_first_not_of(' ');
    const std::size_t can_drop = leading == std::string::npos ? 0 : leading;
    // A 60-character label with "%14.2lf", width 14 and value 12.5 gives 65 - 61 - 11 = -7 blanks;
    // one blank is added and 8 of the value's 9 leading blanks go, which puts the point back at
    // 65.
    const std::size_t drop = std::min(static_cast<std::size_t>(1 - blanks), can_drop);
    line += ' ';
    line += number.substr(drop);
  }
  line.append(static_cast<std::size_t>(std::max(extra_newlines, 0)) + 1, '\n');
  return line;
}

void print_summary_value(std::FILE* file, const char* label, double value, const char* format, char fill, int width,
                         int extra_newlines) {
  if (file == nullptr) return;
  std::fputs(summary_value_line(label, value, format, fill, width, extra_newlines).c_str(), file);
}
