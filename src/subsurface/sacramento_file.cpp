/*
 * Turns a Sacramento parameter file into a sac_data record ready for the hourly accounting.
 * load_sacramento_file opens and closes the file around read_sacramento_input, which checks the
 * header, matches each line to a numeric card code and stores its value through field_of. The same
 * code indexes the card names and the tallies of readings and line numbers, so later checks can
 * name a card and its line. Those checks run in order: completeness, duplicates, capacities, shape
 * parameters, then range limits and conversions. A refusal leaves values already stored in the
 * record, so callers must stop on false.
 */
#include "subsurface/sacramento_file.h"

#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "input/mapping_table_file.h"
#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/file_handle.h"

namespace {

// Codes 1 to 16 and code 19, the ones is_parameter accepts: 16 + 1 = 17.
constexpr int parameter_count = 17;
// One past the last index of card_names, so this code must be turned away before it is used as an
// index.
constexpr int other_card = 20;

// Card names by code (codes 1-19; 17 and 18 are not parameters).
constexpr std::array<const char*, 20> card_names = {
    "torva_sacramento", "uztwm", "uzfwm", "uzk",   "zperc", "rexp",       "lztwm", "lzfsm", "lzfpm", "lzsk",
    "lzpk",             "pfree", "uztwc", "uzfwc", "lztwc", "lzfsc", "lzfpc", "num_basins", "basin", "saved"};

bool is_parameter(int code) { return (code >= 1 && code <= 16) || code == 19; }

// Gives null for the codes is_parameter rejects. Callers dereference the result untested, so they
// may pass parameter codes only.
double* field_of(sac_data& s, int code) {
  switch (code) {
    case 1: return &s.uztwm;
    case 2: return &s.uzfwm;
    case 3: return &s.uzk;
    case 4: return &s.zperc;
    case 5: return &s.rexp;
    case 6: return &s.lztwm;
    case 7: return &s.lzfsm;
    case 8: return &s.lzfpm;
    case 9: return &s.lzsk;
    case 10: return &s.lzpk;
    case 11: return &s.pfree;
    case 12: return &s.uztwc;
    case 13: return &s.uzfwc;
    case 14: return &s.lztwc;
    case 15: return &s.lzfsc;
    case 16: return &s.lzfpc;
    case 19: return &s.saved;
    default: return nullptr;
  }
}

// Error lines go to the error stream and the summary file.
void error_lines(const std::string& text) { print_error_lines(summary_log, text); }

bool refuse_on_error_stream(const std::string& text) { return refuse_with_message(text, {}, console_stream::error); }

// Both arrays are indexed by card code and start at 0; a count of 0 means the card was not read.
struct card_seen {
  std::array<int, 20> count{};
  std::array<int, 20> line{};  // line of the last reading
};

// Values of the cards `codes` above 1 become `high`, then those below 0
// become `low`, each change said with the value before and after and where
// the file gives it, in card order. The one parameter set is every cell's.
void keep_in_range(sac_data& s, const card_seen& seen, const char* file, std::initializer_list<int> codes, double high,
                   double low) {
  // Values above 1 are all handled before those below 0, so uzfwc 1.3 is warned about before uztwc
  // -0.2 although uztwc has the lower code. The replacements passed in below lie within 0 to 1, so
  // the second pass leaves alone what the first one changed.
  for (int pass = 0; pass < 2; ++pass)
    for (int code : codes) {
      double& v = *field_of(s, code);
      if (pass == 0 ? v > 1.0 : v < 0.0) {
        const double before = v;
        v = pass == 0 ? high : low;
        error_lines(format_text("WARNING: %s %g of the Sacramento parameter file is %s; it is taken as %g for every "
                                "cell.\n  (File: %s, line %d)\n",
                                card_names[static_cast<std::size_t>(code)], before, pass == 0 ? "above 1" : "below 0",
                                v, file, seen.line[static_cast<std::size_t>(code)]));
      }
    }
}

}  // namespace

int sacramento_card_code(std::string_view line) {
  // Works on a copy, so the caller's line still starts with the card name afterwards.
  std::string text(line), token;
  if (!next_token(text, token)) return other_card;
  for (char& c : token) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The names all differ and are compared whole, so the search order does not affect which code is
  // found.
  static constexpr int order[20] = {0, 17, 18, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19};
  for (int code : order)
    if (token == card_names[static_cast<std::size_t>(code)]) return code;
  return other_card;
}

