// NCDC Surface Airways weather files: one line per element and day with up
// to 24 hourly values in fixed columns. A record read hands out one hour
// slot; slot 0 assembles the next day from its lines.
#include <cstdio>
#include <string>

#include "input/mapping_table_file.h"
#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "weather/hmet_formats.h"

namespace {

// The count pass refuses a file holding a line of more than this many characters; the record reads
// do not test the length again.
constexpr std::size_t longest_line = 790;
constexpr int slots_per_day = 24;

// Date of one element line. Equality over all three fields tells assemble_day where a day ends and
// the count pass when to add another 24 hours.
struct ncdc_date {
  int year = 0, month = 0, day = 0;
  bool operator==(const ncdc_date&) const = default;
};

// Element of columns 12-15 by its first two letters; -1 for another code.
int element_of(const std::string& line) {
  // The index found here selects the row of the day tables and of the line counts, which other
  // code addresses as ncdc_dr, ncdc_tm and so on, so the order must match those constants.
  static constexpr const char* codes[ncdc_elements] = {"DR", "GR", "PR", "RH", "TM", "TS", "WI"};
  // The compare below starts at offset 11 and would throw on a line shorter than that; 13
  // characters guarantee both letters.
  if (line.size() < 13) return -1;
  for (int e = 0; e < ncdc_elements; ++e)
    if (line.compare(11, 2, codes[e]) == 0) return e;
  return -1;
}

// Columns 24-25 are passed over. The day is checked against 31 whatever the month, and on false
// the fields already read stay in d.
bool read_date(const std::string& line, ncdc_date& d) {
  return column_int(line, 18, 21, d.year) && column_int(line, 22, 23, d.month) && column_int(line, 26, 27, d.day) &&
         d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31;
}

// The next line that is not blank, up to the data lines the count pass found.
bool next_line(file_handle& file, ncdc_reader& n, std::string& line) {
  // The count pass may stop before the end of the file, so this bound, not the end of the file,
  // normally ends the data. Blank lines stay out of lines_read because the count pass leaves them
  // out of data_lines too.
  if (n.lines_read >= n.data_lines) return false;
  do {
    if (!read_line_raw(line, file)) return false;
  } while (blank_line(line));
  ++n.lines_read;
  return true;
}

// Puts the values of one line into the day tables by value slot.
void store_line(const std::string& line, ncdc_reader& n) {
  const int e = element_of(line);
  // A line of an unknown element still counts as a data line and still marks its day, but its
  // values are dropped.
  if (e < 0) return;
  if (e == ncdc_dr) n.has_dr = true;
  if (e == ncdc_gr) n.has_gr = true;
  int count = 0;
  if (!column_int(line, 28, 30, count)) return;
  for (int k = 1; k <= count && k <= ncdc_slots; ++k) {
    // Each value takes 12 columns from column 31 on, with the number in the 6th to 10th of them: k
    // = 1 reads columns 36-40, k = 2 reads 48-52. The slot comes from the position k, not from any
    // hour text in the line.
    const int first = 31 + 12 * (k - 1) + 5;
    int v = 0;
    // A field that does not read leaves the slot at ncdc_missing, set by assemble_day, so hand_out
    // can repair it.
    if (column_int(line, first, first + 4, v)) n.day[static_cast<std::size_t>(e)][static_cast<std::size_t>(k - 1)] = v;
  }
}

// Gathers the lines of the next day; false when no line is left.
bool assemble_day(file_handle& file, ncdc_reader& n) {
  std::string line;
  if (!n.has_held) {
    if (!next_line(file, n, line)) return false;
    n.held = line;
  }
  // Cleared before the loop: if the lines run out during this day, nothing is held and the next
  // call returns false instead of repeating the last day.
  n.has_held = false;
  // Without this reset, a slot the new day does not fill would keep the previous day's value and
  // pass as valid.
  for (auto& table : n.day) table.fill(ncdc_missing);
  n.has_dr = n.has_gr = false;
  ncdc_date day;
  read_date(n.held, day);
  n.year = day.year;
  n.month = day.month;
  n.day_of_month = day.day;
  store_line(n.held, n);
  while (next_line(file, n, line)) {
    ncdc_date d;
    read_date(line, d);
    if (!(d == day)) {
      n.held = line;
      n.has_held = true;
      break;
    }
    store_line(line, n);
  }
  return true;
}

// A value of a store: a missing one takes the stored value.
int repaired(int v, int& store, hmet_weather& w) { return repair_or_store(v == ncdc_missing, v, store, w); }

// Radiation, temperature and humidity are repaired from the same slot of an earlier day, since
// they follow the time of day; pressure, cloud and wind take the last valid value of any hour. The
// stores hold values as read, so the conversions come after the repair.
void hand_out(std::size_t s, hmet_weather& w, hmet_reader& r) {
  ncdc_reader& n = r.ncdc;
  auto value = [&](int e) { return n.day[static_cast<std::size_t>(e)][s]; };
  // A day without any line of this element gives 0.0 and counts no repair; single missing values
  // in a day that has one are repaired.
  w.direct_rad = n.has_dr ? repaired(value(ncdc_dr), n.slot_store[0][s], w) / 10.0 : 0.0;
  w.global_rad = n.has_gr ? repaired(value(ncdc_gr), n.slot_store[1][s], w) / 10.0 : 0.0;
  w.air_temp = (repaired(value(ncdc_tm), n.slot_store[2][s], w) - 32.0) * 0.5555555555555556;
  w.rel_humidity = repaired(value(ncdc_rh), n.slot_store[3][s], w);
  // A value of 29920 gives 1013.25, the same as the ZUB reader gives for 29.92 inches.
  w.air_pressure = repaired(value(ncdc_pr), n.pressure_store, w) * 33.86530748663101 / 1000.0;
  // Total sky cover in the hundreds, the cover handed out in the units.
  const int sky = value(ncdc_ts);
  // For 1007 the missing test looks at 10 and the store receives 7.
  w.cloud_cover = repair_or_store(sky / 100 == 999, sky % 100, r.cloud_store, w);
  // Direction in the thousands (not used), speed in knots below.
  const int speed = value(ncdc_wi) % 1000;
  // 18012 leaves 12 knots, handed out as about 6.17 m/s.
  w.wind_speed = repair_or_store(speed == 999, speed, n.wind_store, w) * 0.514444;
}

// Why an element line's count or values do not read, or empty: a field left
// blank is a missing value, but text that is no whole number ("29,92", "2 5")
// would be taken for one.
std::string value_fault(const std::string& line) {
  if (element_of(line) < 0) return {};
  const std::string count_text = value_text(column_text(line, 28, 30));
  int count = 0;
  // A blank count stays 0, so no value is checked here and store_line stores none.
  if (!count_text.empty() && !whole_of(count_text, count))
    return "the value count " + quoted_value(count_text) + " in columns 28-30 is not a whole number";
  for (int k = 1; k <= count && k <= ncdc_slots; ++k) {
    // Must stay the same column formula as in store_line, or values would be stored that were
    // never checked.
    const int first = 31 + 12 * (k - 1) + 5;
    const std::string text = value_text(column_text(line, first, first + 4));
    int v = 0;
    if (!text.empty() && !whole_of(text, v))
      return format_text("value %d, %s in columns %d-%d, is not a whole number", k, quoted_value(text).c_str(), first,
                         first + 4);
  }
  return {};
}

// `lines` must point to four texts, which are joined as they stand, line breaks included.
void refuse_unequal(const file_handle& file, const char* const* lines) {
  std::string text = "There is an error in the Surface Airways hydrometeorology\n";
  for (int k = 0; k < 4; ++k) text += lines[k];
  text += format_text("  (File: %s)\n", file.name.c_str());
  refuse_weather_file(text, true);
}

}  // namespace

