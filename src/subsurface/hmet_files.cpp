/*
 * Weather files of three formats are read through one entry point, which picks the format's own
 * functions. The first call resets the reader state and runs a count pass; later calls take
 * records with that same state. The other functions are shared helpers: they cut fixed columns out
 * of a line, turn hour 24 into hour 0 of the next day, keep the first and last record dates and
 * refuse a bad file.
 */
#include "subsurface/hmet_files.h"

#include <cerrno>
#include <cstdlib>

#include "input/mapping_table_file.h"
#include "run/error_record.h"
#include "run/file_handle.h"
#include "subsurface/hmet_formats.h"

// Counter 1 must come first, because the record calls rely on the reader that the count pass
// leaves behind. A format outside the enum gives -1 on either path.
int read_hmet(file_handle& file, int counter, hmet_format format, hmet_weather& weather, hmet_reader& reader,
              bool quiet) {
  if (counter == 1) {
    reader = hmet_reader{};  // the run's reader starts afresh
    switch (format) {
      case hmet_format::zub: return zub_count_pass(file, weather, reader, quiet);
      case hmet_format::samson: return samson_count_pass(file, weather, reader);
      case hmet_format::ncdc: return ncdc_count_pass(file, weather, reader, quiet);
    }
    return -1;
  }
  switch (format) {
    case hmet_format::zub: return zub_record(file, weather, reader);
    case hmet_format::samson: return samson_record(file, weather, reader);
    case hmet_format::ncdc: return ncdc_record(file, weather, reader);
  }
  return -1;
}

// With both switches on, surfaways_on wins and the format is ncdc.
hmet_format hmet_format_of(int surfaways_on, int samson_on) {
  if (surfaways_on) return hmet_format::ncdc;
  return samson_on ? hmet_format::samson : hmet_format::zub;
}

// Hour 24 of 31 December 1999 becomes day 32, then 1 January 2000 at hour 0. Other hours leave the
// date untouched.
void roll_hour_24(int& year, int& month, int& day, int& hour) {
  if (hour != 24) return;
  static constexpr int month_days[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  hour = 0;
  ++day;
  // A month outside 1..12 would index past the table, so it borrows January's length.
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

// Called for each record in turn, it leaves the start at record 1 and the end at the latest
// record.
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
  return line.find_first_not_of(" \t\r") == std::string::npos;
}

namespace {

// The text of columns first..last (1-based), cut at the end of the line.
std::string column_text(const std::string& line, int first, int last) {
  // For first = 0 this wraps to a huge value, harmless because the next line tests first before
  // any use.
  const std::size_t from = static_cast<std::size_t>(first - 1);
  if (first < 1 || last < first || from >= line.size()) return {};
  return line.substr(from, static_cast<std::size_t>(last - first + 1));
}

}  // namespace

bool column_int(const std::string& line, int first, int last, int& value) {
  const std::string text = column_text(line, first, last);
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an old ERANGE would reject a good
  // number.
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  // A blank field consumes no characters and fails with value unchanged. Text after the digits is
  // ignored, so "12.5" gives 12.
  if (end == text.c_str() || errno == ERANGE || v > 2147483647L || v < -2147483647L) return false;
  value = static_cast<int>(v);
  return true;
}

bool column_double(const std::string& line, int first, int last, double& value) {
  const std::string text = column_text(line, first, last);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod accepts the text "nan"; only a NaN differs from itself, so this comparison turns it
  // away.
  if (end == text.c_str() || v != v) return false;
  value = v;
  return true;
}

void refuse_weather_file(std::string_view text, bool report) {
  if (report) {
    refuse(std::string(text));
    return;
  }
  // This path prints the text as it stands, so the caller supplies the line end, and then records
  // the error code.
  print_message(summary_log, text);
  error_record.set(own_message_code);
}

void refuse_empty_weather_file(const file_handle& file, const char* kind) {
  refuse_weather_file(mapping_format("Error: the %s file holds no weather record.\n  (File: %s)\n", kind,
                                     file.name.c_str()),
                      false);
}