bool read_sacramento_input(file_handle& file, int& num_basins, sac_data& sac) {
  const char* const name = file.name.c_str();
  std::string line, token;
  // Only the first 16 characters are compared, and in capitals, so a longer first word with this
  // beginning passes; card names further down may be in either case.
  if (!read_line(line, file) || !next_token(line, token) || token.compare(0, 16, "TORVA_SACRAMENTO") != 0)
    return refuse_on_error_stream(format_text("The specified Sacramento model input parameter file does not\n"
                                 "have the proper header: TORVA_SACRAMENTO \n"
                                 "  (File: %s, line 1)\n"
                                 "Program terminated in read_sacramento.c\n",
                                 name));
  card_seen seen;
  int parameters = 0, line_no = 1;
  // Repeated cards count towards the 17 as well. Lines after the 17th reading are not looked at,
  // so a num_basins card there leaves the caller's value unchanged.
  while (parameters < parameter_count && read_line(line, file)) {
    ++line_no;
    const int code = sacramento_card_code(line);
    if (code == 0 || code == 18 || code == other_card) continue;  // basin numbers are not used
    // Takes the card name off the line, so that the number is next.
    next_token(line, token);
    double value = 0.0;
    std::string text;
    // A result of 0 means the card has no value, a negative one that its text is not a number;
    // value is used only past both tests.
    const int got = next_real(line, value, text);
    if (got == 0)
      return refuse_on_error_stream(format_text("Error: card %s of the Sacramento parameter file lacks its number.\n"
                                                "  (File: %s, line %d)\n"
                                                "Program terminated in read_sacramento_input.\n",
                                                card_names[static_cast<std::size_t>(code)], name, line_no));
    if (got < 0)
      return refuse_on_error_stream(format_text("Error: card %s of the Sacramento parameter file needs a number, not "
                                   "%s.\n"
                                   "  (File: %s, line %d)\n"
                                   "Program terminated in read_sacramento_input.\n",
                                   card_names[static_cast<std::size_t>(code)], quoted_value(text).c_str(), name,
                                   line_no));
    // One number to a card: "1,5" or "0 .01" is two values, not the first of them.
    if (!nothing_after(line, false))
      return refuse_on_error_stream(format_text("Error: card %s of the Sacramento parameter file holds more than its "
                                                "number: %s follows it.\n"
                                                "  (File: %s, line %d)\n"
                                                "Program terminated in read_sacramento_input.\n",
                                                card_names[static_cast<std::size_t>(code)],
                                                quoted_value(value_text(line)).c_str(), name, line_no));
    if (code == 17) {
      // Read but not used further: a count of basins, from 1 up.
      if (value != std::floor(value) || value < 1.0 || value > INT_MAX)
        return refuse_on_error_stream(format_text("Error: card num_basins of the Sacramento parameter file gives %s; "
                                     "the number of basins is a whole number from 1.\n"
                                     "  (File: %s, line %d)\n"
                                     "Program terminated in read_sacramento_input.\n",
                                     text.c_str(), name, line_no));
      // The tests above make this cast exact: 3 passes, while 2.5, 0 and anything beyond INT_MAX,
      // which an int could not hold, are refused.
      num_basins = static_cast<int>(value);
    } else if (is_parameter(code)) {
      *field_of(sac, code) = value;
      ++seen.count[static_cast<std::size_t>(code)];
      seen.line[static_cast<std::size_t>(code)] = line_no;
      ++parameters;
    }
  }
  if (parameters < parameter_count) {
    std::string missing;
    // With repeats the list is longer than the shortfall: 16 readings that include uztwm twice
    // leave two names here.
    for (int code = 1; code < 20; ++code)
      if (is_parameter(code) && seen.count[static_cast<std::size_t>(code)] == 0)
        missing += std::string(" ") + card_names[static_cast<std::size_t>(code)];
    const std::string text = format_text(
        "Premature end-of-file in the Sacramento parameter input file.\n"
        "The channel input file does not contain all the required parameters.\n"
        "The file should contain 21 parameters.  Only %d parameters read.\n"
        "  (File: %s; missing:%s)\n"
        "Program terminated in read_sacramento_input.\n",
        parameters, name, missing.c_str());
    print_message(summary_log, text);
    error_record.set(own_message_code);
    report_error(error_record);
    return false;
  }
  // Exactly 17 readings were made by now, so a missing card implies a repeated one. Passing this
  // loop therefore proves that each parameter was read once.
  for (int code = 1; code < 20; ++code)
    if (seen.count[static_cast<std::size_t>(code)] > 1)
      return refuse_on_error_stream(format_text("Duplicate cards read in Sacramento parameter file.\n"
                                   "There should be only 21 different cards in the file\n"
                                   "with no duplicates.\n"
                                   "  (File: %s; card %s read again on line %d)\n"
                                   "Program terminated in read_sacramento.c\n",
                                   name, card_names[static_cast<std::size_t>(code)],
                                   seen.line[static_cast<std::size_t>(code)]));
  // The accounting divides by every capacity.
  for (int code : {1, 2, 6, 7, 8}) {
    const double v = *field_of(sac, code);
    // The negated comparison refuses not-a-number as well as 0 and negative values.
    if (!(v > 0.0))
      return refuse_on_error_stream(format_text("Error: the capacity %s of the Sacramento parameter file must be above 0, "
                                   "not %g.\n  (File: %s, line %d)\n"
                                   "Program terminated in read_sacramento_input.\n",
                                   card_names[static_cast<std::size_t>(code)], v, name,
                                   seen.line[static_cast<std::size_t>(code)]));
  }
  // The percolation multiplier and exponent shape a power curve, and pfree is
  // a fraction: out of range they make water or take it.
  struct bounds {
    int code;
    double low, high;
  };
  // 1e300 serves as no practical upper limit for zperc and rexp; the size of b.high also picks the
  // wording of the message.
  for (const bounds& b : {bounds{4, 0.0, 1e300}, bounds{5, 0.0, 1e300}, bounds{11, 0.0, 1.0}}) {
    const double v = *field_of(sac, b.code);
    if (v < b.low || v > b.high)
      return refuse_on_error_stream(format_text("Error: %s %g of the Sacramento parameter file is %s.\n"
                                   "  (File: %s, line %d)\n"
                                   "Program terminated in read_sacramento_input.\n",
                                   card_names[static_cast<std::size_t>(b.code)], v,
                                   b.high > 1.0 ? "below 0" : "not within 0 to 1", name,
                                   seen.line[static_cast<std::size_t>(b.code)]));
  }
  // Contents are still fractions of capacity here, so the limits must come before the
  // multiplications below. With uztwm 50, a uztwc of 1.2 becomes 0.99 and then 49.5 mm; exactly 0
  // or 1 is kept.
  keep_in_range(sac, seen, name, {12, 13, 14, 15, 16}, 0.99, 0.01);  // the contents
  sac.uztwc *= sac.uztwm;
  sac.uzfwc *= sac.uzfwm;
  sac.lztwc *= sac.lztwm;
  sac.lzfsc *= sac.lzfsm;
  sac.lzfpc *= sac.lzfpm;
  // The accounting raises 1 minus each coefficient to a fractional power; a coefficient above 1
  // would make that base negative and the result not a number.
  keep_in_range(sac, seen, name, {3, 9, 10}, 0.5, 0.05);  // uzk, lzsk, lzpk
  // This comparison needs lzfpc as a depth, hence its place after the conversion. With lzfpm 40
  // and lzfpc 0.5 the store holds 20 mm, so a saved of 25 is cut to 20. As lzfpc is at most lzfpm,
  // the divisor in refill_lower_tension, the capacities less saved, stays above 0.
  if (sac.saved > sac.lzfpc) {
    error_lines(format_text("WARNING: saved %g of the Sacramento parameter file is above the lower zone's free primary "
                            "water %g; it is taken as %g for every cell.\n  (File: %s, line %d)\n",
                            sac.saved, sac.lzfpc, sac.lzfpc, name, seen.line[19]));
    sac.saved = sac.lzfpc;
  }
  // Hourly drainage of both lower free stores when full: lzsk 0.1 x 20 mm + lzpk 0.05 x 40 mm = 4
  // mm. Percolation in sacramento_account is scaled by it, so it must use the limited
  // coefficients.
  sac.lz_coef = sac.lzsk * sac.lzfsm + sac.lzpk * sac.lzfpm;
  return true;
}

bool load_sacramento_file(const std::string& name, int& num_basins, sac_data& sac) {
  file_handle file;
  if (!open_file_handle(file, name, "r"))
    return refuse_on_error_stream(format_text("Cannot open Sacramento input parameter file: %s\n", name.c_str()));
  // The result is held back so that the file is closed after a refusal too.
  const bool ok = read_sacramento_input(file, num_basins, sac);
  close_file_handle(file);
  // sacramento_account only adds to this sum, so it has to be cleared before the first step.
  sac.balance_error = 0.0;
  return ok;
}
