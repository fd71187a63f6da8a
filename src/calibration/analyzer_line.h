// One line of the analyzer file, taken apart: the kind, the array token, the
// when letters, the operator word, the threshold, the output letters, the
// interval (with the when letter t) and the file name (with the output
// letter f). Pure text work: nothing here knows the run.
#pragma once

#include <string>
#include <string_view>

// Kinds of an analyzer line; only 1DS and 2DS build analyzers.
enum analyzer_kind : int {
  kind_unknown = -1,
  kind_2dg = 0,
  kind_1ds = 1,
  kind_2ds = 2,
  kind_vok_ov = 3,
  kind_vok_st = 4,
  kind_vok_sl = 5,
};

// Events the run tells the analyzers of: the masks of notify_analyzers and
// the bits of an analyzer's when letters (t E e S s c).
enum analyzer_event : int {
  analyzer_step = 1,
  analyzer_event_start = 2,
  analyzer_event_end = 4,
  analyzer_setup_done = 8,
  analyzer_normal_end = 16,
  analyzer_error_end = 32,
};

struct analyzer_fields {
  std::string array_token;
  int when = 0;
  std::string op_word;
  int op_code = 0;
  double threshold = 0.0;
  int output = 0;
  int interval_seconds = 0;  // with the when letter t
  std::string file_name;     // with the output letter f
};

// Takes the kind token off the front of the line and returns its code:
// "1DS", "2DS" and "2DG" by their first three characters, the VOK kinds by
// their first six; anything else (or no token) kind_unknown. `token` gets
// the kind token as written.
int parse_analyzer_kind(std::string& line, std::string& token);

// The bits of the when letters t E e S s c and of the output letters
// t v s f c d; other characters are ignored. Output t clears v and v clears t.
int parse_when_letters(std::string_view letters);
int parse_output_letters(std::string_view letters);

// Reads the fields after the kind. False, with `why` saying what is wrong,
// when a field is missing, the operator word is none of the operators, the
// threshold is not a number, or the interval is not a whole number of
// seconds at least 0. Tokens after the fields are ignored.
bool parse_analyzer_fields(std::string rest, analyzer_fields& fields, std::string& why);
