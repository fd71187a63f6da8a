// The precipitation event parser and the conversion of records into rates.
#include "surface/precip_event.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "input/card_dates.h"
#include "input/raster_map.h"
#include "input/replace_values.h"
#include "input/run_carryover.h"
#include "input/text_reader.h"
#include "base/clock.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/run_record.h"
#include "surface/precip_distribution.h"
#include "surface/precip_steps.h"
#include "surface/radar.h"
#include "surface/rainfall_view.h"


namespace {

// Kind flags of a record word, matched on its first four letters.
enum record_kind { kind_radar, kind_gages, kind_rates, kind_accum, kind_count };
struct kind_row {
  const char* key;
  record_kind kind;
};
constexpr kind_row kind_table[] = {
    {"rada", kind_radar}, {"gage", kind_gages}, {"rate", kind_rates}, {"accu", kind_accum}};

constexpr std::size_t max_title_length = 254;

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads the event file from a stream, word by word or by the rest of a line,
// counting the line ends it passes in `line_ends` (kept by the caller from
// one event to the next). Words and lines keep at most
// max_precip_word_length + 1 characters; a longer one sets `too_long` and the
// rest of it is consumed.
class event_scanner {
 public:
  event_scanner(std::FILE* stream, int& line_ends) : f_(stream), line_ends_(line_ends) {}

  bool too_long = false;
  int word_line = 0;      // line of the word read last, as the file counts it
  int previous_line = 0;  // line of the word before it (0 before the first)

  // The line the scanner stands on.
  int line() const { return line_ends_ + 1; }

  // The next word; false at the end of the file.
  bool word(std::string& w) {
    w.clear();
    too_long = false;
    int c;
    do c = get();
    while (c != EOF && is_blank(c));
    previous_line = word_line;
    word_line = line();
    if (c == EOF) return false;
    while (c != EOF && !is_blank(c)) {
      keep(w, c);
      c = get();
    }
    if (c != EOF) unget(c);
    if (w.size() > max_precip_word_length) too_long = true;
    return true;
  }

  // The rest of the current line without its line end; false at the end of
  // the file with nothing left.
  bool rest_of_line(std::string& text) {
    text.clear();
    too_long = false;
    int c = get();
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
      keep(text, c);
      c = get();
    }
    if (!too_long && !text.empty() && text.back() == '\r') text.pop_back();
    if (text.size() > max_precip_word_length) too_long = true;
    return true;
  }

 private:
  std::FILE* f_;
  int& line_ends_;
  int get() {
    const int c = std::getc(f_);
    if (c == '\n') ++line_ends_;
    return c;
  }
  void unget(int c) {
    std::ungetc(c, f_);
    if (c == '\n') --line_ends_;
  }
  void keep(std::string& s, int c) {
    if (s.size() <= max_precip_word_length)
      s.push_back(static_cast<char>(c));
    else
      too_long = true;
  }
};

