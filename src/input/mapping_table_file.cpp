// The mapping table file: keyword catalogue, locator, count lines, column
// header and the PRECIP_CONC line.
#include "input/mapping_table_file.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

#include "input/mapping_tables.h"
#include "input/mapping_table_special.h"
#include "input/text_reader.h"
#include "base/error_record.h"

namespace {

// Recognises the lines of a mapping table file by leading keyword and moves a reader to the table
// it wants. Lines come through next_mapping_line, which keeps the line number used in messages and
// can return one line handed back to it. locate_table works from the first line of a freshly
// opened file: header, the block of INDEX_MAP lines, then a search for the card. It stops just
// after the card line, so the count line, column header and rows must be read in that order.
// Faults are reported where they are found, and callers then see false or count_refused.
struct card_keyword {
  std::string_view keyword;
  // Ids 1 to 32 also index values_per_row; the larger ids mark count, INDEX_MAP and value lines,
  // for which mapping_values_per_row gives 0.
  int id;
};

// The catalogue in the order lines are compared with it: a line's card is
// the first keyword it begins with, so GROUNDWATER_BOUNDARY stands before
// GROUNDWATER.
constexpr card_keyword card_keywords[] = {
    {"ROUGHNESS", 1},
    {"INTERCEPTION", 2},
    {"RETENTION", 3},
    {"GREEN_AMPT_INFILTRATION", 4},
    {"GREEN_AMPT_INITIAL_SOIL_MOISTURE", 5},
    {"RICHARDS_EQN_INFILTRAIION_HAVERCAMP", 6},
    {"RICHARDS_EQN_INFILTRATION_BROOKS", 7},
    {"EVAPOTRANSPIRATION", 8},
    {"SEDIMENTS", 9},
    {"SOIL_EROSION_PROPS", 10},
    {"MATERIAL_INDEX", 13},
    {"NUM_IDS", 137},
    {"NUM_CONTAM", 139},
    {"NUM_SED", 140},
    {"INDEX_MAP", 138},
    {"CONTAMINANT_TRANSPORT", 11},
    {"WETLAND_PROPERTIES", 12},
    {"OVERLAND_BOUNDARY", 14},
    {"GROUNDWATER_BOUNDARY", 18},
    {"TIME_SERIES_INDEX", 15},
    {"WELL_TABLE", 16},
    {"GROUNDWATER", 17},
    {"AREA_REDUCTION", 19},
    {"VOK_N", 20},
    {"VOK_P", 21},
    {"VOK_C", 22},
    {"VOK_OTH", 23},
    {"DISPERSION", 24},
    {"PRECIP_CONC", 50000},
    {"PARTITION", 60000},
    {"VOK_SOIL_C", 25},
    {"VOK_SOIL_N", 26},
    {"VOK_SOIL_P", 27},
    {"VOK_GW_N", 28},
    {"VOK_GW_P", 29},
    {"VOK_GW_OTH", 30},
    {"VOK_SOIL_KM", 31},
    {"VOK_SOIL_KOC", 32},
};

// Values per row of tables 1 to 32 (entry 0 unused).
constexpr int values_per_row[33] = {0, 1, 2, 1, 7, 1, 9, 11, 4, 0, 8, 8, 7, 0, 2, 1, 3,
                                    2, 1, 1, 4, 3, 2, 3, 1, 2, 5, 6, 4, 4, 2, 6, 6};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// An INDEX_MAP line: the file name is the token after the keyword, the map
// name everything after the file name and its delimiters, as written.
index_map_entry parse_declaration(const std::string& line) {
  // The line must already be known to begin with INDEX_MAP, as locate_table checks: substr throws
  // on a line shorter than the keyword.
  std::string rest = line.substr(std::string_view("INDEX_MAP").size());
  index_map_entry entry;
  next_token(rest, entry.file_name);
  // Double quotes stay part of the name, as they do in card_map_name, because find_declared_map
  // compares the two texts exactly.
  entry.map_name = rest;
  return entry;
}

// The count of a line of the given card read as the next line.
int read_count_line(mapping_file& file, int card) {
  std::string line;
  if (!next_mapping_line(file, line) || mapping_card_id(line) != card) return 0;
  std::string word, token;
  next_token(line, word);
  int count = 0;
  const int got = next_whole(line, count, token);
  if (got == 0) {
    // A count left out is no 0.
    refuse(reader_text(reader_msg::mapping_count_missing, {file.name, std::to_string(file.line_number), word}));
    return count_refused;
  }
  if (got < 0 || !nothing_after(line, false)) {
    // For "NUM_IDS five" the message quotes the unreadable token; for "NUM_IDS 5 x" the count
    // itself is good, so it quotes what is left of the line after it.
    const std::string value = got < 0 ? token : line;
    refuse(reader_text(reader_msg::mapping_count_refused,
                       {file.name, std::to_string(file.line_number), word, quoted_value(value),
                        got < 0 ? number_fault(token, true) : "follows the count"}));
    return count_refused;
  }
  return count;
}

}  // namespace

