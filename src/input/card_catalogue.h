// The project card catalogue: every keyword of the project file with its card
// id, the kind of value it reads, where it stores that value and the value the
// reader stores before the first card (the card's default).
//
// The catalogue is one table (card_table.cpp). A row names its fields with
// member pointers into the three card records; the few cards whose value needs
// more than "read one value, store it" have a small setter (card_setters.cpp).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/cards.h"

// The three records a card may write.
struct card_records {
  project_cards& project;
  general_cards& general;
  precip_cards& precip;
};

// A field of one of the three card records.
template <class T>
using card_field = std::variant<std::monostate, T project_cards::*, T general_cards::*, T precip_cards::*>;

enum class card_kind {
  none,       // recognised; reads and stores nothing
  flag,       // stores flag_value in `flag`
  int_value,  // next_whole into `value` (and 1 into `flag` when given)
  number,     // next_real into `number` (and 1 into `flag` when given)
  file,       // next_token into `text`
  file_flag,  // next_token into `text`, flag_value into `flag` (even when the name is empty)
  flag_int,   // flag_value into `flag`, next_whole into `value`
  setter,     // the row's setter reads and stores
};

// The values a card's number may take. An end is absent, closed (the value
// itself allowed) or open; a value that is not a finite number never lies in
// a range with an end.
struct card_range {
  enum class end { none, closed, open };
  end low_end = end::none;
  double low = 0.0;
  end high_end = end::none;
  double high = 0.0;

  constexpr bool bounded() const { return low_end != end::none || high_end != end::none; }
  bool holds(double v) const;
};

constexpr card_range above(double v) { return {card_range::end::open, v}; }
constexpr card_range at_least(double v) { return {card_range::end::closed, v}; }
constexpr card_range below(double v) { return {card_range::end::none, 0.0, card_range::end::open, v}; }
constexpr card_range between(double low, double high) {
  return {card_range::end::closed, low, card_range::end::closed, high};
}

// The range as the card reference writes it: "> 0", ">= 1", "< 10", "1 to 3";
// empty when the range has no end.
std::string range_text(const card_range& r);

// The process that reads a card's value: the folder of its code. `nobody`
// for the cards that are accepted and kept, or ignored, and read by no
// process.
enum class card_owner { nobody, run, input, surface, channel, subsurface, weather, output, transport, sewer, calibration };

// The folder as the card reference names it ("subsurface/"), or "-".
std::string_view owner_name(card_owner owner);

// What a file card's file is to the run: read, written (the name as
// given, or a map card's series: a data set file, or grid files in the
// folder it names), or a folder. A file card of no process (stored only)
// names nothing the run opens.
enum class card_file { none, read, written, map, folder };

// What a card that is accepted and kept, but that no process uses, leaves
// undone that its user would expect: the output it names is never written,
// or the input it names is never read. Said at set-up, once per card given;
// `quiet` for the cards projects carry to no effect a user would miss.
enum class card_unused { quiet, never_written, never_read };

struct card_row;

// Reads the card's values from `rest` and stores them. True, or false with
// the code stored in error_record (the reader then stops).
using card_setter = bool (*)(card_records& records, const card_row& row, std::string& rest);

struct card_row {
  std::string_view keyword;  // lower case
  int id = 0;
  card_kind kind = card_kind::none;
  card_field<std::string> text{};
  card_field<int> flag{};
  card_field<int> value{};
  card_field<double> number{};
  int flag_value = 1;
  card_setter setter = nullptr;
  // Printed with the value after the card is read ("%d" or "%lf"), or null.
  const char* message = nullptr;
  // Stored into `value` or `number` before the first card, when given.
  std::optional<double> default_value{};
  // Put in front of the file name a file card stores.
  std::string_view prefix{};
  // What the card's value means, for the card reference: its unit ("-" for
  // none), the values a check of the card allows (where one checks), what it
  // gives, in a few words, and the process that reads it.
  std::string_view unit = "-";
  card_range range{};
  // True for a card whose value the reader refuses outside `range` as it
  // reads it (the check no later set-up step makes for it).
  bool range_on_reading = false;
  std::string_view description{};
  card_owner owner = card_owner::nobody;
  // True for a card that may stand on several lines with different values,
  // each line adding to what the earlier ones gave (a list of files), and
  // for a card that reads nothing. Any other card given twice with two
  // values is refused: one of the two would be dropped unseen.
  bool repeats = false;
  // What the file the card names is to the run (file cards are read unless
  // marked); a setter that stores a file name says where in `text`.
  card_file file_use = card_file::none;
  card_unused unused = card_unused::quiet;

  constexpr card_row with_default(double v) const {
    card_row r = *this;
    r.default_value = v;
    return r;
  }
  constexpr card_row with_prefix(std::string_view p) const {
    card_row r = *this;
    r.prefix = p;
    return r;
  }
  constexpr card_row with_message(const char* m) const {
    card_row r = *this;
    r.message = m;
    return r;
  }
  constexpr card_row about(card_owner o, std::string_view u, std::string_view d) const {
    card_row r = *this;
    r.owner = o;
    r.unit = u;
    r.description = d;
    return r;
  }
  constexpr card_row within(card_range allowed) const {
    card_row r = *this;
    r.range = allowed;
    return r;
  }
  // The range, refused by the reader itself.
  constexpr card_row refused_outside(card_range allowed) const {
    card_row r = within(allowed);
    r.range_on_reading = true;
    return r;
  }
  constexpr card_row repeatable() const {
    card_row r = *this;
    r.repeats = true;
    return r;
  }
  constexpr card_row as_file(card_file use) const {
    card_row r = *this;
    r.file_use = use;
    return r;
  }
  constexpr card_row writes() const { return as_file(card_file::written); }
  constexpr card_row said_unused(card_unused u) const {
    card_row r = *this;
    r.unused = u;
    return r;
  }
  constexpr card_row writes_maps() const { return as_file(card_file::map); }
  // A setter's card that reads a file whose name it stores in `member`.
  constexpr card_row reads_into(std::string project_cards::*member) const {
    card_row r = as_file(card_file::read);
    r.text = member;
    return r;
  }
};