std::string lower(std::string_view w) {
  std::string out(w);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// True when the word's first four letters are the keyword key (lower case).
bool is_key(const std::string& w, const char* key) { return w.size() >= 4 && lower(w.substr(0, 4)) == key; }

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// Stores the own-message code and reports it: the run stops after the step.
void stop_with_own_message() {
  error_record.set(own_message_code);
  report_error(error_record);
}

// Prints the lines of a message on the console and in the summary file.
void say(const std::string& text) { print_message(summary_log, text); }

// A format error of the current event: names the file, the event and the fault.
int format_error(const file_handle& file, const precip_input& pin, const std::string& fault) {
  std::string text = "\nERROR:\nThere is a problem in the precipitation input file " + file.name + ".\n";
  text += format_text("EVENT %d titled:\n %s\n", pin.event_cards, trimmed(pin.event_title).c_str());
  text += fault;
  text += "Check the precipitation input file.  TORVA exiting\n";
  say(text);
  stop_with_own_message();
  return precip_no_event;
}

// A value refused: names the file, the line as the file counts it and the
// fault (the record or card, the field and the text found), then the event.
int line_error(const file_handle& file, const precip_input& pin, int line, const std::string& fault) {
  say(format_text("\nError in the precipitation input file %s, line %d: ", file.name.c_str(), line) + fault +
      format_text("EVENT %d titled:\n %s\n", pin.event_cards, trimmed(pin.event_title).c_str()) +
      "Check the precipitation input file.  TORVA exiting\n");
  stop_with_own_message();
  return precip_no_event;
}

// True when the word starts a record or an event: a value looked for on a
// following line that finds one of these was left out of its record.
bool starts_a_record(const std::string& w) {
  for (const kind_row& row : kind_table)
    if (is_key(w, row.key)) return true;
  return is_key(w, "even");
}

// Why the word read last is no value of `what`: too long, a word of the next
// record (the value was left out: the line of the word before it is named) or
// text that is no number of its kind.
int value_error(const event_scanner& in, const file_handle& file, const precip_input& pin, const std::string& what,
                const std::string& w, bool whole) {
  if (in.too_long)
    return line_error(file, pin, in.word_line,
                      what + ", beginning " + quoted_value(w.substr(0, 40)) + ", is longer than " +
                          std::to_string(max_precip_word_length) + " characters.\n");
  if (in.word_line != in.previous_line && in.previous_line > 0 && starts_a_record(w))
    return line_error(file, pin, in.previous_line,
                      what + " is missing: the next word, " + quoted_value(w) + " on line " +
                          std::to_string(in.word_line) + ", begins a record.\n");
  return line_error(file, pin, in.word_line, what + ", " + quoted_value(w) + ", " + number_fault(w, whole) + ".\n");
}

// A limit of the file format exceeded: names the file and the item.
int limit_error(const file_handle& file, const std::string& item) {
  say("\nError: precipitation input file " + file.name + ": " + item + "\n");
  stop_with_own_message();
  return precip_no_event;
}

bool date_before(const precip_stamp& a, const precip_stamp& b) {
  const int av[5] = {a.year, a.month, a.day, a.hour, a.minute};
  const int bv[5] = {b.year, b.month, b.day, b.hour, b.minute};
  return std::lexicographical_compare(av, av + 5, bv, bv + 5);
}

bool same_time(const precip_stamp& a, const precip_stamp& b) { return !date_before(a, b) && !date_before(b, a); }

void say_last_values(const int last[5]) {
  say(format_text("\n last year %d last month %d last day %d last hour %d last minute %d \n", last[0], last[1],
                    last[2], last[3], last[4]));
}

// The NRGAG and NRPDS cards of the event.
struct event_counts {
  int gauges = 0;
  int records = 0;
  bool files = false;
};

// Finds the EVENT card and reads the title. Returns precip_event_read when
// found, otherwise the parser's result.
// The file holds events and nothing else: the word that follows an event's
// last record (or begins the file) is the next EVENT card or the end of the
// file. A record there is one more than its event's NRPDS count gives; any
// other word would drop the event it stands in.
int find_event_card(event_scanner& in, file_handle& file, precip_input& pin) {
  std::string w;
  if (!in.word(w)) return precip_no_event;
  if (!is_key(w, "even")) {
    const std::string found = quoted_value(w.substr(0, 40));
    if (pin.event_cards > 0 && starts_a_record(w))
      say(format_text("\nError in the precipitation input file %s, line %d: %s begins a record after the %d records "
                      "that the NRPDS card of event %d gives.\n",
                      file.name.c_str(), in.word_line, found.c_str(), pin.event_records, pin.event_cards) +
          "Give NRPDS the number of the event's records.  TORVA exiting\n");
    else
      say(format_text("\nError in the precipitation input file %s, line %d: %s stands where %s must begin with "
                      "its EVENT card.\n",
                      file.name.c_str(), in.word_line, found.c_str(),
                      pin.event_cards == 0 ? "the file's first event" : "the next event") +
          "The file holds events only, each an EVENT card, its NRGAG and NRPDS cards, its COORD cards and its "
          "records.  TORVA exiting\n");
    stop_with_own_message();
    return precip_no_event;
  }
  ++pin.event_cards;
  std::string title;
  const bool line_left = in.rest_of_line(title);
  // A file whose lines end in a carriage return alone reads as one line.
  if (title.find('\r') != std::string::npos)
    return line_error(file, pin, in.word_line,
                      "the lines of the file end in a carriage return alone; save it with newline (or carriage "
                      "return and newline) line ends.\n");
  if (in.too_long || title.size() > max_title_length)
    return limit_error(file, format_text("the title of event %d is longer than %zu characters.", pin.event_cards,
                                           max_title_length));
  pin.event_title = line_left ? title + "\n" : title;
  return precip_event_read;
}

// Reads words until both NRGAG and NRPDS have been seen.
int read_counts(event_scanner& in, file_handle& file, precip_input& pin, event_counts& counts) {
  bool have_gauges = false, have_records = false;
  std::string w;
  while (!(have_gauges && have_records)) {
    if (!in.word(w)) return precip_file_cut_short;
    if (is_key(w, "nrga")) {
      if (!in.word(w)) return precip_file_cut_short;
      if (in.too_long)
        return limit_error(file, format_text("the NRGAG word of event %d is longer than %d characters.",
                                               pin.event_cards, max_precip_word_length));
      int n = 0;
      if (whole_of(w, n)) {
        counts.gauges = n;
        counts.files = false;
      } else if (lower(w).find("files") != std::string::npos) {
        counts.gauges = -1;
        counts.files = true;
      } else {
        return format_error(file, pin,
                            "NRGAG must be followed by the number of gauges or by FILES, not: " + w + "\n");
      }
      have_gauges = true;
    } else if (is_key(w, "nrpd")) {
      if (!in.word(w)) return precip_file_cut_short;
      int m = 0;
      if (in.too_long || !whole_of(w, m) || m < 1)
        return format_error(file, pin, "NRPDS must be followed by the number of records (1 or more), not: " +
                                           w.substr(0, max_precip_word_length) + "\n");
      counts.records = m;
      have_records = true;
    } else {
      // Its COORD cards and records follow both counts: a word between the
      // title and the counts is a card left out or misspelt.
      return line_error(file, pin, in.word_line,
                        quoted_value(w.substr(0, 40)) + " stands where the event's " +
                            (have_gauges ? "NRPDS" : have_records ? "NRGAG" : "NRGAG and NRPDS") +
                            " card must follow its EVENT card: an event gives the number of its gauges (NRGAG) and "
                            "of its records (NRPDS) before its COORD cards and records.\n");
    }
  }
  return precip_event_read;
}

// Checks the counts against the limits and the interpolation's needs.
int check_counts(file_handle& file, precip_input& pin, const event_counts& c) {
  if (c.records > max_precip_records - 1)
    return limit_error(file, format_text("event %d has %d records; at most %d are allowed.", pin.event_cards,
                                           c.records, max_precip_records - 1));
  if (c.files && c.records > max_radar_records)
    return limit_error(file, format_text("event %d has %d records with radar grid files; at most %d are allowed.",
                                           pin.event_cards, c.records, max_radar_records));
  if (!c.files && c.gauges <= 0)
    return format_error(file, pin,
                        format_text("The event has %d gauges: spreading gauge data over the cells needs at least "
                                      "one.\nGive NRGAG the number of gauges, each with its COORD card.\n",
                                      c.gauges));
  if (!c.files && static_cast<long long>(c.gauges) * c.records > max_gauge_values)
    return limit_error(file, format_text("event %d has %d gauges by %d records; at most %lld values are allowed.",
                                           pin.event_cards, c.gauges, c.records, max_gauge_values));
  // Every COORD card holds three words and every record six words and its
  // values (a file name with radar files); each word takes one character and
  // a separator at least. Counts of a large table that the rest of the file
  // cannot hold are refused before the table is given room; a small table is
  // read, so that a file cut short says where.
  const long long per_record = 6 + (c.files ? 1 : c.gauges);
  const long long words = 3LL * (c.files ? 0 : c.gauges) + per_record * c.records;
  const long long table = static_cast<long long>(c.files ? 1 : c.gauges) * c.records;
  const long long left = table > small_gauge_table ? characters_left(file.stream) : -1;
  if (left >= 0 && 2 * words - 1 > left)
    return limit_error(file, format_text("event %d gives %d gauges and %d records, more than the %lld characters "
                                           "left in the file can hold.",
                                           pin.event_cards, c.files ? 1 : c.gauges, c.records, left));
  return precip_event_read;
}

// Reads one COORD card per gauge.
int read_coordinates(event_scanner& in, file_handle& file, precip_input& pin, int gauges) {
  const std::size_t size = static_cast<std::size_t>(std::max(gauges, 1)) + 1;
  pin.gauge_x.assign(size, 0.0);
  pin.gauge_y.assign(size, 0.0);
  std::string w;
  for (int g = 1; g <= gauges; ++g) {
    if (!in.word(w)) return precip_file_cut_short;
    if (!is_key(w, "coor")) {
      say("\nCannot find gage coordinate card in rainfall input file for event entitled:\n" +
          format_text("       %s\n\n", pin.event_title.c_str()) + "Check rainfall input file format.\n");
      stop_with_own_message();
      return precip_no_event;
    }
    double* targets[2] = {&pin.gauge_x[static_cast<std::size_t>(g)], &pin.gauge_y[static_cast<std::size_t>(g)]};
    for (double* target : targets) {
      if (!in.word(w)) return precip_file_cut_short;
      // Coordinates are in the map units of the grid, bounded as map values are.
      const std::string what =
          format_text("the %s coordinate of the COORD card of gauge %d", target == targets[0] ? "x" : "y", g);
      if (in.too_long || !real_of(w, *target)) return value_error(in, file, pin, what, w, false);
      if (std::fabs(*target) > max_map_value)
        return line_error(file, pin, in.word_line,
                          what + format_text(", %s, lies beyond %g map units.\n", w.c_str(), max_map_value));
    }
    std::string rest;
    in.rest_of_line(rest);
  }
  return precip_event_read;
}

// The kind word and the date of record r. Returns precip_event_read, or the
// parser's result.
int read_record_head(event_scanner& in, file_handle& file, precip_input& pin, int r, std::array<int, kind_count>& kinds,
                     precip_stamp& date, int last[5], int& line) {
  std::string kind_word, w;
  if (!in.word(kind_word)) {
    say_last_values(last);
    return precip_file_cut_short;
  }
  line = in.word_line;
  // A number where a record's kind word belongs is a value more than the
  // record before holds (a word that names no kind keeps the event's kind).
  if (r > 1 && !in.too_long && reads_as_number(kind_word))
    return line_error(file, pin, in.word_line,
                      format_text("record %d holds more values than the event's %d gauge%s: ", r - 1,
                                    pin.gauge_count, pin.gauge_count == 1 ? "" : "s") +
                          quoted_value(kind_word) + " follows its last value where the next record begins.\n");
  constexpr const char* field_names[5] = {"year", "month", "day", "hour", "minute"};
  int fields[5] = {0, 0, 0, 0, 0};
  for (int k = 0; k < 5; ++k) {
    if (!in.word(w)) {
      say_last_values(last);
      return precip_file_cut_short;
    }
    if (in.too_long || !whole_of(w, fields[k]))
      return value_error(in, file, pin, format_text("the %s of record %d", field_names[k], r), w, true);
    last[k] = fields[k];
  }
  for (const kind_row& row : kind_table)
    if (is_key(kind_word, row.key)) kinds[row.kind] = 1;
  const int set = kinds[kind_radar] + kinds[kind_gages] + kinds[kind_rates] + kinds[kind_accum];
  if (set != 1) {
    std::string text = "\nERROR:\n\nThere is a problem in the precipitation input file.\n";
    if (set > 1)
      text += "More than one precipitation data card type has been specified.\n"
              "There may only be one of the following card types per event:\n\n"
              "     1) RADAR\n     2) GAGES\n     3) RATES\n\n";
    else
      text += "At least one precipitation data card type must be specified.\n"
              "There may only be one of the following card types per event:\n\n"
              "     1) RADAR\n     2) GAGES\n     3) RATES    4) ACCUM\n\n";
    say(text + "Check the precipitation input file.  TORVA exiting\n");
    stop_with_own_message();
    return precip_no_event;
  }
  if (fields[0] < 100 && fields[0] >= 0) fields[0] += 1900;
  // Hour 24 closes a day, as in the weather records.
  std::string fault = calendar_fault(fields[0], fields[1], fields[2]);
  if (fault.empty()) fault = clock_fault(fields[3], fields[4], 24);
  if (!fault.empty())
    return format_error(file, pin,
                        format_text("Record %d: its date %d %d %d %d %d lies outside the calendar: %s.\n", r,
                                      fields[0], fields[1], fields[2], fields[3], fields[4], fault.c_str()));
  date = precip_stamp{fields[0], fields[1], fields[2], fields[3], fields[4], 0};
  return precip_event_read;
}

// The radar grid file name of record r: the first token of the rest of the
// record line, or of the next line that holds one.
int read_radar_name(event_scanner& in, file_handle& file, precip_input& pin, int r, const int last[5]) {
  std::string line, name;
  bool first = true;
  for (;;) {
    if (!in.rest_of_line(line)) {
      if (!first) {
        say_last_values(last);
        return precip_file_cut_short;
      }
      line.clear();
    }
    if (in.too_long)
      return limit_error(file, format_text("the radar record %d of event %d is longer than %d characters.", r,
                                             pin.event_cards, max_precip_word_length));
    if (carryover().replace_active) replace_pairs_in_line(line);
    if (next_token(line, name)) break;
    first = false;
  }
  if (name.size() > static_cast<std::size_t>(max_radar_name_length))
    return limit_error(file, format_text("the radar grid file name of record %d of event %d is longer than %d "
                                           "characters.",
                                           r, pin.event_cards, max_radar_name_length));
  if (pin.radar_filenames.size() < static_cast<std::size_t>(max_radar_records))
    pin.radar_filenames.resize(static_cast<std::size_t>(max_radar_records));
  pin.radar_filenames[static_cast<std::size_t>(r - 1)] = name;
  return precip_event_read;
}

// The gauge values of record r, with the check of accumulated depths.
int read_gauge_values(event_scanner& in, file_handle& file, precip_input& pin, int r,
                      const std::array<int, kind_count>& kinds) {
  std::string w;
  for (int g = 1; g <= pin.gauge_count; ++g) {
    double v = 0.0;
    if (!in.word(w)) {
      say(format_text("\nError in the precipitation input file %s, line %d: the file ends inside record %d, "
                        "before the value of gauge %d.\n",
                        file.name.c_str(), in.word_line, r, g));
      return precip_file_cut_short;
    }
    if (in.too_long || !real_of(w, v))
      return value_error(in, file, pin, format_text("the value of gauge %d in record %d", g, r), w, false);
    if (v < 0.0 || v > max_gauge_value)
      return line_error(file, pin, in.word_line,
                        format_text("the value of gauge %d in record %d, %s, is no rain: a gauge value is a depth "
                                      "(mm) or a rate (mm/h) from 0 to %.0f.\n",
                                      g, r, w.c_str(), max_gauge_value));
    pin.gauge_values.at(g, r) = v;
    if (r == 1) continue;
    const double previous = pin.gauge_values.at(g, r - 1);
    if (kinds[kind_accum] && v < previous) {
      say(format_text("\nERROR:\nThere is a data error in the precipitation file %s.  This error occurred in the\n",
                      file.name.c_str()) +
          format_text("EVENT titled:\n %s\n", pin.event_title.c_str()) +
          format_text("On line no. %d (record %d), the accumulated precip. for gage number %d is: %8.5f mm\n",
                        in.word_line, r, g, v) +
          format_text("Which is less than the accumulated precip. on the previous line: %8.5f mm\n", previous) +
          "This error in your precipitation input file must be corrected before TORVA\n"
          "can continue.  Accumulated precip is CUMULATIVE.  The values should increase\n"
          "monotonically.  Program exiting on error.\n\n");
      stop_with_own_message();
      return precip_no_event;
    }
  }
  return precip_event_read;
}

}  // namespace