// The map name of a card line: the rest of the line from its second word
// (words separated by blanks and tabs); empty when there is no second word.
std::string card_map_name(const std::string& line) {
  // Skips leading blanks, the keyword and the blanks after it, so ROUGHNESS "Land use" gives "Land
  // use" with its quotes and inner blank kept.
  std::size_t pos = 0;
  while (pos < line.size() && is_blank(line[pos])) ++pos;
  while (pos < line.size() && !is_blank(line[pos])) ++pos;
  while (pos < line.size() && is_blank(line[pos])) ++pos;
  return pos < line.size() ? line.substr(pos) : std::string();
}

bool open_mapping_file(mapping_file& file, const std::string& name) {
  // A mapping_file can be reused: the earlier handle is closed, and the line count and any held
  // line are reset so that nothing of the old file is delivered as part of the new one.
  close_mapping_file(file);
  file.name = name;
  file.line_number = 0;
  file.holding = false;
  return open_file_handle(file.handle, name, "r");
}

void close_mapping_file(mapping_file& file) {
  if (file.handle.is_open()) close_file_handle(file.handle);
}

int next_mapping_line(mapping_file& file, std::string& line) {
  // A held line goes out before anything more is read from the handle, and is counted again
  // because unread_mapping_line took it off the count. At the end of the file the number stays at
  // the last line read.
  if (file.holding) {
    file.holding = false;
    line = std::move(file.held);
    ++file.line_number;
    return 1;
  }
  if (read_line(line, file.handle) == 0) return 0;
  ++file.line_number;
  return 1;
}

void unread_mapping_line(mapping_file& file, std::string line) {
  file.held = std::move(line);
  file.holding = true;
  --file.line_number;
}

int mapping_card_id(std::string_view line) {
  // The keyword must start at the first character, so an indented keyword gives 0, as does a blank
  // line. Only the prefix is compared: any longer word that begins with a keyword also matches,
  // which is why the catalogue's order matters.
  for (const card_keyword& k : card_keywords)
    if (line.substr(0, k.keyword.size()) == k.keyword) return k.id;
  return 0;
}

std::string mapping_card_text(int card) {
  for (const card_keyword& k : card_keywords)
    if (k.id == card) return std::string(k.keyword);
  return {};
}

int mapping_values_per_row(int card) { return card >= 1 && card <= 32 ? values_per_row[card] : 0; }

const index_map_entry* find_declared_map(const std::vector<index_map_entry>& declarations,
                                         std::string_view map_name) {
  if (map_name.empty()) return nullptr;
  // Searching from the end lets the last of several declarations of one name win. The pointer
  // refers into the caller's vector and holds only while that vector is unchanged.
  for (auto it = declarations.rbegin(); it != declarations.rend(); ++it)
    if (it->map_name == map_name) return &*it;
  return nullptr;
}

table_location locate_table(mapping_file& file, int card) {
  table_location loc;
  std::string line;
  if (!file.handle.is_open()) return loc;
  if (!next_mapping_line(file, line) || line.compare(0, mapping_table_header.size(), mapping_table_header) != 0)
    return loc;
  loc.header_ok = true;
  bool have = next_mapping_line(file, line) != 0;
  // Only INDEX_MAP lines directly after the header are collected; the first other line ends the
  // block, and a later declaration is passed over by the card search.
  while (have && mapping_card_id(line) == mapping_card_index_map) {
    loc.declarations.push_back(parse_declaration(line));
    have = next_mapping_line(file, line) != 0;
  }
  while (have && mapping_card_id(line) != card) have = next_mapping_line(file, line) != 0;
  if (!have) return loc;
  loc.card_found = true;
  // Taken now, while the current line is the card line; the number moves on as soon as the caller
  // reads further.
  loc.card_line = file.line_number;
  loc.map_name = card_map_name(line);
  if (const index_map_entry* entry = find_declared_map(loc.declarations, loc.map_name)) {
    loc.map_declared = true;
    loc.map_file = entry->file_name;
  }
  return loc;
}

