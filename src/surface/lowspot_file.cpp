// The low-spot file: a header line whose first token is a leading part of
// "LOWSPOT", then one SPOT card per dike low spot:
//   SPOT row column side fraction crest
// Every other line is ignored.
#include "surface/lowspot_file.h"

#include <cctype>
#include <cstdio>

#include "input/number_scanner.h"
#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "surface/overland_record.h"

namespace {

constexpr bool is_word_delimiter(char c) { return c == ' ' || c == '\t' || c == '\n'; }

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

void stop_with(const std::string& text, const std::string& file_name) {
  refuse_with_message(text, file_name, console_stream::error);
}

}  // namespace

int cmp_card_word(std::string& line, std::string_view word) {
  std::size_t start = 0;
  while (start < line.size() && is_word_delimiter(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !is_word_delimiter(line[end])) ++end;
  const std::string_view found(line.data() + start, end - start);
  bool same = !found.empty() && found.size() == word.size();
  for (std::size_t i = 0; same && i < found.size(); ++i) same = lower(found[i]) == lower(word[i]);
  line.erase(0, end);
  return same ? 0 : 1;
}

bool header_token_matches(const std::string& line, std::string_view header) {
  std::string rest = line;
  std::string token;
  if (next_token(rest, token) == 0) return true;
  if (token.size() > header.size()) return false;
  for (std::size_t i = 0; i < token.size(); ++i)
    if (lower(token[i]) != lower(header[i])) return false;
  return true;
}

bool read_lowspot_file(file_handle& file, const std::string& file_name, int& count, std::vector<low_spot>& spots) {
  count = 0;
  spots.assign(1, low_spot{});
  std::string line;
  read_line(line, file);
  if (!header_token_matches(line, "lowspot")) {
    stop_with("The lowspot input file: " + file_name +
                  " does not start with the LOWSPOT card.\n"
                  "The file format is invalid.  Program terminated.\n",
              file_name);
    return false;
  }
  // First pass: count the cards so the records are made once.
  int cards = 0;
  while (read_line(line, file) == 1)
    if (cmp_spot_card(line) == 0) ++cards;
  if (cards == 0) {
    stop_with(
        "Premature end-of-file in the lowspot input file.\n"
        "No SPOT cards encountered before end of file.\n"
        "Program terminated.\n",
        file_name);
    return false;
  }
  spots.assign(static_cast<std::size_t>(cards) + 1, low_spot{});
  rewind_input(file);
  read_line(line, file);  // the header
  int k = 0;
  int line_number = 1;
  // The second pass stops at the counted number, in case the file changed.
  while (k < cards && read_line(line, file) == 1) {
    ++line_number;
    if (cmp_spot_card(line) != 0) continue;
    low_spot& spot = spots[static_cast<std::size_t>(++k)];
    number_scanner scan(line, number_scanner::delimiters);
    // Values left out at the end of the card read 0.
    if (!scan.next_int_or_none(spot.spot_row) || !scan.next_int_or_none(spot.spot_col) ||
        !scan.next_int_or_none(spot.side) || !scan.next_double_or_none(spot.width_fraction) ||
        !scan.next_double_or_none(spot.crest_elev) || !scan.at_end()) {
      stop_with("Error in the lowspot input file " + file_name + ", line " + std::to_string(line_number) +
                    ": SPOT takes a row, a column and a side (whole numbers), a width fraction and a crest "
                    "elevation; it " + (scan.fault().empty() ? std::string("holds more") : scan.fault()) + ".\n",
                file_name);
      return false;
    }
  }
  count = k;
  return true;
}
