// The three weather file formats behind read_hmet, and what they share.
#pragma once

#include <string>
#include <string_view>

#include "weather/weather_record.h"

struct file_handle;

// The count passes: true, or false after their own messages with
// `own_message_code` in the error record. The record reads: see read_hmet.
bool zub_count_pass(file_handle& file, hmet_weather& w, hmet_reader& r, bool quiet);
int zub_record(file_handle& file, hmet_weather& w, hmet_reader& r);
bool samson_count_pass(file_handle& file, hmet_weather& w, hmet_reader& r);
int samson_record(file_handle& file, hmet_weather& w, hmet_reader& r);
bool ncdc_count_pass(file_handle& file, hmet_weather& w, hmet_reader& r, bool quiet);
int ncdc_record(file_handle& file, hmet_weather& w, hmet_reader& r);

// A missing value takes the store (and counts as repaired); a valid one
// replaces it. Returns the value to hand out.
template <class T, class S>
S repair_or_store(bool missing, T value, S& store, hmet_weather& w) {
  if (missing) {
    ++w.hmet_repaired;
  } else {
    store = static_cast<S>(value);
  }
  return store;
}

// The date of record number `records` (from 1): the first record's goes to
// the start date, every record's to the end date.
void note_record_date(hmet_weather& w, int records, int year, int month, int day, int hour);

// True for a line of blanks, tabs and carriage returns only.
bool blank_line(const std::string& line);
// The text of columns first..last (1-based), cut at the end of the line.
std::string column_text(const std::string& line, int first, int last);
// Columns first..last (1-based) of a fixed-column line read as a number:
// false when the field lies beyond the line or holds no leading number.
bool column_int(const std::string& line, int first, int last, int& value);
bool column_double(const std::string& line, int first, int last, double& value);
// Prints a refusal of a weather file (console and summary file) and stores
// `own_message_code`; `report` also reports it at once.
void refuse_weather_file(std::string_view text, bool report);
// The refusal of a file whose count pass found no record.
void refuse_empty_weather_file(const file_handle& file, const char* kind);
