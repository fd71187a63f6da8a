// precip_record: the precipitation process: the current event's input, the
// dates of its records, the switches of the rain source, and the rain
// application with canopy interception. Volumes in m3 unless noted.
#pragma once

#include <array>
#include <vector>

#include "base/alloc.h"
#include "base/clock.h"
#include "surface/precip_input.h"

// Date of one precipitation record.
struct precip_stamp {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, spare = 0;
};

inline constexpr int max_precip_records = 100000;

struct precip_record {
  precip_input precip_in;  // the current event's gauges, records and rates
  double first_record_time = 0.0;  // Julian time of the current event's first record
  // Dates of the current event's records 1..record_count (entry 0 unused),
  // sized by the event reader.
  std::vector<precip_stamp> precip_dates;
  // Precipitation switches: uniform rain or the event file, its gauge
  // interpolation, and the uniform-event flag.
  int uniform_rain = 0, precip_from_file = 0, rain_inv_distance = 0, rain_nearest = 0;
  int uniform_event = 0;
  double rain_intensity = 0.0;  // uniform rain, mm/h
  double rain_duration = 0.0;   // uniform rain, minutes
  calendar_fields event_date;   // start of the uniform event
  // Per-cell arrays [0..N], allocated by the grid set-up.
  array1d<double> rain_rate, net_rain;  // rain intensity and the rain past the canopy, mm/h
  int interception = 0;  // canopy interception (cards interception_coeff, interception)
  array1d<double> intercept_capacity, intercept_coeff, intercept_storage;  // with interception
  // Rain application.
  double intercept_volume = 0.0;    // canopy interception of the run
  double rain_volume = 0.0;         // rain reaching the cells in the current event, net of the canopy
  double run_rain_volume = 0.0;     // all rain of the run, channel lakes included
  double step_rain_sum = 0.0;       // sum of the rates (mm/h) applied by the last application
  int rain_steps = 0;               // applications with rain in the current event
  int first_rain_pending = 0;       // set at event start, cleared by the first application with rain
  double first_rain_minutes = 0.0;  // minutes from the run start to the event's first rain
  int snow_present = 0;             // snow fell or lies on some cell
  // Seconds of the application that ran to its end in this pass (the snow
  // melt follows it); negative when none did.
  double rain_applied_s = -1.0;
  // Rain on the channel-network lakes: the running total that the channel
  // step shares, the event's and the run's.
  double chan_lake_rain_total = 0.0, chan_lake_rain_event = 0.0, chan_lake_rain_run = 0.0;
  double intercept_at_event_start = 0.0, event_intercept_vol = 0.0;  // run total at event start, event share
};
