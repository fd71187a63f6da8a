// weather_record: the hourly weather of long-term runs, the reader's state
// between its calls and the snow cards.
// hmet_weather: the hour of weather a long-term run is driven by, as the
// weather reader hands it out (model units), with the dates of the data.
// hmet_reader: what the reader keeps between its calls within one run: the
// stores that repair missing values, the SAMSON header flag, the record
// ordinal and the day being assembled from an NCDC file. Both belong to the
// run and start afresh with it.
#pragma once

#include <array>
#include <string>

#include "base/clock.h"

// The three weather file formats (cards hmet_zub, hmet_samson, hmet_surfaways).
enum class hmet_format { zub, samson, ncdc };

struct hmet_weather {
  // Date of the record just read; after the count pass, of the first record.
  int hmet_year = 0, hmet_month = 0, hmet_day = 0, hmet_hour = 0;
  // Date of the last record of the file (count pass).
  int hmet_end_year = 0, hmet_end_month = 0, hmet_end_day = 0, hmet_end_hour = 0;
  int hmet_num_records = 0;  // records found by the count pass
  int hmet_counter = 0;      // 1: count pass asked for; 2 and up: record reads
  double global_rad = 0.0;    // as read
  double direct_rad = 0.0;    // as read
  double cloud_cover = 0.0;   // tenths of sky, 0-10
  double air_temp = 0.0;      // degrees C
  double rel_humidity = 0.0;  // percent
  double air_pressure = 0.0;  // mb
  double wind_speed = 0.0;    // m/s
  double station_lat = 0.0, station_lon = 0.0;  // degrees, SAMSON header
  std::string station_name;                      // SAMSON header, 22 characters
  int hmet_repaired = 0;  // missing values replaced so far in the run
};

// Hours of the per-hour stores: the hour as read, 0..24.
inline constexpr int hmet_hour_slots = 25;
// Value slots of an NCDC line kept per element; a line of at most 790
// characters holds at most 63 value groups.
inline constexpr int ncdc_slots = 64;
// NCDC elements in the order of the element tables.
enum ncdc_element { ncdc_dr, ncdc_gr, ncdc_pr, ncdc_rh, ncdc_tm, ncdc_ts, ncdc_wi, ncdc_elements };
// A value slot with no value on the day's line reads as this (missing).
inline constexpr int ncdc_missing = 99999;

// The NCDC day being assembled and the first line of the next day.
struct ncdc_reader {
  std::array<std::array<int, ncdc_slots>, ncdc_elements> day{};  // raw values by element and slot
  bool has_dr = false, has_gr = false;  // a radiation line was in the day
  int year = 0, month = 0, day_of_month = 0;  // date of the assembled day
  int next_slot = 0;                          // hour slot of the next call, 0..23
  std::string held;                           // first line of the next day
  bool has_held = false;
  long lines_read = 0;   // data lines taken by record reads
  long data_lines = 0;   // data lines found by the count pass
  // Per-slot repair stores of DR, GR, TM and RH; one value for PR and wind.
  std::array<std::array<int, ncdc_slots>, 4> slot_store{};
  int pressure_store = 0, wind_store = 0;
};

struct hmet_reader {
  // Per-hour repair stores (index: the hour as read). Radiation as read;
  // temperature in whole degrees F (ZUB) or tenths of a degree C (SAMSON);
  // relative humidity in percent.
  std::array<double, hmet_hour_slots> direct_store{}, global_store{};
  std::array<int, hmet_hour_slots> temp_store{}, rh_store{};
  // Single repair stores: cloud cover (tenths, shared by the formats),
  // pressure in thousandths of an inch of mercury (ZUB) or mb (SAMSON), wind
  // in knots (ZUB) or hundredths of a m/s (SAMSON).
  double cloud_store = 0.0;
  int pressure_store = 0, wind_store = 0;
  bool samson_skip_header = false;  // the next record read skips the two header lines
  int records_returned = 0;         // record reads since the count pass
  ncdc_reader ncdc;
};

// Date of one hour of the weather data.
struct hmet_date {
  int year = 0, month = 0, day = 0, hour = 0;
};

// weather_record: the hourly weather of long-term runs and the snow cards.
struct weather_record {
  process_clock hmet_clock;  // the weather step, hourly
  // The current weather hour as read (after the count pass: the first
  // record's date and the last one's), and what the reader keeps between
  // its calls; both start afresh with the count pass of every run.
  hmet_weather hmet_values;
  hmet_reader hmet_store;
  // The first and the last hour of the weather data, hour 24 rolled into
  // the next day (the run's period and the event summary).
  hmet_date hmet_first_date, hmet_last_date;
  // The weather step: its first step of the run is still to come (the skip
  // to a given start date), console lines since the last flush.
  int hmet_first_step = 1;
  int hmet_data_ended = 0;  // a read found no further weather hour
  int hmet_flush_lines = 0;
  // What the weather step of this pass leaves for the rows after it: the
  // seconds since its last hour when its clock was due (-1: not due), for
  // the frozen ground and the snowmelt between events; and whether it read a
  // new hour, for the channel lakes' evaporation. The step sets both on
  // every pass.
  double hmet_step_taken_s = -1.0;
  int hmet_hour_read = 0;
  // A run that goes on where a long-term run ended: the time (Julian) of the
  // last weather hour that run took (-1: none). The hour in force at this
  // run's start, when it is that one, gives its rates again but not its
  // volumes (the lakes' evaporation, the melt and frost of the hour before
  // it, its averages line): the run before took them.
  double hour_taken_before = -1.0;
  double snow_latent_heat = 80.0;      // divisor of the snowmelt energy sum
  double snow_longwave_offset = 27.0;  // subtracted from the radiation term of the snowmelt energy sum
};