std::vector<index_map_entry> index_map_declarations(const std::string& name) {
  mapping_file file;
  if (!open_mapping_file(file, name)) return {};
  // No card has id 0: the search ends at the first line after the block
  // that begins with no keyword.
  std::vector<index_map_entry> declarations = locate_table(file, 0).declarations;
  close_mapping_file(file);
  return declarations;
}

bool find_table_index_map(mapping_file& file, int card, std::string& map_file) {
  map_file.clear();
  const table_location loc = locate_table(file, card);
  if (!loc.header_ok) return false;
  // These two cards have no index map of their own, so true comes back with map_file empty, even
  // if the card was not found; only the header is required.
  if (card == mapping_card_time_series_index || card == mapping_card_contaminant_transport) return true;
  if (!loc.card_found || !loc.map_declared) return false;
  map_file = loc.map_file;
  return true;
}


int read_num_ids(mapping_file& file) { return read_count_line(file, mapping_card_num_ids); }
int read_num_sed(mapping_file& file) { return read_count_line(file, mapping_card_num_sed); }
int read_num_contam(mapping_file& file) { return read_count_line(file, mapping_card_num_contam); }

namespace {

bool is_count_card(int card) {
  return card == mapping_card_num_ids || card == mapping_card_num_sed || card == mapping_card_num_contam;
}

// A count line or a second PRECIP_CONC line where the column header
// belongs: a card given twice, refused.
bool refuse_card_again(const mapping_file& file, const std::string& line) {
  std::string rest = line, word;
  next_token(rest, word);
  return refuse_line(file, file.line_number,
                     quoted_value(word) + " stands where the table's column header belongs; its count lines and its "
                                          "PRECIP_CONC line stand once each, before the column header");
}

}  // namespace

bool skip_table_header(mapping_file& file) {
  std::string line;
  // Lines of other keywords, such as PRECIP_CONC, are passed over, and the first line with no
  // keyword is consumed as the header. A file that ends here still gives true, leaving the missing
  // rows to the row reader.
  while (next_mapping_line(file, line)) {
    const int card = mapping_card_id(line);
    if (card == mapping_card_none) return true;
    if (is_count_card(card)) return refuse_card_again(file, line);
  }
  return true;
}

bool read_precip_conc(mapping_file& file, int m, std::span<double> conc) {
  std::string line;
  // The line read here is not handed back: when it is no PRECIP_CONC line it has served as the
  // column header. On success the rows therefore come next, and skip_table_header must not be
  // called as well.
  if (!next_mapping_line(file, line)) return true;
  const int card = mapping_card_id(line);
  if (is_count_card(card)) return refuse_card_again(file, line);
  if (card != mapping_card_precip_conc) return true;  // it was the column header
  std::string keyword;
  next_token(line, keyword);
  for (int i = 1; i <= m; ++i) {
    double value = 0.0;
    std::string token;
    // With m = 3 and "PRECIP_CONC 1 2", the third pass finds no number and the message says 2 of
    // 3.
    const int got = next_real(line, value, token);
    // A concentration left out is no 0.
    if (got == 0)
      return refuse_line(file, file.line_number,
                         format_text("%s holds %d of its %d concentrations (one per constituent)", keyword.c_str(),
                                     i - 1, m));
    if (got < 0)
      return refuse(reader_text(reader_msg::mapping_concentration,
                                {file.name, std::to_string(file.line_number), std::to_string(i), keyword,
                                 quoted_value(token), number_fault(token, false)}));
    // Concentrations are stored from entry 1, so conc needs m + 1 entries to keep them all; those
    // beyond its end are still read and checked but not stored.
    if (static_cast<std::size_t>(i) < conc.size()) conc[static_cast<std::size_t>(i)] = value;
  }
  if (!nothing_after(line, false))
    return refuse_line(file, file.line_number,
                       format_text("%s holds more than its %d concentrations: %s follows them", keyword.c_str(), m,
                                   quoted_value(value_text(line)).c_str()));
  if (!next_mapping_line(file, line)) return true;  // the column header
  const int header = mapping_card_id(line);
  if (is_count_card(header) || header == mapping_card_precip_conc) return refuse_card_again(file, line);
  return true;
}

