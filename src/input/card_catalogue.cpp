/*
 * Matches project file keywords to rows of the card table and stores the values they carry in the
 * three card records. Defaults go in first; then, for each line, project_card_id takes off the
 * keyword and apply_card reads the rest as the row's kind demands. A bad value goes through one of
 * the refusal functions, which print the reason, set the code and stop flag in error_record and
 * return false, so callers can pass the result straight up. The remaining functions supply range
 * texts, file positions and spelling suggestions for messages.
 */
#include "input/card_catalogue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/run_record.h"

namespace {

// The field a member pointer names in the three records; null for none.
template <class T>
T* field_at(const card_field<T>& f, card_records& r) {
  // get_if gives a pointer to the member pointer held in the variant, so it is dereferenced twice:
  // once for the member pointer and once, through the record, for the field.
  if (auto m = std::get_if<T project_cards::*>(&f)) return &(r.project.**m);
  if (auto m = std::get_if<T general_cards::*>(&f)) return &(r.general.**m);
  if (auto m = std::get_if<T precip_cards::*>(&f)) return &(r.precip.**m);
  return nullptr;
}

template <class T>
void store(const card_field<T>& f, card_records& r, const T& v) {
  // A row that names no field is skipped silently, which lets callers store a flag, value or
  // number without first asking whether the row has one.
  if (T* p = field_at(f, r)) *p = v;
}

void lower_case(std::string& s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char may hold for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

bool card_range::holds(double v) const {
  // Infinity would pass a range with one end, such as > 0, so it is turned away here together with
  // NaN. A range with no end accepts both.
  if (bounded() && !std::isfinite(v)) return false;
  if (low_end == end::closed && !(v >= low)) return false;
  if (low_end == end::open && !(v > low)) return false;
  if (high_end == end::closed && !(v <= high)) return false;
  if (high_end == end::open && !(v < high)) return false;
  return true;
}

std::string range_text(const card_range& r) {
  const auto number = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return std::string(text);
  };
  using end = card_range::end;
  if (r.low_end == end::closed && r.high_end == end::closed) return number(r.low) + " to " + number(r.high);
  const std::string low = r.low_end == end::none ? "" : (r.low_end == end::open ? "> " : ">= ") + number(r.low);
  const std::string high = r.high_end == end::none ? "" : (r.high_end == end::open ? "< " : "<= ") + number(r.high);
  // With one end missing its text is empty and joining the two adds nothing; with both present, an
  // open 0 and a closed 5 give "> 0 and <= 5". Two closed ends have already returned as "0 to 5".
  return low.empty() || high.empty() ? low + high : low + " and " + high;
}

std::string_view owner_name(card_owner owner) {
  switch (owner) {
    case card_owner::nobody: return "-";
    case card_owner::run: return "run/";
    case card_owner::input: return "input/";
    case card_owner::surface: return "surface/";
    case card_owner::channel: return "channel/";
    case card_owner::subsurface: return "subsurface/";
    case card_owner::weather: return "weather/";
    case card_owner::output: return "output/";
    case card_owner::transport: return "transport/";
    case card_owner::sewer: return "sewer/";
    case card_owner::calibration: return "calibration/";
  }
  return "-";
}

const card_row* find_card_keyword(std::string_view keyword) {
  for (const card_row& row : card_table())
    if (row.keyword == keyword) return &row;
  return nullptr;
}

bool card_value_allowed(std::string_view keyword, double value) {
  const card_row* row = find_card_keyword(keyword);
  // A keyword without a row allows no value, so a misspelt keyword in a caller's check refuses
  // everything.
  return row != nullptr && row->range.holds(value);
}

std::string card_given_at(const project_cards& project, std::string_view keyword) {
  const auto& given = project.cards_given;
  const auto at = std::find(given.rbegin(), given.rend(), keyword);
  if (at == given.rend()) return {};
  // Searching from the back finds the last line that gives the card; this turns the reverse
  // position into a forward index. With five cards and the match at index 3, the distance to rend
  // is 4, less 1 gives 3. The same index serves card_lines and card_texts, so both sizes are
  // checked.
  const auto k = static_cast<std::size_t>(std::distance(at, given.rend()) - 1);
  if (k >= project.card_lines.size() || k >= project.card_texts.size()) return {};
  std::string text = project.card_texts[k];
  const std::size_t first = text.find_first_not_of(" \t");
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  return "  (project file " + project.project_file_shown + ", line " + std::to_string(project.card_lines[k]) + ": " +
         quoted_value(text) + ")\n";
}

std::string card_range_refusal(const project_cards& project, std::string_view keyword, const std::string& value) {
  const card_row* row = find_card_keyword(keyword);
  const std::string allowed = row != nullptr ? range_text(row->range) : std::string("-");
  const std::string card = "  card " + upper_keyword(keyword);
  const std::string at = card_given_at(project, keyword);
  if (at.empty())
    return card + " is not given in the project file " + project.project_file_shown + ", which leaves it " + value +
           "; give it a value " + allowed + ".\n";
  return card + " is " + value + "; it must be " + allowed + ".\n" + at;
}

const card_row* find_card_row(int id) {
  for (const card_row& row : card_table())
    if (row.id == id) return &row;
  return nullptr;
}

std::string card_keyword(const std::string& line) {
  std::string rest = line;
  std::string token;
  if (!next_token(rest, token)) return {};
  lower_case(token);
  return token;
}

int project_card_id(std::string& line) {
  std::string token;
  if (!next_token(line, token)) return card_id::ignored;
  lower_case(token);
  if (token.front() == '#') return card_id::ignored;
  // The token is already in lower case, so a whole, case-insensitive match is equality.
  for (const card_row& row : card_table())
    if (token == row.keyword) return row.id;
  return card_id::unknown;
}

int keyword_edits(std::string_view a, std::string_view b) {
  // Optimal string alignment distance over three rows of the table.
  std::vector<int> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  // Turning an empty word into the first j letters of b takes j insertions. From here on, last
  // belongs to the previous letter of a and before to the one ahead of that.
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const int change = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
      // A swap of neighbours costs one edit on top of the state two letters back in both words:
      // "abcd" against "abdc" gives before[2] + 1 = 1, where two substitutions would give 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) row[j] = std::min(row[j], before[j - 2] + 1);
    }
    // The two swaps move each row back by one and leave the oldest as scratch space, which the
    // next round overwrites. Their order matters: reversed, the newest row would end up in before.
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

std::string nearest_card(std::string_view keyword) {
  // Short words lie within two edits of too many cards to call a misspelling.
  const int most_edits = keyword.size() >= 6 ? 2 : keyword.size() >= 4 ? 1 : 0;
  if (most_edits == 0) return {};
  std::string nearest;
  // Starting one above the limit means that only words within it are taken. The strict comparison
  // below keeps the earlier row of the table on a tie.
  int best = most_edits + 1;
  for (const card_row& row : card_table()) {
    const std::string_view known = row.keyword;
    const std::size_t most = static_cast<std::size_t>(most_edits);
    // Each edit changes the length by at most one, so a larger difference in length already rules
    // the word out. Adding on either side avoids an unsigned subtraction that could wrap below
    // zero.
    if (known.size() + most < keyword.size() || keyword.size() + most < known.size()) continue;
    const int edits = keyword_edits(keyword, known);
    if (edits < best) {
      best = edits;
      nearest = known;
    }
  }
  return nearest;
}

std::string upper_keyword(std::string_view keyword) {
  std::string s(keyword);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string file_card_name(std::string project_cards::*member) {
  if (member == nullptr) return {};
  for (const card_row& row : card_table()) {
    // File cards, and the setters' cards that read a file into the member.
    if (row.kind != card_kind::file && row.kind != card_kind::file_flag && row.file_use != card_file::read) continue;
    const auto* m = std::get_if<std::string project_cards::*>(&row.text);
    if (m != nullptr && *m == member) return upper_keyword(row.keyword);
  }
  return {};
}

void store_card_defaults(card_records& records) {
  for (const card_row& row : card_table()) {
    if (!row.default_value) continue;
    // The default is offered to both fields, and the row decides which exists; an int field takes
    // it truncated, 2.7 as 2. The flag is left alone, so a default does not look like a given
    // card. This has to run before the cards are read, or it would overwrite them.
    store(row.value, records, static_cast<int>(*row.default_value));
    store(row.number, records, *row.default_value);
  }
}

bool refuse_card_value(const card_row& row, std::string_view value, const std::string& why) {
  print_message(summary_log,
                reader_text(reader_msg::card_value_refused, {quoted_value(value), upper_keyword(row.keyword), why}));
  error_record.set(own_message_code);
  error_record.stop = 1;
  return false;
}

namespace {

template <class T, class Read>
bool read_card_number(const card_row& row, std::string& rest, T& v, bool* given, Read read, bool whole) {
  std::string token;
  // Reading goes into a copy, so the caller's v changes only when a number was read. A negative
  // result is refused as malformed; a missing value returns true with given set to false, and the
  // caller decides whether that is an error.
  T read_value = v;
  const int got = read(rest, read_value, token);
  if (given != nullptr) *given = got == 1;
  if (got < 0) return refuse_card_value(row, token, number_fault(token, whole));
  if (got == 1) v = read_value;
  return true;
}

}  // namespace

bool read_card_real(const card_row& row, std::string& rest, double& v, bool* given) {
  return read_card_number(row, rest, v, given, next_real, false);
}

bool read_card_whole(const card_row& row, std::string& rest, int& v, bool* given) {
  return read_card_number(row, rest, v, given, next_whole, true);
}

bool card_real_of(const card_row& row, const std::string& token, double& v) {
  // The refusal runs only when the conversion fails, and its false then becomes the result.
  return real_of(token, v) || refuse_card_value(row, token, number_fault(token, false));
}

bool card_value_in_range(const card_row& row, std::string_view value, double v) {
  // A row not marked range_on_reading passes with any value here, even one outside its range; its
  // range is then left to checks made elsewhere through card_value_allowed or card_range_refusal.
  if (!row.range_on_reading || row.range.holds(v)) return true;
  const std::string unit = row.unit == "-" ? std::string() : " " + std::string(row.unit);
  return refuse_card_value(row, value, "lies outside what the card allows: " + range_text(row.range) + unit);
}

bool refuse_missing_value(const card_row& row) {
  const std::string range = range_text(row.range);
  print_message(summary_log, reader_text(reader_msg::card_lacks_value,
                                         {upper_keyword(row.keyword), range.empty() ? std::string() : " (" + range + ")"}));
  error_record.set(own_message_code);
  error_record.stop = 1;
  return false;
}

namespace {

// A file card's name is one token: text after it is refused (a name with a
// blank in it is written in double quotes, so it is never cut at the blank).
bool file_line_ends(const card_row& row, std::string_view value, std::string_view rest) {
  if (nothing_after(rest, true)) return true;
  return refuse_card_value(row, value, "holds more than one name: \"" + value_text(rest) +
                                           "\" follows the name; write a name holding blanks or commas in double "
                                           "quotes");
}

}  // namespace

bool card_line_ends(const card_row& row, std::string_view value, std::string_view rest) {
  if (nothing_after(rest, true)) return true;
  return refuse_card_value(row, value, "holds more than the card takes: \"" + value_text(rest) +
                                           "\" follows its value");
}

bool apply_card(const card_row& row, card_records& records, std::string& rest) {
  // The value text is taken before the reads below consume rest, because the refusals quote it.
  // The number kinds read, check for a missing value, check the line's end, check the range and
  // only then store, so a refused card leaves the records unchanged.
  const std::string value = value_text(rest);
  switch (row.kind) {
    case card_kind::none:
      break;
    case card_kind::flag:
      store(row.flag, records, row.flag_value);
      break;
    case card_kind::int_value: {
      int v = 0;
      bool given = false;
      if (!read_card_whole(row, rest, v, &given)) return false;
      if (!given) return refuse_missing_value(row);
      if (!card_line_ends(row, value, rest)) return false;
      if (!card_value_in_range(row, value, v)) return false;
      store(row.value, records, v);
      store(row.flag, records, 1);
      // The row's message is the format string itself, so its conversion must fit the type passed:
      // an int here, a double for number cards. Only the process with msg_process 0 prints it.
      if (row.message != nullptr && run_record.msg_process == 0) output_printf(row.message, v);
      break;
    }
    case card_kind::number: {
      double v = 0.0;
      bool given = false;
      if (!read_card_real(row, rest, v, &given)) return false;
      if (!given) return refuse_missing_value(row);
      if (!card_line_ends(row, value, rest)) return false;
      if (!card_value_in_range(row, value, v)) return false;
      store(row.number, records, v);
      store(row.flag, records, 1);
      if (row.message != nullptr && run_record.msg_process == 0) output_printf(row.message, v);
      break;
    }
    case card_kind::file:
    case card_kind::file_flag: {
      std::string name;
      next_token(rest, name);
      if (!file_line_ends(row, value, rest)) return false;
      // The prefix goes on after the line has been accepted, so a refusal quotes the name as the
      // user wrote it.
      if (!row.prefix.empty()) name.insert(0, row.prefix);
      store(row.text, records, name);
      if (row.kind == card_kind::file_flag) store(row.flag, records, row.flag_value);
      break;
    }
    case card_kind::flag_int: {
      int v = 0;
      bool given = false;
      if (!read_card_whole(row, rest, v, &given)) return false;
      if (!given) return refuse_missing_value(row);
      if (!card_line_ends(row, value, rest)) return false;
      if (!card_value_in_range(row, value, v)) return false;
      store(row.flag, records, row.flag_value);
      store(row.value, records, v);
      break;
    }
    case card_kind::setter:
      // A setter gets the line untouched and must make its own checks for missing values, range
      // and leftover text; none of those above are applied to it.
      return row.setter(records, row, rest);
  }
  return true;
}

card_file file_use_of(const card_row& row) {
  // The owner is tested first, so a file mark on a card that no process reads has no effect.
  if (row.owner == card_owner::nobody) return card_file::none;
  return row.file_use;
}
