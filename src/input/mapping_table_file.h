// The mapping table file: its header, the INDEX_MAP block, the table
// keywords, the locator that finds one table, the count lines, the column
// header and the fixed-column rows, and the checklist of the tables present.
//
// File layout:
//   TORVA_INDEX_MAP_TABLES           (first 22 characters; the rest ignored)
//   INDEX_MAP file-name map-name     (one line per index map, directly after
//   ...                               the header; the first other line ends
//                                     the block)
//   then the tables in any order, each opened by its card line (keyword and,
//   for a table with an index map, the map name as declared), a NUM_IDS line,
//   one column header line and the rows: the id in columns 1 to 6, text in
//   columns 7 to 86, the values from column 87 on, separated by blanks or
//   tabs.
// Keywords are compared case-sensitively and as prefixes. Every line goes
// through read_line, so replacement pairs apply to it.
//
// The locator, the count readers and the row reader report nothing; the
// table readers turn what they give into error codes.
#pragma once

#include <array>
#include <climits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error_codes.h"
#include "base/file_handle.h"
#include "base/text_format.h"

// The first characters of the file.
inline constexpr std::string_view mapping_table_header = "TORVA_INDEX_MAP_TABLES";
// Column (from 0) where the values of a row begin, and the width of the id.
inline constexpr std::size_t table_values_column = 86;
inline constexpr std::size_t table_id_width = 6;
// Largest id a table or index map may use; the look-ups are indexed by id.
inline constexpr int max_table_id = 1000000;

// An open mapping table file, read line by line.
struct mapping_file {
  file_handle handle;
  std::string name;     // as the caller gave it, for messages
  int line_number = 0;  // lines read so far: the number of the line read last
  std::string held;     // a line given back, read again next
  bool holding = false;
};

// Opens the file afresh (every search starts at the header).
bool open_mapping_file(mapping_file& file, const std::string& name);
void close_mapping_file(mapping_file& file);
// read_line, counting the lines. Returns 1 when a line was read, 0 at the end.
int next_mapping_line(mapping_file& file, std::string& line);
// Gives the line read last back: the next read returns it again.
void unread_mapping_line(mapping_file& file, std::string line);

// The card id of the first keyword of the catalogue that the line begins
// with, 0 for none.
int mapping_card_id(std::string_view line);
// The keyword of a card id, for messages; empty for an unknown id.
std::string mapping_card_text(int card);
// Values per row of tables 1 to 32 (0 for other ids).
int mapping_values_per_row(int card);

// One INDEX_MAP declaration.
struct index_map_entry {
  std::string map_name;   // kept exactly as written
  std::string file_name;  // quotes removed
};

// Where the locator left the file.
struct table_location {
  bool header_ok = false;     // the file begins with the mapping table header
  bool card_found = false;    // the table's card line was found
  bool map_declared = false;  // its map name is a declared one
  int card_line = 0;          // line number of the card line
  std::string map_name;       // the card line's map name, from its second word
  std::string map_file;       // the declared index map's file name
  std::vector<index_map_entry> declarations;  // in file order
};

// Reads the header and the INDEX_MAP block, then seeks the first card line
// of `card`; the file stays after that line (or at the end).
table_location locate_table(mapping_file& file, int card);
// The INDEX_MAP declarations of the mapping table file `name`, in file
// order; none when it cannot be opened or lacks the header. Reports nothing.
std::vector<index_map_entry> index_map_declarations(const std::string& name);
// The declaration of a map name, the later of two with the same name; none
// when the name is not declared. Names compare whole and exactly.
const index_map_entry* find_declared_map(const std::vector<index_map_entry>& declarations,
                                         std::string_view map_name);

// True when the table is found and, except for TIME_SERIES_INDEX and
// CONTAMINANT_TRANSPORT (true at that point, found or not), its map name is
// declared; map_file receives the index map's file name.
bool find_table_index_map(mapping_file& file, int card, std::string& map_file);
// The count of a NUM_IDS (NUM_SED, NUM_CONTAM) line read as the next line;
// 0 when the next line is not one or no value follows its keyword. A value
// that is not a whole number, or text after it, is refused naming the file
// and line (`own_message_code`, reported), and the count is count_refused.
inline constexpr int count_refused = INT_MIN;
int read_num_ids(mapping_file& file);
int read_num_sed(mapping_file& file);
int read_num_contam(mapping_file& file);
// Passes over the lines that begin with a card keyword and the first line
// that does not (the column header); stops at the end of the file. A count
// line (NUM_IDS, NUM_SED, NUM_CONTAM) met there is one given twice: it is
// refused naming the file and line (false, the refusal reported).
bool skip_table_header(mapping_file& file);
// The optional PRECIP_CONC line (its m values to conc[1..m]) and the column
// header after it; without the line, the line read is the column header. A
// value that is no number, missing or followed by more is refused, as is a
// count line or a second PRECIP_CONC line where the column header belongs
// (false, the refusal reported).
bool read_precip_conc(mapping_file& file, int m, std::span<double> conc);

