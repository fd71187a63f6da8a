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

// The number (1 to 11) of the first value of the line that does not read,
// 12 when text follows the eleven values, 0 when the line reads whole.
int scan_zub(const std::string& line, zub_record_values& v) {
  number_scanner s(line);
  int n = 0;
  if (!s.next_int(v.year) || (++n, !s.next_int(v.month)) || (++n, !s.next_int(v.day)) ||
      (++n, !s.next_int(v.hour)) || (++n, !s.next_double(v.pressure)) || (++n, !s.next_int(v.rh)) ||
      (++n, !s.next_int(v.sky)) || (++n, !s.next_int(v.wind)) || (++n, !s.next_int(v.temp)) ||
      (++n, !s.next_double(v.direct)) || (++n, !s.next_double(v.global)))
    return n + 1;
  // Eleven values and nothing after them: a value split in two ("0 .5")
  // leaves its second part here.
  return s.at_end() ? 0 : zub_values + 1;
}

// The value number (2 to 4) of a date field outside its range, or 0. The
// hour indexes the per-hour stores, so it must lie in 0..24.
int date_fault(const zub_record_values& v) {
  if (v.month < 1 || v.month > 12) return 2;
  if (v.day < 1 || v.day > 31) return 3;
  if (v.hour < 0 || v.hour > 24) return 4;
  return 0;
}

void refuse_record(const file_handle& file, int line_no, int parameter) {
  std::string text = parameter > zub_values
                         ? format_text("Error: Problem encountered in hmet_ZUB file, line %d: the line holds more "
                                       "than its %d values\n\n",
                                       line_no, zub_values)
                         : format_text("Error: Problem encountered in hmet_ZUB file, line %d, near parameter %d\n\n",
                                       line_no, parameter);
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
    int bad = scan_zub(line, v);
    if (bad == 0) bad = date_fault(v);
    if (bad != 0) {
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
  std::rewind(file.stream);
  return true;
}

int zub_record(file_handle& file, hmet_weather& w, hmet_reader& r) {
  std::string line;
  do {
    if (!read_line_raw(line, file)) return -1;
  } while (blank_line(line));
  zub_record_values v;
  // The count pass has checked every record; one that changed since ends the data.
  if (scan_zub(line, v) != 0 || date_fault(v) != 0) return -1;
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
