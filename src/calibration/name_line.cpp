/*
 * Takes one name from the next line of an already opened input file and, when that fails, prints
 * what was wrong and where.
 */
#include "calibration/name_line.h"

#include "base/file_handle.h"
#include "base/run_record.h"
#include "input/text_reader.h"

bool read_name_line(file_handle& file, const std::string& file_name, int line_no, const char* file_kind,
                    const char* what, bool comments, std::string& name) {
  name.clear();
  std::string line;
  const bool read = read_line(line, file) == 1;
  // The name is filled before the rest of the line is checked, so on failure an empty name means
  // none was found, while a filled one lets the message quote it together with what follows.
  if (read && next_token(line, name) == 1 && !name.empty() && nothing_after(line, comments)) return true;
  if (!read || name.empty())
    output_printf("Error: the %s names the %s on line %d; %s.\n", file_kind, what, line_no,
                  read ? "that line holds no name" : "the file ends before it");
  else
    output_printf("Error: line %d of the %s holds the name of the %s and nothing more (a name with blanks stands in "
                  "double quotes); %s follows %s.\n",
                  line_no, file_kind, what, quoted_value(value_text(line)).c_str(), quoted_value(name).c_str());
  name_place(file_name, line_no);
  return false;
}

void name_place(const std::string& file, int line) { output_printf("  (File: %s, line %d)\n", file.c_str(), line); }
