// The message tables, one per code set: the numbered error messages (codes 1
// to 192), which the error record's fields fill, and the readers' refusals,
// which the reader fills with the fields it names. The codes have names in
// base/error_codes.h.
#pragma once

#include <vector>

#include "base/error_codes.h"

struct message_piece {
  enum kind_t { literal, text1, text2, int1, int2, field } kind;
  const char* text;  // the literal text of a literal piece
  int index = 0;     // the field of a field piece: 0 for the first the reader gives
};

struct error_message_row {
  int code;
  bool warning;  // a warning clears the stop flag again after printing
  std::vector<message_piece> pieces;
};

const std::vector<error_message_row>& error_message_table();

struct reader_message_row {
  reader_msg code;
  std::vector<message_piece> pieces;
};

const std::vector<reader_message_row>& reader_message_table();