namespace {

// How far the reading of an event came, for a file that ends inside it.
struct event_progress {
  int event_line = 0;    // line of its EVENT card
  int records = -1;      // its NRPDS count, once read
  int records_read = 0;  // records read whole
};

std::string cut_short_text(const file_handle& file, const precip_input& pin, const event_progress& at,
                           int last_line) {
  std::string text = format_text("  (File: %s, line %d: the file ends inside event %d, whose EVENT card stands on "
                                 "line %d",
                                 file.name.c_str(), last_line, pin.event_cards, at.event_line);
  if (at.records < 0)
    text += ", before it gives both its NRGAG and NRPDS cards";
  else
    text += format_text(", after %d of the %d records its NRPDS card gives", at.records_read, at.records);
  return text + ".)\n";
}

int parse_event(event_scanner& in, file_handle& file, precip_input& pin, precip_date_table& dates, int& record_count,
                event_progress& at);

}  // namespace

int parse_precip_event(file_handle& file, precip_input& pin, precip_date_table& dates, int& record_count) {
  pin.gages = pin.rates = pin.accum = 0;
  pin.radar_kind = radar_none;
  pin.cut_short_at.clear();
  if (!file.is_open()) return precip_no_event;
  event_scanner in(file.stream, pin.line_ends_read);
  event_progress at;
  const int result = parse_event(in, file, pin, dates, record_count, at);
  if (result == precip_file_cut_short)
    pin.cut_short_at = cut_short_text(file, pin, at, in.previous_line > 0 ? in.previous_line : in.word_line);
  return result;
}

