// Replacement values: bracketed tokens in input lines replaced by the values
// of a batch run or a calibration trial.
//
// A parameter list file names the tokens and gives each a print format; a
// value file holds one line of values per run. While replacement is active,
// every line read by read_line has its tokens replaced before it is parsed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct file_handle;

// One parameter: its token and format, and the value of its type.
struct replace_pair {
  enum kind { int_value_type = 0, double_value_type = 1, text_value_type = 2 };

  std::string token;   // the bracketed token, brackets included
  std::string format;  // the print format as written, without its quotes
  int value_type = int_value_type;
  double double_value = 0.0;
  int int_value = 0;
  std::string text_value;
  bool used = false;  // replaced something since the values were last loaded

  // The format split around its one conversion (see parse_replace_format).
  std::string prefix;      // literal text before the conversion, "%%" already made "%"
  std::string conversion;  // the conversion rebuilt: '%', flags, width, precision, letter
  std::string suffix;      // literal text after it
};

// The pairs, the switch, the count and the line index are members of the
// run's carry-over record (run_carryover.h).

// Most substitutions made in one line; a line of the longest length holds
// fewer tokens of its own, so only values that bring their own tokens along
// can reach it.
inline constexpr int max_replacements_per_line = 10000;

// Splits a format into literal text and exactly one conversion: d or i (an
// optional l before it) for an integer, f, e or g (optional l) for a double,
// s for a text; flags, width and precision are allowed, "%%" is literal text,
// anything else (no conversion, two conversions, %n, *, other letters) is
// refused. Fills the pair's value type, prefix, conversion and suffix.
// Returns false when the format is refused.
bool parse_replace_format(std::string_view format, replace_pair& pair);

// The pair's value printed in its format.
std::string format_replace_value(const replace_pair& pair);

// Empties replace_list, then reads the list file: the number of parameters,
// then one line per parameter. True when all lines were read, false on
// failure (the pairs read so far stay in the list).
bool read_replace_params(std::string_view path);

// The number of parameters the list file gives on its count line, or -1
// when the file does not open or holds no count (its reader then says why).
int listed_parameter_count(std::string_view path);

// Parses one line of the list file: the token runs from the last "[" to the
// last "]", the format is the first token after it. True with a pair
// appended to replace_list, or false after a message.
bool parse_replace_param(const std::string& line);

// Loads the values of line replace_line_index (0-based) of the value file into
// the pairs, clears their used flags and the count and switches replacement
// on. A line that does not exist gives zero values and a warning. True, or
// false when the file cannot be opened.
bool read_replace_values(std::string_view path);

// Substitutes the first pair whose token starts at position pos of the line.
// Returns 1 when substituted, 0 when no token matches there, -1 when the
// substitution was refused because the line would grow past the longest line
// (the token is then left in place).
int replace_pair_at(std::string& line, std::size_t pos);

// Substitutes at every "[" of the line, walking the inserted values as well.
void replace_pairs_in_line(std::string& line);

// Writes the loaded values to the summary file and the console.
void print_replace_values(file_handle& summary);
// Writes how often values were replaced and which pairs were used, then
// resets replace_count.
void print_replace_usage(file_handle& summary);

// Empties replace_list (end of a run); the switch and the line index stay.
void free_replace_list();
