// SAMSON weather files: a station header of two lines, then one hour per
// line in fixed columns.
#include <cmath>
#include <cstdio>
#include <string>

#include "input/mapping_table_file.h"
#include "input/text_reader.h"
#include "base/file_handle.h"
#include "weather/hmet_files.h"
#include "weather/hmet_formats.h"

namespace {

struct samson_date {
  int year = 0, month = 0, day = 0, hour = 0;  // hour as read, 0..24
};

// The date of a data line with the century added; false when a date field
// is missing or out of range (the hour indexes the per-hour stores).
bool read_date(const std::string& line, samson_date& d) {
  if (!column_int(line, 2, 3, d.year) || !column_int(line, 5, 6, d.month) || !column_int(line, 8, 9, d.day) ||
      !column_int(line, 11, 12, d.hour))
    return false;
  if (d.year < 100) d.year += 1900;
  return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 && d.hour >= 0 && d.hour <= 24;
}

void refuse_date(const file_handle& file, int line_no, const std::string& line) {
  refuse_weather_file(format_text("Error: the hmet_SAMSON file has no valid date (year, month, day, hour 1-24) "
                                     "in columns 2-12 of line %d:\n%s\n  (File: %s)\n",
                                     line_no, line.c_str(), file.name.c_str()),
                      false);
}

// Next line that is not blank; false at the end of the file.
bool next_data_line(file_handle& file, std::string& line, int& line_no) {
  do {
    if (!read_line_raw(line, file)) return false;
    ++line_no;
  } while (blank_line(line));
  return true;
}

// Air temperature (degrees C) and wind speed (m/s) a record may hold besides
// the missing marks: beyond them a value is a typing error, and one beyond
// what a long holds would make the conversion below undefined.
constexpr double lowest_air_temp = -90.0, highest_air_temp = 60.0;
constexpr double highest_wind_speed = 120.0;

// The temperature field (columns 56-60): missing (999.9 or blank), or within
// the physical range. Empty when it is readable, else why not.
std::string temperature_fault(const std::string& line) {
  double v = 0.0;
  if (!column_double(line, 56, 60, v)) {
    const std::string text = value_text(column_text(line, 56, 60));
    return text.empty() ? std::string() : "the air temperature " + quoted_value(text) + " in columns 56-60 is not a number";
  }
  if ((v >= 999.85 && v < 999.95) || (v >= lowest_air_temp && v <= highest_air_temp)) return {};
  return format_text("the air temperature %s in columns 56-60 lies outside %g to %g degrees C (999.9 marks a "
                        "missing value)",
                        quoted_value(value_text(column_text(line, 56, 60))).c_str(), lowest_air_temp, highest_air_temp);
}

// The wind field (columns 80-85): missing (a whole part of 99 or 9999, or
// blank), or within 0 and the physical range.
std::string wind_fault(const std::string& line) {
  double v = 0.0;
  if (!column_double(line, 80, 85, v)) {
    const std::string text = value_text(column_text(line, 80, 85));
    return text.empty() ? std::string() : "the wind speed " + quoted_value(text) + " in columns 80-85 is not a number";
  }
  if ((v >= 99.0 && v < 100.0) || (v >= 9999.0 && v < 10000.0) || (v >= 0.0 && v <= highest_wind_speed)) return {};
  return format_text("the wind speed %s in columns 80-85 lies outside 0 to %g m/s (a whole part of 99 or 9999 marks "
                        "a missing value)",
                        quoted_value(value_text(column_text(line, 80, 85))).c_str(), highest_wind_speed);
}

// The whole-number fields of a data line: blank is a missing value, any
// other text must read whole ("1 5" or "12x" is no value and would be taken
// for a missing one).
struct samson_int_field {
  const char* name;
  int first, last;
};
constexpr samson_int_field int_fields[] = {{"direct radiation", 34, 37}, {"global radiation", 42, 45},
                                           {"cloud cover", 50, 51},      {"relative humidity", 68, 70},
                                           {"air pressure", 72, 75}};

std::string int_field_fault(const std::string& line) {
  for (const samson_int_field& f : int_fields) {
    const std::string text = value_text(column_text(line, f.first, f.last));
    int v = 0;
    if (!text.empty() && !whole_of(text, v))
      return format_text("the %s %s in columns %d-%d is not a whole number", f.name, quoted_value(text).c_str(),
                         f.first, f.last);
  }
  return {};
}

void read_header(const std::string& line, hmet_weather& w) {
  w.station_name = line.size() > 7 ? line.substr(7, 22) : std::string();
  int deg = 0, min = 0;
  if (column_int(line, 40, 41, deg) && column_int(line, 43, 44, min)) w.station_lat = deg + min / 60.0;
  deg = min = 0;
  if (column_int(line, 48, 50, deg) && column_int(line, 52, 53, min)) w.station_lon = deg + min / 60.0;
}


}  // namespace