namespace {

int parse_event(event_scanner& in, file_handle& file, precip_input& pin, precip_date_table& dates, int& record_count,
                event_progress& at) {
  int result = find_event_card(in, file, pin);
  if (result != precip_event_read) return result;
  at.event_line = in.word_line;
  event_counts counts;
  result = read_counts(in, file, pin, counts);
  if (result != precip_event_read) return result;
  at.records = counts.records;
  pin.event_records = counts.records;
  result = check_counts(file, pin, counts);
  if (result != precip_event_read) return result;

  const int m = counts.records;
  record_count = m;
  dates.assign(static_cast<std::size_t>(m) + 1, precip_stamp{});
  pin.gauge_count = counts.files ? 1 : counts.gauges;
  // A fresh table of exactly this event's size.
  pin.gauge_values.release();
  pin.gauge_values.columns = 0;
  if (!pin.gauge_values.resize(pin.gauge_count, m, 0.0))
    return limit_error(file, format_text("no memory for the %d x %d gauge values of event %d.", pin.gauge_count, m,
                                           pin.event_cards));

  result = read_coordinates(in, file, pin, counts.files ? 0 : counts.gauges);
  if (result != precip_event_read) return result;

  std::array<int, kind_count> kinds{};
  int last[5] = {0, 0, 0, 0, 0};
  for (int r = 1; r <= m; ++r) {
    precip_stamp& date = dates[static_cast<std::size_t>(r)];
    int line = 0;
    result = read_record_head(in, file, pin, r, kinds, date, last, line);
    if (result != precip_event_read) return result;
    if (counts.files && !kinds[kind_radar])
      return format_error(file, pin,
                          format_text("NRGAG FILES names radar grid files, which need RADAR records; record %d is "
                                        "of another kind.\n",
                                        r));
    if (r > 1 && same_time(date, dates[static_cast<std::size_t>(r - 1)]))
      return line_error(file, pin, line,
                        format_text("record %d gives the time %d/%d/%d %d:%2.2d of the record before it; each "
                                    "record's time comes after the previous record's.\n",
                                    r, date.year, date.month, date.day, date.hour, date.minute));
    if (r > 1 && date_before(date, dates[static_cast<std::size_t>(r - 1)])) {
      const precip_stamp& p = dates[static_cast<std::size_t>(r - 1)];
      say(format_text("\nERROR:\nThere is a data error in the precipitation file %s.  This error occurred in the\n",
                      file.name.c_str()) +
          format_text("EVENT titled:\n %s\n", pin.event_title.c_str()) +
          format_text("On line no. %d (record %d), the given time of the recorded data is:    %d/%d/%d %d:%2.2d\n",
                        line, r, date.year, date.month, date.day, date.hour, date.minute) +
          format_text("Which is earlier than the date/time on the previous line:  %d/%d/%d %d:%2.2d\n", p.year,
                        p.month, p.day, p.hour, p.minute) +
          "This error in your precipitation input file must be corrected before TORVA\n"
          "can continue.  Program exiting on error.\n\n");
      stop_with_own_message();
      return precip_no_event;
    }
    result = counts.files ? read_radar_name(in, file, pin, r, last)
                          : read_gauge_values(in, file, pin, r, kinds);
    if (result != precip_event_read) return result;
    at.records_read = r;
  }

  pin.gages = kinds[kind_gages];
  pin.rates = kinds[kind_rates];
  pin.accum = kinds[kind_accum];
  if (kinds[kind_radar]) pin.radar_kind = counts.files ? radar_files : radar_at_gauges;
  return precip_event_read;
}

}  // namespace