// What the row's file is to the run: the row's mark, none for a card that
// no process reads.
card_file file_use_of(const card_row& row);

// Card ids the reader needs by name.
namespace card_id {
inline constexpr int ignored = 169;  // comments, kep, metric, simulation_input
inline constexpr int unknown = -1;   // a keyword that is not in the table
inline constexpr int time_series_file = 271;
inline constexpr int elev_series_file = 273;
inline constexpr int nutrients = 282;
// The first card of each run of nutrient cards, one card a slot of the
// nutrient container's lists in order (ov_inputs, st_inputs, ov_outputs,
// st_outputs, hyd_outputs).
inline constexpr int first_ov_init = 284;
inline constexpr int first_st_init = 296;
inline constexpr int first_out_ov = 306;
inline constexpr int first_out_st = 315;
inline constexpr int first_out_hyd = 324;
inline constexpr int replace_params = 335;
inline constexpr int replace_vals = 336;
inline constexpr int replace_line = 337;
inline constexpr int output_folder = 338;
inline constexpr int super_quiet = 344;
inline constexpr int num_threads = 349;
inline constexpr int project_folder = 355;
inline constexpr int xybdyinput_ovdep = 385;
inline constexpr int xybdyinput_gwhead = 386;
inline constexpr int xybdyinput_stflow = 387;
inline constexpr int xybdyinput_sttimeseries = 388;
}  // namespace card_id

// The whole table, in its fixed order.
std::span<const card_row> card_table();

// The first row with this id, or null (an id without a row, 169 among them).
const card_row* find_card_row(int id);

// The row of a keyword (lower case); null when the table has none.
const card_row* find_card_keyword(std::string_view keyword);

// True when `value` lies in the range of the keyword's row. The checks of a
// card's value ask here, so the table's range is the one the run enforces
// and the card reference prints; a keyword without a row allows nothing.
bool card_value_allowed(std::string_view keyword, double value);
// Where the project file gives `keyword` (its last line), for a message that
// refuses its value: "  (project file run.prj, line 12: \"TIMESTEP -5\")\n";
// empty when the card was not given.
std::string card_given_at(const project_cards& project, std::string_view keyword);
// The refusal of a card's value by the range of its row, with its place:
// "  card ROWS is 0; it must be >= 1.\n  (project file run.prj, line 7:
// \"ROWS 0\")\n"; for a card not given, "  card ROWS is not given in the
// project file run.prj, which leaves it 0; give it a value >= 1.\n".
std::string card_range_refusal(const project_cards& project, std::string_view keyword, const std::string& value);

// The first token of `line` in lower case (the keyword as written); the line is left as it is.
std::string card_keyword(const std::string& line);

// Takes the first token off `line` and returns its card id; the line then
// starts with the card's first value. No token or a token beginning with "#"
// gives 169; a keyword not in the table gives card_id::unknown (the reader
// decides what to say about it).
int project_card_id(std::string& line);

// The keyword of the table that `keyword` (lower case) misses by at most two
// edits (a letter added, dropped, changed, or two neighbours swapped), the
// closest first; empty when there is none. Words of 4 or 5 letters may miss
// by one edit, shorter ones are never taken for a misspelling.
std::string nearest_card(std::string_view keyword);
// Edits between two words: insertions, deletions, substitutions and swaps of
// neighbouring letters.
int keyword_edits(std::string_view a, std::string_view b);

// The keyword, in upper case, of the first file card that stores its name
// in `member`; empty when none does.
std::string file_card_name(std::string project_cards::*member);

// A keyword as messages name it: in upper case.
std::string upper_keyword(std::string_view keyword);

// Stores every default of the table into the records.
void store_card_defaults(card_records& records);

// Reads the card's values from `rest` and stores them as the row says.
// True, or false with the code stored in error_record.
bool apply_card(const card_row& row, card_records& records, std::string& rest);

// Refuses a value of the card: prints "Error: the value "<value>" of card
// <KEYWORD> <why>." and stores own_message_code with the stop flag, so the
// reader stops and names the file and line. False.
bool refuse_card_value(const card_row& row, std::string_view value, const std::string& why);

// Takes the card's next value off `rest` as a number (next_real) or a whole
// number (next_whole). A card without the value leaves v as it is (given, when
// asked, tells which). A value that is no such number is refused (false).
bool read_card_real(const card_row& row, std::string& rest, double& v, bool* given = nullptr);
bool read_card_whole(const card_row& row, std::string& rest, int& v, bool* given = nullptr);

// Reads a token already taken off the line as the card's number: the same
// rules and refusal as read_card_real.
bool card_real_of(const card_row& row, const std::string& token, double& v);

// With the row's range refused on reading: refuses a value outside it
// ("... lies outside what the card allows: >= 0"); true otherwise.
bool card_value_in_range(const card_row& row, std::string_view value, double v);

// Refuses a card written without the value it takes: prints "Error: card
// <KEYWORD> lacks its value; ..." with the range the card allows, stores
// own_message_code with the stop flag. False.
bool refuse_missing_value(const card_row& row);

// Refuses what is left on the card's line after its values, a comment aside;
// `value` is the card's value text (value_text) for the message.
bool card_line_ends(const card_row& row, std::string_view value, std::string_view rest);
