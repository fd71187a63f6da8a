// One aligned line of the summary file: a label filled out with a fill
// character and a value whose decimal point stands in a fixed column.
#pragma once

#include <cstdio>
#include <string>

// The value formatted with `format` (e.g. "%14.2lf"), placed after the label
// so that its decimal point stands in column 50 + width + 2 (counted from 1):
// the label and one blank, the fill character up to 50 characters when the
// label is shorter than 49, blanks, the value, then extra_newlines + 1 line
// ends. A label too long for that column gets one blank and as few of the
// value's leading blanks as keep the point in the column; a value with more
// digits than the width keeps one blank before it.
std::string summary_value_line(const char* label, double value, const char* format, char fill, int width,
                               int extra_newlines);

// Writes summary_value_line to the file.
void print_summary_value(std::FILE* file, const char* label, double value, const char* format, char fill = '.',
                         int width = 14, int extra_newlines = 0);
