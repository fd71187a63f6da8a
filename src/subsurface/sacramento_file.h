// The Sacramento parameter file: a header line TORVA_SACRAMENTO, then one
// card per line (name and value) for the 17 parameters, in any order, with
// the optional cards num_basins and basin.
#pragma once

#include <string>
#include <string_view>

#include "subsurface/sac_record.h"

struct file_handle;

// Code of a line's first token, compared whole without regard to case:
// torva_sacramento 0, uztwm..lzfpc 1-16, num_basins 17, basin 18, saved 19,
// anything else 20.
int sacramento_card_code(std::string_view line);

// Reads the file into `sac`: stops at the 17th parameter, checks the cards,
// keeps the contents and depletion coefficients within their ranges (with a
// warning for each change), turns the contents into depths and sets the
// lower-zone coefficient. Refusals print their lines on the error stream
// naming the file and the line or card, report `own_message_code` and return false.
bool read_sacramento_input(file_handle& file, int& num_basins, sac_data& sac);

// Opens the file the card names, reads it and closes it. A file that does
// not open prints "Cannot open Sacramento input parameter file: <name>" and
// reports `own_message_code`. The balance error starts at 0.
bool load_sacramento_file(const std::string& name, int& num_basins, sac_data& sac);
