/*
 * Reads weather records from a file in one of three formats and refuses a file whose dates or
 * values cannot be used. The first call of read_hmet counts the records and then checks them on
 * copies of the weather and the reader; later calls fetch one record at a time through the same
 * format switch. Both passes use the one file handle, so the file is rewound after the check. The
 * remaining functions are helpers for record dates, fixed-column fields and error messages.
 */
#include "weather/hmet_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "input/text_reader.h"
#include "input/mapping_table_file.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "weather/hmet_formats.h"

namespace {

int read_record(file_handle& file, hmet_format format, hmet_weather& weather, hmet_reader& reader) {
  switch (format) {
    case hmet_format::zub: return zub_record(file, weather, reader);
    case hmet_format::samson: return samson_record(file, weather, reader);
    case hmet_format::ncdc: return ncdc_record(file, weather, reader);
  }
  // Reached for a format value outside the three cases; check_records takes -1 as the end of its
  // pass.
  return -1;
}

// The first value of the hour that lies outside its physical range, as
// "the relative humidity 250 % lies outside 0 to 100", or empty. The
// pressure is checked where the format always carries it (an NCDC file may
// hold no pressure element at all).
std::string value_fault(const hmet_weather& w, bool with_pressure) {
  struct range {
    const char* name;
    double value, low, high;
    const char* unit;
  };
  const range ranges[] = {{"air pressure", w.air_pressure, 300.0, 1100.0, "hPa"},
                          {"relative humidity", w.rel_humidity, 0.0, 100.0, "%"},
                          {"cloud cover", w.cloud_cover, 0.0, 10.0, "tenths"},
                          {"wind speed", w.wind_speed, 0.0, 150.0, "m/s"},
                          {"air temperature", w.air_temp, -90.0, 60.0, "C"}};
  // The pressure has to stay the first row of the table, since leaving it out is done by starting
  // at index 1.
  for (std::size_t i = with_pressure ? 0 : 1; i < std::size(ranges); ++i) {
    const range& r = ranges[i];
    // Written as a negated in-range test so that a NaN, which fails both comparisons, is refused
    // too. The limits themselves are accepted.
    if (!(r.value >= r.low && r.value <= r.high))
      return format_text("the %s %g %s lies outside %g to %g", r.name, r.value, r.unit, r.low, r.high);
  }
  return {};
}

// The month indexes the table directly and must be 1 to 12; check_records tests the month first
// and relies on || to skip this call otherwise.
int day_count(int year, int month) {
  static constexpr int month_days[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && year % 4 == 0 ? 29 : month_days[month];
}

// Reads every record once more with a reader of its own, before the run
// uses any: a date the calendar lacks, a date not after the one before it
// and a value outside its physical range are refused naming the record and
// its date. A missing value takes the last one read, so a quantity missing
// from the first records has nothing to take and is refused there too.
bool check_records(file_handle& file, hmet_format format, const hmet_weather& counted, const hmet_reader& fresh) {
  // The check works on copies, so the caller's weather and reader stay as the count pass left
  // them.
  hmet_weather w = counted;
  hmet_reader r = fresh;
  long previous = -1;
  bool ok = true;
  for (int k = 1; k <= counted.hmet_num_records && ok; ++k) {
    // Kept from before the read: a higher count afterwards shows that this record had a missing
    // value filled in, which the message then explains.
    const int repaired = w.hmet_repaired;
    if (read_record(file, format, w, r) == -1) break;
    std::string fault;
    if (w.hmet_month < 1 || w.hmet_month > 12 || w.hmet_day < 1 || w.hmet_day > day_count(w.hmet_year, w.hmet_month))
      fault = format_text("day %d of month %d is no date of the calendar", w.hmet_day, w.hmet_month);
    // Packs the date into one number that sorts by time, each factor being larger than the highest
    // value of the field added after it. 2001-01-31 hour 23 gives 20811998 and 2001-02-01 hour 0
    // gives 20812025. Equal keys are refused as well, so a repeated hour does not pass.
    const long key = ((static_cast<long>(w.hmet_year) * 13 + w.hmet_month) * 32 + w.hmet_day) * 25 + w.hmet_hour;
    if (fault.empty() && key <= previous) fault = "its date is not after the date of the record before it";
    previous = key;
    // The value check comes last and runs when the date is good, so a record is refused for one
    // fault, the date taking precedence.
    if (fault.empty()) fault = value_fault(w, format != hmet_format::ncdc);
    if (fault.empty()) continue;
    if (w.hmet_repaired > repaired) fault += " (a missing value takes the last value read, and a quantity missing from "
                                             "the first records has none)";
    refuse_weather_file(format_text("Error: weather record %d, %d-%02d-%02d hour %d: ", k, w.hmet_year, w.hmet_month,
                                       w.hmet_day, w.hmet_hour) +
                            fault + format_text(".\n  (File: %s)\n", file.name.c_str()),
                        false);
    // Ends the loop, so one message is given per file, for the first bad record.
    ok = false;
  }
  // Needed on success too: the check has used up the records, and the run's own reads have to
  // start from the top again.
  rewind_input(file);
  return ok;
}

}  // namespace

// A counter of 1 prepares the file and delivers no record of its own: it returns 0 when the count
// and the check both succeed, else -1. Any other counter reads the next record and returns the
// format reader's result.
int read_hmet(file_handle& file, int counter, hmet_format format, hmet_weather& weather, hmet_reader& reader,
              bool quiet) {
  if (counter == 1) {
    reader = hmet_reader{};  // the run's reader starts afresh
    bool counted = false;
    switch (format) {
      case hmet_format::zub: counted = zub_count_pass(file, weather, reader, quiet); break;
      case hmet_format::samson: counted = samson_count_pass(file, weather, reader); break;
      case hmet_format::ncdc: counted = ncdc_count_pass(file, weather, reader, quiet); break;
    }
    return counted && check_records(file, format, weather, reader) ? 0 : -1;
  }
  return read_record(file, format, weather, reader);
}

// The NCDC flag wins when both flags are set, and ZUB is the choice when neither is.
hmet_format hmet_format_of(int surfaways_on, int samson_on) {
  if (surfaways_on) return hmet_format::ncdc;
  return samson_on ? hmet_format::samson : hmet_format::zub;
}

// Rewrites hour 24 as hour 0 of the next day, carrying into month and year: 2023-12-31 hour 24
// becomes 2024-01-01 hour 0. Other hours are left alone.
void roll_hour_24(int& year, int& month, int& day, int& hour) {
  if (hour != 24) return;
  static constexpr int month_days[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  hour = 0;
  ++day;
  // A month outside 1 to 12 borrows January's length, which keeps the table index in range.
  const int m = month >= 1 && month <= 12 ? month : 1;
  const int length = m == 2 && (year - 1900) % 4 == 0 ? 29 : month_days[m];
  if (day > length) {
    day = 1;
    ++month;
  }
  if (month > 12) {
    month = 1;
    ++year;
  }
}

// The first record sets the start date, and each call moves the end date, so after the last call
// the two span the file.
void note_record_date(hmet_weather& w, int records, int year, int month, int day, int hour) {
  if (records == 1) {
    w.hmet_year = year;
    w.hmet_month = month;
    w.hmet_day = day;
    w.hmet_hour = hour;
  }
  w.hmet_end_year = year;
  w.hmet_end_month = month;
  w.hmet_end_day = day;
  w.hmet_end_hour = hour;
}

bool blank_line(const std::string& line) {
  // The carriage return counts as blank, so an empty line of a file with CRLF endings is
  // recognised; an empty string is blank too.
  return line.find_first_not_of(" \t\r") == std::string::npos;
}

// Columns count from 1 and both ends are included: 3 to 5 of "abcdefg" gives "cde". A line ending
// inside the range gives what is there, and one ending before it gives empty text.
std::string column_text(const std::string& line, int first, int last) {
  const std::size_t from = static_cast<std::size_t>(first - 1);
  if (first < 1 || last < first || from >= line.size()) return {};
  return line.substr(from, static_cast<std::size_t>(last - first + 1));
}

bool column_int(const std::string& line, int first, int last, int& value) {
  return whole_of(value_text(column_text(line, first, last)), value);
}

bool column_double(const std::string& line, int first, int last, double& value) {
  return real_of(value_text(column_text(line, first, last)), value);
}

void refuse_weather_file(std::string_view text, bool report) {
  // With report set the text goes through refuse; otherwise it is printed to the summary log and
  // the error record is set to own_message_code.
  if (report) {
    refuse(std::string(text));
    return;
  }
  print_message(summary_log, text);
  error_record.set(own_message_code);
}

void refuse_empty_weather_file(const file_handle& file, const char* kind) {
  refuse_weather_file(format_text("Error: the %s file holds no weather record.\n  (File: %s)\n", kind,
                                     file.name.c_str()),
                      false);
}