// Checks and counts the lines without storing values. Only a pass without a refusal rewinds the
// file and sets data_lines, which the record reads depend on.
bool ncdc_count_pass(file_handle& file, hmet_weather& w, hmet_reader& r, bool quiet) {
  std::string line, previous_code;
  ncdc_date previous;
  long lines = 0;
  int line_no = 0;
  long counts[ncdc_elements] = {};
  while (read_line_raw(line, file)) {
    ++line_no;
    if (blank_line(line)) continue;
    if (line.size() > longest_line) {
      refuse_weather_file(format_text("Line too long in hmet_NCDC input file.  Program exiting\n"
                                         "  (File: %s, line %d)\n",
                                         file.name.c_str(), line_no),
                          true);
      return false;
    }
    // The inner min keeps substr from throwing on a line shorter than 11 characters; such a line
    // is then refused for its date.
    const std::string code = line.size() >= 15 ? line.substr(11, 4) : line.substr(std::min<std::size_t>(11, line.size()));
    // Two successive lines with the same four-character code end the data. The second is not
    // counted, and next_line never reaches it.
    if (lines > 0 && code == previous_code) break;
    ncdc_date d;
    if (!read_date(line, d)) {
      refuse_weather_file(format_text("Error: the hmet_NCDC file has no valid date (year, month, day) in "
                                         "columns 18-27 of line %d:\n%s\n  (File: %s)\n",
                                         line_no, line.c_str(), file.name.c_str()),
                          true);
      return false;
    }
    if (const std::string fault = value_fault(line); !fault.empty()) {
      refuse_weather_file(format_text("Error: the hmet_NCDC file, line %d: %s:\n%s\n  (File: %s)\n", line_no,
                                      fault.c_str(), line.c_str(), file.name.c_str()),
                          true);
      return false;
    }
    // The data run from hour 0 of the first day to hour 23 of the last.
    note_record_date(w, static_cast<int>(lines) + 1, d.year, d.month, d.day, 0);
    w.hmet_end_hour = slots_per_day - 1;
    if (lines == 0) w.hmet_num_records = 0;
    // 24 hours are added when the date differs from the line before, matching the 24 slots
    // ncdc_record hands out per assembled day: seven lines of one date give 24 records, not 168.
    if (lines == 0 || !(d == previous)) w.hmet_num_records += slots_per_day;
    const int e = element_of(line);
    if (e >= 0) ++counts[e];
    ++lines;
    previous_code = code;
    previous = d;
  }
  if (!quiet) print_message(summary_log, format_text("End of hmet_NCDC file encountered after %ld lines\n", lines));
  print_message(summary_log, "DRAD GRAD PRES RHUM TMPD TSKC WIND\n");
  print_message(summary_log, format_text(" %ld  %ld  %ld  %ld  %ld  %ld  %ld\n", counts[ncdc_dr], counts[ncdc_gr],
                                            counts[ncdc_pr], counts[ncdc_rh], counts[ncdc_tm], counts[ncdc_ts],
                                            counts[ncdc_wi]));
  static constexpr const char* rh_lines[4] = {"data file.  There appears to be a different number of \n",
                                          "days of rel. humidity data than temperature data.  Rel. hum.\n",
                                          "data is required for each day.  Examine the file and supply\n",
                                          "the missing data.  Program terminating\n\n"};
  static constexpr const char* ts_lines[4] = {"data file.  There appear to be a different number of days\n",
                                          "of cloud cover data than temperature data.  Clouds data is\n",
                                          "required for each day.  Examine the file and supply the \n",
                                          "missing data.  Program terminating\n\n"};
  static constexpr const char* wi_lines[4] = {"data file.  There appear to be different number of days of ",
                                          "wind data than temperature data.  Wind speed data is\n",
                                          "required for each day.  Examine the file and supply the \n",
                                          "missing data.  Program terminating\n\n"};
  // Line totals are compared, not dates, and the first difference found picks the message.
  // Radiation and pressure are not compared, as hand_out copes with days that lack them. An empty
  // file has equal counts of zero and goes on to the test below.
  const char* const* unequal = counts[ncdc_rh] != counts[ncdc_tm]   ? rh_lines
                               : counts[ncdc_ts] != counts[ncdc_tm] ? ts_lines
                               : counts[ncdc_wi] != counts[ncdc_tm] ? wi_lines
                                                                    : nullptr;
  if (unequal != nullptr) {
    refuse_unequal(file, unequal);
    return false;
  }
  if (lines == 0) {
    refuse_empty_weather_file(file, "hmet_NCDC");
    report_error(error_record);
    return false;
  }
  rewind_input(file);
  r.ncdc.data_lines = lines;
  return true;
}

// A day is assembled only at slot 0; the 23 calls after it read nothing from the file. At the end
// of the data next_slot stays 0, so a further call returns -1 again.
int ncdc_record(file_handle& file, hmet_weather& w, hmet_reader& r) {
  ncdc_reader& n = r.ncdc;
  if (n.next_slot == 0 && !assemble_day(file, n)) return -1;
  const int s = n.next_slot;
  w.hmet_year = n.year;
  w.hmet_month = n.month;
  w.hmet_day = n.day_of_month;
  w.hmet_hour = s;
  hand_out(static_cast<std::size_t>(s), w, r);
  // Slot 23 wraps to 0, which makes the next call assemble a new day.
  n.next_slot = (s + 1) % slots_per_day;
  return 0;
}