// ---- Messages ----


bool refuse_line(const mapping_file& file, int line, const std::string& why) {
  return refuse(reader_text(reader_msg::mapping_line_refused, {file.name, std::to_string(line), why}));
}

bool refuse(const std::string& explanation) {
  // The explanation is printed before the code is reported. The result is always false, so that
  // callers can refuse and return in one statement.
  print_message(summary_log, explanation);
  report_code(own_message_code);
  return false;
}

void report_code(int code, std::string_view text1, std::string_view text2, int int1, int int2) {
  error_record.set(code, text1, text2, int1, int2);
  report_error(error_record);
}

bool open_table_file(mapping_file& file, const std::string& file_name) {
  if (open_mapping_file(file, file_name)) return true;
  report_code(err_mapping_table_open, {}, file_name);
  return false;
}

// False means only that the file did not open. Every other outcome returns true and is told by loc
// and count, which table_has_rows is to judge before rows are read.
bool open_table(const std::string& file_name, int card, mapping_file& file, table_location& loc, int& count) {
  count = 0;
  if (!open_table_file(file, file_name)) return false;
  loc = locate_table(file, card);
  if (!loc.card_found || !loc.map_declared) return true;
  // The table's card line ends the file: its count and rows were cut off.
  std::string next;
  // A failed read leaves the line number on the card line, which is therefore the line the message
  // names.
  if (!next_mapping_line(file, next)) {
    refuse_line(file, file.line_number,
                "the table is cut short: the file ends after this line, where its NUM_IDS line and its rows belong "
                "(a file cut short?)");
    count = count_refused;
    return true;
  }
  // The line was read only to see that one exists; it goes back so that read_num_ids can take it
  // as the count line.
  unread_mapping_line(file, next);
  count = read_num_ids(file);
  return true;
}

bool table_has_rows(const mapping_file& file, const table_location& loc, const std::string& table, int count) {
  if (count > 0) return true;
  // A refused count was reported when it was read, so only a count of 0 or another negative value
  // goes on to report_missing_table.
  if (count == count_refused) return false;
  report_missing_table(file, loc, table);
  return false;
}

void report_missing_table(const mapping_file& file, const table_location& loc, const std::string& table) {
  // The tests below follow the order in which locate_table fills loc, so the earliest failure is
  // the one explained. When all three passed, as with NUM_IDS 0, the code is reported without
  // further text.
  report_code(err_mapping_table_empty, table);
  std::string why;
  if (!loc.header_ok)
    why = format_text("  The file %s does not begin with %s.\n", file.name.c_str(),
                         std::string(mapping_table_header).c_str());
  else if (!loc.card_found)
    why = format_text("  The file %s has no %s table.\n", file.name.c_str(), table.c_str());
  else if (!loc.map_declared)
    why = format_text("  The card line of table %s (line %d) names the index map \"%s\", which no INDEX_MAP "
                         "line after the header declares.\n",
                         table.c_str(), loc.card_line, loc.map_name.c_str());
  if (!why.empty()) print_message(summary_log, why);
}

int richards_table_card(int soil_curve) {
  if (soil_curve == 1) return mapping_card_richards_brooks;
  if (soil_curve == 2) return mapping_card_richards_havercamp;
  return mapping_card_none;
}

void find_richards_index_map(const std::string& file_name, int soil_curve, std::string& map_file) {
  // Cleared first, so that an unknown soil_curve, a file that does not open or an undeclared map
  // all leave the name empty.
  map_file.clear();
  mapping_file file;
  if (richards_table_card(soil_curve) == mapping_card_none || !open_mapping_file(file, file_name)) return;
  find_table_index_map(file, richards_table_card(soil_curve), map_file);
}
