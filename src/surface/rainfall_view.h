// rainfall_view: what the precipitation works on: the event file's set-up
// scan, the loading of an event, the spreading of its rates over the cells
// and the rain application. Its own record first, writable; then each
// member of another record it writes, alone, with its reason; then the
// records it reads, const. The
// driver builds it (run/rainfall_view_of.h).
#pragma once

#include "calibration/calibration_record.h"
#include "channel/channel_record.h"
#include "input/grid_record.h"
#include "output/run_files.h"
#include "base/cards.h"
#include "base/event_record.h"
#include "base/run_clock.h"
#include "base/run_control.h"
#include "subsurface/soil_record.h"
#include "surface/olake_record.h"
#include "surface/overland_record.h"
#include "surface/precip_record.h"
#include "transport/constituents_record.h"
#include "weather/weather_record.h"

struct rainfall_view {
  precip_record& rainfall;
  // The event's state (event control's record): the set-up scan lists the
  // events and their starts; the loading of an event and the spreading of
  // its records move the event on.
  std::array<double, max_events>& event_start_times;
  int& num_events;
  int& events_ended;
  int& event_state;
  int& event_number;
  int& record_index;
  int& record_count;
  double& next_record_time;
  int& uniform_rain_steps;
  double& uniform_rain_start;
  int& rain_falling;
  int& event_in_progress;
  // The rain of a step lands on the cells as depth (ov_dh, the routing's
  // work array, cleared with it).
  array1d<double>& ov_depth;
  array1d<double>& ov_dh;
  // The rain of an overland lake goes into its pending change, and the lake
  // step is asked for.
  std::vector<olake_data>& olakes;
  int& olake_step_needed;
  // Rain on a channel lake goes straight into its volume.
  array1d<double>& lake_volume;
  // The lake constituents book the rain's mass from the volume that fell on
  // each channel lake since their last booking.
  std::vector<double>& lake_rain_volume;
  // Rain on frozen ground of a long-term run is kept as snow.
  array1d<double>& snow_swe;
  // The event file's handle advances as events are read; the set-up opens
  // the optimisation output of a calibration trial and the RUX event list.
  file_handle& precip_file_file;
  file_handle& optimize_file;
  file_handle& rux_summary_file;
  // Cleared for a RUX run, which simulates one event.
  int& long_term;
  // Sized when the set-up opens the optimisation output.
  std::vector<double>& optim_location_peak;
  std::vector<double>& optim_location_volume;
  const event_record& event;
  const overland_record& overland;
  const olake_record& olake;
  const channel_record& channel;
  const constituents_record& constituents;
  const soil_record& soil;
  const run_files& files;
  const run_control& control;
  const calibration_record& calibration;
  const run_clock& clock;
  const grid_record& grid;
  const weather_record& weather;  // the period of the weather data, the hour's air temperature
  const project_cards& project;
  const precip_cards& precip;
};