// The refusal of line `line` of the file, `why` saying what is wrong with
// it: reported, false.
bool refuse_line(const mapping_file& file, int line, const std::string& why);

// The id of a row: blanks, an optional sign and at least one digit at the
// start of the first six columns; what follows the digits is not read.
bool parse_row_id(const std::string& line, int& id);

// Takes the next value off text as next_real does; false when it is missing
// or no finite number.
bool take_number(std::string& text, double& value);

// What the row reader found on one row.
struct table_row_read {
  bool line_read = false;  // a line was there
  bool id_read = false;    // columns 1 to 6 hold an integer
  int values_read = 0;     // values read before the first missing one
  std::string refused;     // the word after them when it is no finite number (empty when none was)
  std::string extra;       // what follows the n values on the line (empty when nothing does)
};
// Reads one row: the id from columns 1 to 6 and n values from column 87 on
// into values[0..n-1]. A value that is missing or not a number ends the read;
// values not read keep what they held. True when the id and all n
// values were read, else false.
bool read_table_row(mapping_file& file, int& id, int n, std::span<double> values, table_row_read* found = nullptr);

// The rows of one table of the common layout.
struct table_rows {
  int values_per_row = 0;
  std::vector<int> ids;        // in file order
  std::vector<int> lines;      // the file line of every row
  std::vector<double> values;  // row r, column c (from 1) at r * values_per_row + c - 1
  int largest_id = 0;

  int count() const { return static_cast<int>(ids.size()); }
  double value(int row, int column) const {
    return values[static_cast<std::size_t>(row) * static_cast<std::size_t>(values_per_row) +
                  static_cast<std::size_t>(column) - 1];
  }
};
// Reads `count` rows of `k` values. A row whose id is missing, below 1 or
// above max_table_id, a row short of values or with text after them, or a
// file that ends before the last row, is refused with a message naming the
// file and line (`own_message_code`, reported): a value left out is no 0.
// Returns true on success.
bool read_table_rows(mapping_file& file, int card, int count, int k, table_rows& rows);

// Prints an explanation (console and summary file), stores and reports code
// `own_message_code`. Always false, for `return refuse(...)`.
bool refuse(const std::string& explanation);
// Reports code 66 for a table that is missing, names an undeclared index
// map or counts no rows, and says which of these it is.
void report_missing_table(const mapping_file& file, const table_location& loc, const std::string& table);
// Opens the mapping table file: false, with code 64 reported, when it does not open.
bool open_table_file(mapping_file& file, const std::string& file_name);
// Opens the mapping table file and finds the table of `card`: false, with code
// 64 reported, when the file does not open. `count` is the table's declared
// row count, 0 when the card is missing or names no index map; a file that
// ends with the card line is refused naming it, and count is count_refused.
bool open_table(const std::string& file_name, int card, mapping_file& file, table_location& loc, int& count);
// False, with the reason reported, when the table counts no rows.
bool table_has_rows(const mapping_file& file, const table_location& loc, const std::string& table, int count);
// Stores and reports a numbered code.
void report_code(int code, std::string_view text1 = {}, std::string_view text2 = {}, int int1 = 0, int int2 = 0);

// The checklist: one line per table kind, its flag in presence[1..30].
// Stores and reports code 64 when the file does not open; a table card
// given twice is refused naming both lines, and no flag is set.
void check_mapping_tables(const std::string& file_name, std::array<int, 31>& presence);
// Sets the flag of one checklist entry and prints its line.
void mapping_table_present(int& flag, int card, const std::string& file_name, const std::string& label);
// The table card of checklist entry 1..30 (0 outside).
int checklist_table_card(int entry);
// Why the mapping table file `file_name` gives no usable table `card`, as
// the end of a sentence that begins with the file: "has no ROUGHNESS table:
// its 13 lines end before one (a file cut short, or the table left out?)",
// a table naming an index map no INDEX_MAP line declares, or one whose
// index map file does not open. Empty when the table is there.
std::string missing_table_reason(const std::string& file_name, int card);

// The map name of a card line: the rest of the line from its second word
// (words separated by blanks and tabs); empty when there is no second word.
std::string card_map_name(const std::string& line);
