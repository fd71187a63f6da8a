// Reader of the low-spot file ("LOWSPOT" header, then SPOT cards), and the
// card-word tests shared with the overland lake file reader.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct file_handle;
struct low_spot;

// Removes the line's first word (with the blanks, tabs and newlines before
// it; the rest keeps its leading separator) and returns 0 when that word is
// `word` (ignoring case, whole word), 1 otherwise or for a line without a word.
// Commas do not end a word.
int cmp_card_word(std::string& line, std::string_view word);
inline int cmp_spot_card(std::string& line) { return cmp_card_word(line, "spot"); }
inline int cmp_lake_card(std::string& line) { return cmp_card_word(line, "lake"); }

// True when the first token of the line, lower-cased, is a leading part of
// `header` (compared over the token's own length). A line without a token
// passes; a token longer than the header fails.
bool header_token_matches(const std::string& line, std::string_view header);

// Reads the SPOT cards of an open low-spot file into spots[1..count] (entry 0
// unused; every record zero-filled before it is filled) in file order. On a
// bad header or a file without SPOT cards prints the explanation on the
// standard error stream, stores `own_message_code`, reports it and returns false.
bool read_lowspot_file(file_handle& file, const std::string& file_name, int& count, std::vector<low_spot>& spots);