double interval_hours(const precip_stamp& from, const precip_stamp& to) {
  // Whole days from the day numbers (exact at noon), then hours and minutes,
  // so that the length carries no rounding of the Julian dates.
  const double days = std::round(julian_date(to.year, to.month, to.day, 12, 0, 0.0) -
                                 julian_date(from.year, from.month, from.day, 12, 0, 0.0));
  return days * 24.0 + (to.hour - from.hour) + (to.minute - from.minute) / 60.0;
}

rate_conversion convert_records_to_rates(precip_input& pin, const precip_date_table& dates, int m) {
  rate_conversion out;
  if (pin.radar_kind == radar_files || m < 1 || m >= static_cast<int>(dates.size())) return out;
  std::vector<double> hours(static_cast<std::size_t>(m), 0.0);
  for (int i = 1; i < m; ++i) {
    hours[static_cast<std::size_t>(i)] =
        interval_hours(dates[static_cast<std::size_t>(i)], dates[static_cast<std::size_t>(i + 1)]);
    if (hours[static_cast<std::size_t>(i)] * 3600.0 > seconds_per_day) ++out.long_intervals;
  }
  safe_array_2d<double>& v = pin.gauge_values;
  for (int g = 1; g <= pin.gauge_count; ++g) {
    // Ascending i reads columns i and i + 1 before column i is overwritten.
    for (int i = 1; i < m; ++i) {
      const double dh = hours[static_cast<std::size_t>(i)];
      double rate = 0.0;
      if (pin.rates) {
        rate = v.at(g, i);
      } else if (pin.radar_kind == radar_at_gauges) {
        rate = v.at(g, i + 1);
      } else {
        const double depth = pin.gages ? v.at(g, i + 1) : v.at(g, i + 1) - v.at(g, i);
        if (dh > 0.0) {
          rate = depth / dh;
        } else if (depth != 0.0) {
          out.bad_record = i;
          out.bad_gauge = g;
          return out;
        }
      }
      v.at(g, i) = rate;
    }
    v.at(g, m) = 0.0;
  }
  return out;
}

