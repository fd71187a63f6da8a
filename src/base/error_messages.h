// The table of numbered error messages (codes 1 to 135); the codes that the
// sites store have names in base/error_codes.h.
#pragma once

#include <vector>

struct message_piece {
  enum kind_t { literal, text1, text2, int1, int2 } kind;
  const char* text;  // the literal text of a literal piece
};

struct error_message_row {
  int code;
  bool warning;  // a warning clears the stop flag again after printing
  std::vector<message_piece> pieces;
};

const std::vector<error_message_row>& error_message_table();
