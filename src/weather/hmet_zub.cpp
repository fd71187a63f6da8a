// ZUB weather files: one record of 11 whitespace-separated values per line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "input/mapping_table_file.h"
#include "input/number_scanner.h"
#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "weather/hmet_formats.h"

namespace {

constexpr int zub_values = 11;

struct zub_record_values {
  int year = 0, month = 0, day = 0, hour = 0;
  double pressure = 0.0;  // inches of mercury
  int rh = 0, sky = 0, wind = 0, temp = 0;
  double direct = 0.0, global = 0.0;
};

// The values of a record as the format table names them.
constexpr const char* zub_names[zub_values] = {"Yr", "Mo", "Day", "Hr", "Press.", "RelHumidity", "SkyCover",
                                               "WindSpeed", "Temp", "DirectRad", "GlobalRad"};

// Why a record does not read: the number (1 to 11) of the first value that
// does not, 12 when text follows the eleven values, 0 when the line reads
// whole; and what was found there.
struct zub_fault {
  int parameter = 0;
  std::string found;
};

zub_fault scan_zub(const std::string& line, zub_record_values& v) {
  number_scanner s(line);
  int n = 0;
  if (!s.next_int(v.year) || (++n, !s.next_int(v.month)) || (++n, !s.next_int(v.day)) ||
      (++n, !s.next_int(v.hour)) || (++n, !s.next_double(v.pressure)) || (++n, !s.next_int(v.rh)) ||
      (++n, !s.next_int(v.sky)) || (++n, !s.next_int(v.wind)) || (++n, !s.next_int(v.temp)) ||
      (++n, !s.next_double(v.direct)) || (++n, !s.next_double(v.global)))
    return {n + 1, s.lacked() ? format_text("is missing: the line ends after value %d", n) : s.fault()};
  // Eleven values and nothing after them: a value split in two ("0 .5")
  // leaves its second part here.
  if (s.at_end()) return {};
  std::string rest = s.rest();
  const std::size_t first = rest.find_first_not_of(" \t\r");
  rest.erase(0, first);
  return {zub_values + 1, quoted_value(rest)};
}

// The date field outside its range, or none. The hour indexes the per-hour
// stores, so it must lie in 0..24.
zub_fault date_fault(const zub_record_values& v) {
  if (v.month < 1 || v.month > 12) return {2, format_text("holds %d; a month is 1 to 12", v.month)};
  if (v.day < 1 || v.day > 31) return {3, format_text("holds %d; a day is 1 to 31", v.day)};
  if (v.hour < 0 || v.hour > 24) return {4, format_text("holds %d; an hour is 0 to 24", v.hour)};
  return {};
}

zub_fault record_fault(const std::string& line, zub_record_values& v) {
  zub_fault f = scan_zub(line, v);
  return f.parameter != 0 ? f : date_fault(v);
}

void refuse_record(const file_handle& file, int line_no, const zub_fault& f) {
  std::string text = f.parameter > zub_values
                         ? format_text("Error: Problem encountered in hmet_ZUB file, line %d: the line holds more "
                                       "than its %d values\n\n",
                                       line_no, zub_values)
                         : format_text("Error: Problem encountered in hmet_ZUB file, line %d, near parameter %d\n\n",
                                       line_no, f.parameter);
  // Where, what was found and what the record takes, before the table.
  if (f.parameter > zub_values)
    text += format_text("  %s, line %d: %s follows the %d values of the record; a value split by a blank or a "
                        "comma leaves its second part here.\n\n",
                        file.name.c_str(), line_no, f.found.c_str(), zub_values);
  else
    text += format_text("  %s, line %d: value %d (%s, %s) %s.\n\n", file.name.c_str(), line_no, f.parameter,
                        zub_names[f.parameter - 1], f.parameter == 5 || f.parameter >= 10 ? "a float" : "an int",
                        f.found.c_str());
  text += "Make sure your file is in the correct format, including making sure\n"
          "all input data are listed as floats or ints as specified in the following\n"
          "format table:\n";
  text += " Format:\n"
          "1   2   3   4    5     6           7        8         9    10        11  \n"
          "Yr  Mo  Day Hr  Press. RelHumidity SkyCover WindSpeed Temp DirectRad GlobalRad\n"
          "int int int int float  int         int      int       int  float     float\n\n";
  text += format_text("  (File: %s)\n", file.name.c_str());
  refuse_weather_file(text, false);
}

}  // namespace

bool zub_count_pass(file_handle& file, hmet_weather& w, hmet_reader& r, bool quiet) {
  (void)r;
  std::string line;
  int line_no = 0, records = 0;
  while (read_line_raw(line, file)) {
    ++line_no;
    if (blank_line(line)) continue;
    zub_record_values v;
    if (const zub_fault bad = record_fault(line, v); bad.parameter != 0) {
      refuse_record(file, line_no, bad);
      return false;
    }
    note_record_date(w, ++records, v.year, v.month, v.day, v.hour);
  }
  if (!quiet) print_message(summary_log, format_text("End of hmet_ZUB file encountered after %d lines\n", records));
  if (records == 0) {
    refuse_empty_weather_file(file, "hmet_ZUB");
    return false;
  }
  w.hmet_num_records = records;
  rewind_input(file);
  return true;
}

int zub_record(file_handle& file, hmet_weather& w, hmet_reader& r) {
  std::string line;
  do {
    if (!read_line_raw(line, file)) return -1;
  } while (blank_line(line));
  zub_record_values v;
  // The count pass has checked every record; one that changed since ends the data.
  if (record_fault(line, v).parameter != 0) return -1;
  w.hmet_year = v.year;
  w.hmet_month = v.month;
  w.hmet_day = v.day;
  w.hmet_hour = v.hour;
  const auto h = static_cast<std::size_t>(v.hour);

  // A repaired pressure is the stored one, kept to 0.001 inch.
  const bool no_pressure = v.pressure == 999.0;
  const long thousandths = std::lround(std::clamp(v.pressure, -1e6, 1e6) * 1000.0);
  const int kept = repair_or_store(no_pressure, thousandths, r.pressure_store, w);
  w.air_pressure = (no_pressure ? kept / 1000.0 : v.pressure) * 1013.25 / 29.92;
  w.rel_humidity = repair_or_store(v.rh == 999, v.rh, r.rh_store[h], w);
  w.cloud_cover = repair_or_store(v.sky == 999, v.sky / 10.0, r.cloud_store, w);
  w.wind_speed = repair_or_store(v.wind == 999, v.wind, r.wind_store, w) * 0.514444;
  w.air_temp = (repair_or_store(v.temp == 999, v.temp, r.temp_store[h], w) - 32.0) * 0.5555555555555556;
  w.direct_rad = repair_or_store(v.direct > 9999.9, v.direct, r.direct_store[h], w);
  w.global_rad = repair_or_store(v.global > 9999.9, v.global, r.global_store[h], w);
  return zub_values;
}
