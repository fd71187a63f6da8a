// The name lines at the head of the calibration input files (the SCE
// control file and the Monte Carlo input file): the project file, the
// replacement parameter list and the observed data, one name a line.
#pragma once

#include <string>

struct file_handle;

// Reads the next line of `file` (line `line_no` of the file named
// `file_name`, a `file_kind` such as "control file") as the name of the
// `what` ("project file"): the line holds that one name (in double quotes
// when it holds blanks) and, when `comments` allows, a comment from a '#'.
// False, after a message naming the file and the line, when the line is
// missing or empty or holds more after the name.
bool read_name_line(file_handle& file, const std::string& file_name, int line_no, const char* file_kind,
                    const char* what, bool comments, std::string& name);

// The place of a message about a line of a calibration input file, on a
// line of its own: "  (File: sce.in, line 4)".
void name_place(const std::string& file, int line);