namespace {

// The mismatch lines of the date check, by the first field that differs
// (year, month, day, hour). The year line takes R's and the other date's
// year; the other rows take R's fields from that one up to the year, then
// the other date's.
struct date_mismatch_row {
  const char* line1;
  const char* line2;  // empty for the year row
  const char* tail;
};
constexpr date_mismatch_row before_start[4] = {
    {"\nRaingage Data starts in %d, hydromet data doesn't start until %d.\n", "",
     "Program terminating.  Check your dates.\n"},
    {"\nRaingage Data starts in month %d of %d while hmet data starts in\n", "month %d of %d\n",
     "Program terminating.  Check your dates.\n"},
    {"\nRaingage data starts on day %d of month %d in year %d\n",
     "while the hmet data begins on day %d of month %d in year %d\n", "Program terminating.  Check your dates.\n"},
    {"\nRaingage data starts on hour %d day %d month %d in year %d\n",
     "while the hmet data begins on hour %d day %d of month %d in year %d\n",
     "Program terminating.  Check your times and dates.\n"},
};
constexpr date_mismatch_row after_end[4] = {
    {"\nRaingage Data starts in %d, hydromet data ends in %d.\n", "", "Program terminating.  Check your dates.\n"},
    {"\nRaingage Data starts in month %d of %d while hmet data ends in\n", "month %d of %d\n",
     "Program terminating.  Check your dates.\n"},
    {"\nRaingage data starts on day %d of month %d in year %d\n",
     "while the hmet data ends on day %d of month %d in year %d\n", "Program terminating.  Check your dates.\n"},
    {"\nRaingage data starts on hour %d day %d month %d in year %d\n",
     "while the hmet data ends on hour %d day %d of month %d in year %d\n",
     "Program terminating.  Check your times and dates.\n"},
};

// Formats a line of up to four integers; unused arguments are ignored.
std::string four_ints(const char* format, const int v[4]) {
  char buffer[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(buffer, sizeof buffer, format, v[0], v[1], v[2], v[3]);
#pragma GCC diagnostic pop
  return buffer;
}

void say_mismatch(const date_mismatch_row& row, int field, const int r[4], const int other[4]) {
  std::string text;
  if (field == 0) {
    const int both[4] = {r[0], other[0], 0, 0};
    text = four_ints(row.line1, both);
  } else {
    int rv[4] = {0, 0, 0, 0}, ov[4] = {0, 0, 0, 0};
    for (int k = field, j = 0; k >= 0; --k, ++j) {
      rv[j] = r[k];
      ov[j] = other[k];
    }
    text = four_ints(row.line1, rv) + four_ints(row.line2, ov);
  }
  std::printf("%s%s", text.c_str(), row.tail);
}

// The first field in which a and b differ, or -1.
int first_difference(const int a[4], const int b[4]) {
  for (int k = 0; k < 4; ++k)
    if (a[k] != b[k]) return k;
  return -1;
}

}  // namespace

bool check_gauge_dates(const gauge_check_date& s, const gauge_check_date& e, const gauge_check_date& r) {
  const int rv[4] = {r.year, r.month, r.day, r.hour};
  const int sv[4] = {s.year, s.month, s.day, s.hour};
  const int ev[4] = {e.year, e.month, e.day, e.hour};
  int k = first_difference(rv, sv);
  if (k >= 0 && rv[k] < sv[k]) {
    say_mismatch(before_start[k], k, rv, sv);
    return false;
  }
  k = first_difference(rv, ev);
  if (k >= 0 && rv[k] > ev[k]) {
    say_mismatch(after_end[k], k, rv, ev);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The time-loop step that loads the next event.

namespace {

// Announces the read on the console and in the summary file.
void announce_event_read(const rainfall_view& v) {
  const project_cards& p = v.project;
  const char* name = v.precip.precip_file.c_str();
  std::FILE* summary = v.files.summary_file.stream;
  if (p.rux_event_num_on) {
    if (!v.control.super_quiet)
      output_printf("Searching through precip input file for RUX event %d\n", p.rux_event_num);
    v.event_number = p.rux_event_num;
    return;
  }
  if (v.control.long_term) {
    output_printf("reading precip. data for event %3d from file: %s\n", v.event.event_number + 1, name);
    if (summary)
      std::fprintf(summary, "---reading precip. data for event %3d from file: %s\n", v.event.event_number + 1, name);
  } else {
    if (!v.control.super_quiet) output_printf("reading precip data from file: %s\n", name);
    if (summary) std::fprintf(summary, "reading precip data from file: %s\n", name);
  }
  if (summary) {
    std::fprintf(summary, "\n\n");
    std::fflush(summary);
  }
}

// The file held no further event (or a reported format error ended the read).
void no_further_event(const rainfall_view& v) {
  precip_input& pin = v.rainfall.precip_in;
  v.event_state = 2;
  pin.first_record_date[0] = 1000;
  if (pin.events_read == 0)
    std::printf("\n**********************************\n"
                "Data was not correctly read from the rainfall input file.\n"
                "Verify the file format.\n"
                "***********************************\n");
  if (v.control.long_term && !v.control.quiet) {
    std::printf("Precip data for event %d was not found in file: %s\n", v.event.event_number + 1,
                v.precip.precip_file.c_str());
    std::printf("TORVA assumes this means all events have been simulated.\n");
    std::printf("Program terminating normally.\n");
  }
}

// The event just read against the weather data of a long-term run. An event
// that began before the run (the one a hot-started run goes on with) needs
// weather from the run's start on.
bool event_within_weather(const rainfall_view& v) {
  std::array<int, 5> r = v.rainfall.precip_in.first_record_date;
  const calendar_fields& now = v.clock.current_date;
  if (v.rainfall.first_record_time < v.clock.base_time - v.clock.time_tolerance)
    r = {now.year, now.month, now.day, now.hour, now.minute};
  const gauge_check_date s{v.weather.hmet_first_date.year, v.weather.hmet_first_date.month,
                           v.weather.hmet_first_date.day, v.weather.hmet_first_date.hour};
  const gauge_check_date e{v.weather.hmet_last_date.year, v.weather.hmet_last_date.month, v.weather.hmet_last_date.day,
                           v.weather.hmet_last_date.hour};
  return check_gauge_dates(s, e, gauge_check_date{r[0], r[1], r[2], r[3]});
}

// Turns the event's values into interval rates; false after a reported error.
bool convert_event(const rainfall_view& v) {
  precip_input& pin = v.rainfall.precip_in;
  const rate_conversion c = convert_records_to_rates(pin, v.rainfall.precip_dates, v.event.record_count);
  if (c.bad_record > 0) {
    say(format_text("\nERROR:\nThere is a data error in the precipitation file %s.\n", v.precip.precip_file.c_str()) +
        format_text("EVENT titled:\n %s\n", trimmed(pin.event_title).c_str()) +
        format_text("Records %d and %d have the same time, yet gauge %d gives rain between them.\n", c.bad_record,
                      c.bad_record + 1, c.bad_gauge) +
        "Program exiting on error.\n\n");
    stop_with_own_message();
    return false;
  }
  if (c.long_intervals > 0)
    for (int g = 1; g <= pin.gauge_count; ++g) std::printf("WARNING: you have a long delta t in your precip file\n");
  return true;
}

}  // namespace

bool precip_event_due(const rainfall_view& v) {
  if (v.event.event_state != 0) return false;
  // After the last event the clocks stay; the end tests end the run.
  if (v.event.event_number < 0 || v.event.event_number >= v.event.num_events || v.event.event_number >= max_events)
    return false;
  // A RUX event run simulates the one event it asked for.
  if (v.project.rux_event_num_on != 0) return v.rainfall.precip_in.events_read <= 0;
  return time_due(v.clock.current_time, v.event.event_start_times[static_cast<std::size_t>(v.event.event_number)],
                  v.clock.time_tolerance);
}

bool event_left_open(const rainfall_view& v) {
  return v.control.long_term && !v.clock.start_date_given && v.event.events_ended < v.event.event_number;
}

void load_precip_event(const rainfall_view& v) {
  precip_input& pin = v.rainfall.precip_in;
  const bool rux_event = v.project.rux_event_num_on != 0;
  v.rain_falling = 1;
  v.event_in_progress = 1;
  if (!v.rainfall.precip_from_file) return;

  announce_event_read(v);
  int blocks = 1;
  if (rux_event)
    blocks = v.project.rux_event_num;
  else if (v.clock.start_date_given && pin.events_read == 0)
    blocks = v.event.event_number + 1;
  int result = precip_no_event;
  for (int k = 0; k < blocks; ++k) {
    result = parse_precip_event(v.precip_file_file, pin, v.rainfall.precip_dates, v.record_count);
    if (result != precip_event_read) break;
  }

  if (result == precip_file_cut_short) {
    say("Unexpected end of file in rain gauge data file.\nCheck the format of the data file.\nProgram terminated.\n" +
        pin.cut_short_at);
    stop_with_own_message();
    return;
  }
  if (result != precip_event_read) {
    no_further_event(v);
    return;
  }

  const precip_stamp& first = v.rainfall.precip_dates[1];
  pin.first_record_date = {first.year, first.month, first.day, first.hour, first.minute};
  pin.event_read_time = v.clock.current_time;
  v.rainfall.first_record_time = v.next_record_time =
      julian_date(first.year, first.month, first.day, first.hour, first.minute, 0.0);
  ++v.event_number;
  ++pin.events_read;
  v.event_state = 1;
  v.record_index = 1;
  pin.nearest.clear();  // every event brings its own gauges
  if (pin.radar_kind == radar_files) read_radar_grid(pin, rain_grid(v.grid, v.clock.gridsize), 1);
  if (rux_event) v.event_number = v.project.rux_event_num;

  if (v.control.long_term && !event_within_weather(v)) {
    say(format_text("Error: TORVA failed on date check for precip event %d\n", v.event.event_number));
    stop_with_own_message();
    return;
  }
  convert_event(v);
}
