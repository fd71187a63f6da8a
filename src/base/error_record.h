// The one process-wide error record and its reporter. A site that meets bad
// input stores a code (and the fields its message prints) and returns; the
// run driver reports after every step and stops when the stop flag is set.
// Code 4000 (`own_message_code`) means the site has printed its own explanation.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/error_codes.h"

struct file_handle;

inline constexpr int own_message_code = 4000;

struct error_record_t {
  int code = 0;
  int stop = 0;
  int int1 = 0;
  int int2 = 0;
  std::string text1;  // at most 59 characters: a file kind, card, table or constituent
  std::string text2;  // at most 1,023 characters: as a rule a file name
  // Set when a reported code stopped the run; a run that ends with it set
  // ended on an error. Cleared at the start of every run.
  int failed = 0;

  // Stores a code with its optional fields; texts are cut to their field sizes.
  void set(int c, std::string_view t1 = {}, std::string_view t2 = {}, int i1 = 0, int i2 = 0);
  // Clears code, stop flag and the failed mark (start of a run).
  void clear();
};

extern error_record_t error_record;

// The current run's summary file, or none; every reported message also goes there.
extern file_handle* summary_log;

// Prints the message of the pending code, sets or clears the stop flag and clears the code.
void report_error(error_record_t& record);
// Reports a pending code, if any; true when the run must stop.
bool report_pending(error_record_t& record);
// Prints text on the console and, when the summary file is open, into it. Never a format.
void print_message(file_handle* summary, std::string_view text);
// The console stream a site's own explanation goes to.
enum class console_stream { out, error };
// The same on the error stream and, when the summary file is open, into it.
void print_error_lines(file_handle* summary, std::string_view text);
// A refusal a site explains itself, the one way such a refusal is reported:
// the text goes to the console (`to`) and, once the summary file is open, into
// the summary, followed by "  (File: <file>)" when it does not name `file`;
// then code 4000 is stored with `file` and reported, which stops the run.
// Returns false, for the reader to hand back.
bool refuse_with_message(std::string_view text, std::string_view file = {},
                         console_stream to = console_stream::out);
// The message of a numbered code built from the record's fields; empty when the code has none.
std::string error_message(const error_record_t& record);
// The text of a reader's refusal, its field pieces taken from `fields` in the
// order the row names them (base/error_codes.h); a field not given is empty.
std::string reader_text(reader_msg code, std::initializer_list<std::string_view> fields);
bool is_warning_code(int code);