bool samson_count_pass(file_handle& file, hmet_weather& w, hmet_reader& r) {
  std::string line;
  int line_no = 0;
  if (!next_data_line(file, line, line_no)) {
    refuse_empty_weather_file(file, "hmet_SAMSON");
    return false;
  }
  read_header(line, w);
  if (read_line_raw(line, file)) ++line_no;  // the column header
  int records = 0;
  samson_date d;
  while (next_data_line(file, line, line_no)) {
    if (!read_date(line, d)) {
      refuse_date(file, line_no, line);
      return false;
    }
    std::string fault = int_field_fault(line);
    if (fault.empty()) fault = temperature_fault(line);
    if (fault.empty()) fault = wind_fault(line);
    if (!fault.empty()) {
      refuse_weather_file(format_text("Error: the hmet_SAMSON file, line %d (record %d): %s:\n%s\n  (File: %s)\n",
                                         line_no, records + 1, fault.c_str(), line.c_str(), file.name.c_str()),
                          false);
      return false;
    }
    roll_hour_24(d.year, d.month, d.day, d.hour);
    note_record_date(w, ++records, d.year, d.month, d.day, d.hour);
  }
  if (records == 0) {
    refuse_empty_weather_file(file, "hmet_SAMSON");
    return false;
  }
  w.hmet_num_records = records;
  rewind_input(file);
  r.samson_skip_header = true;
  return true;
}

int samson_record(file_handle& file, hmet_weather& w, hmet_reader& r) {
  std::string line;
  int line_no = 0;
  if (r.samson_skip_header) {
    next_data_line(file, line, line_no);
    read_line_raw(line, file);
    r.samson_skip_header = false;
  }
  if (++r.records_returned > w.hmet_num_records) return -1;
  samson_date d;
  if (!next_data_line(file, line, line_no) || !read_date(line, d)) return -1;
  const auto h = static_cast<std::size_t>(d.hour);  // the hour as read
  int year = d.year, month = d.month, day = d.day, hour = d.hour;
  roll_hour_24(year, month, day, hour);
  w.hmet_year = year;
  w.hmet_month = month;
  w.hmet_day = day;
  w.hmet_hour = hour;

  // An integer field: its value, or the store when it is absent or missing.
  auto field = [&](int first, int last, int marker, auto& store) {
    int k = 0;
    const bool missing = !column_int(line, first, last, k) || k == marker;
    return repair_or_store(missing, k, store, w);
  };
  w.direct_rad = field(34, 37, 9999, r.direct_store[h]);
  w.global_rad = field(42, 45, 9999, r.global_store[h]);
  w.cloud_cover = field(50, 51, 99, r.cloud_store);
  w.rel_humidity = field(68, 70, 999, r.rh_store[h]);
  w.air_pressure = field(72, 75, 9999, r.pressure_store);
  // Temperature kept to 0.1 degree (999.9 marks a missing value), wind to
  // 0.01 m/s (a whole part of 99 or 9999 marks a missing value).
  // The count pass refused the fields outside their ranges; a field that
  // changed since is taken as missing rather than converted.
  double v = 0.0;
  bool missing = !column_double(line, 56, 60, v) || !temperature_fault(line).empty() ||
                 std::lround(v * 10.0) == 9999;
  w.air_temp = repair_or_store(missing, missing ? 0L : std::lround(v * 10.0), r.temp_store[h], w) / 10.0;
  missing = !column_double(line, 80, 85, v) || !wind_fault(line).empty() || static_cast<long>(v) == 99 ||
            static_cast<long>(v) == 9999;
  w.wind_speed = repair_or_store(missing, missing ? 0L : std::lround(v * 100.0), r.wind_store, w) / 100.0;
  return 1;
}
