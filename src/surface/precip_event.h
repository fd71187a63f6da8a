// The precipitation event file: the event parser, the conversion of an
// event's records into interval rates, the date check against the weather
// data, and the time-loop step that loads the next event (load_precip_event,
// declared in precip_steps.h).
//
// File format, one block per event:
//   EVENT title...            rest of the line is the title
//   NRGAG n | NRGAG files     gauge count, or radar grid files
//   NRPDS m                   record count (either order with NRGAG)
//   COORD x y ...             one card per gauge, in gauge order
//   KIND year month day hour minute data...   m records
// KIND is RADAR, GAGES, RATES or ACCUM (first four letters, any case); a
// record whose word names no kind keeps the event's kind. Gauge data are n
// values per record (free format); with "files" the rest of the record line
// names a radar grid file. A refused value is named by its file line, its
// record or card and the text found.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/text_format.h"
#include "surface/precip_record.h"

struct file_handle;

// Results of parse_precip_event.
inline constexpr int precip_event_read = 1;      // an event was read
inline constexpr int precip_no_event = 0;        // end of file before an EVENT card, or a reported format error
inline constexpr int precip_file_cut_short = -1; // end of file inside an event

// Most gauge values one event may hold (gauges x records): a guard against a
// count that cannot be meant.
inline constexpr long long max_gauge_values = 25000000;
// Largest gauge value (a depth in mm, an accumulated depth or a rate in mm/h):
// more than any gauge records. Negative values are no rain either.
inline constexpr double max_gauge_value = 1.0e5;
// Gauge tables above this many values are given room only when the rest of
// the file can hold them.
inline constexpr long long small_gauge_table = 65536;

using precip_date_table = std::vector<precip_stamp>;

// Reads the next event from the current position of the open file into pin
// (kind flags, gauge count, coordinates, gauge values as read, radar file
// names, title), dates[1..m] and record_count. Format errors print their
// block, store `own_message_code` and report it. Counts the EVENT cards met in
// pin.event_cards.
int parse_precip_event(file_handle& file, precip_input& pin, precip_date_table& dates, int& record_count);

// Outcome of turning an event's values into interval rates.
struct rate_conversion {
  int bad_record = 0;      // first record of a zero-length interval that holds a depth (0: none)
  int bad_gauge = 0;       // the gauge of that depth
  int long_intervals = 0;  // intervals longer than one day
};

// Length of the interval between two records, in hours.
double interval_hours(const precip_stamp& from, const precip_stamp& to);

// Replaces column i of pin.gauge_values by the rate (mm/h) of interval i,
// i = 1..m-1, for the event's kind; column m becomes 0. RATES keep the value
// of record i, RADAR values take record i+1's, GAGES divide record i+1's
// depth by the interval, ACCUM the rise from record i to i+1. A zero-length
// interval gives rate 0 when its depth is 0; one that holds a depth stops the
// conversion and is returned. Radar grid files have no values to convert.
rate_conversion convert_records_to_rates(precip_input& pin, const precip_date_table& dates, int m);

// Date given as year, month, day, hour.
struct gauge_check_date {
  int year = 0, month = 0, day = 0, hour = 0;
};

// True when the event's first record R lies within the weather data, from S
// (the weather hour held now) to E (the last weather record); otherwise
// prints the mismatch and returns false.
bool check_gauge_dates(const gauge_check_date& s, const gauge_check_date& e, const gauge_check_date& r);
