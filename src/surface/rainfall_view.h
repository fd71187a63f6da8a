// rainfall_view: what the precipitation works on: the event file's set-up
// scan, the loading of an event, the spreading of its rates over the cells
// and the rain application. Its own record first, writable; then what it
// writes of others, each with its reason; then what it reads, const. The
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
  // Writes the event's state: the set-up scan lists the events and their
  // starts (num_events, event_start_times, event_number, events_ended); the
  // loading of an event and the spreading of its records move the event on
  // (event_state, event_number, record_index, record_count,
  // next_record_time, rain_falling, event_in_progress, the uniform storm's
  // start and applications).
  event_record& event;
  // Writes ov_depth: the rain of a step lands on the cells as depth (ov_dh,
  // the routing's work array, cleared with it).
  overland_record& overland;
  // Writes the rain of an overland lake into its pending change and asks for
  // the lake step (olake_step_needed).
  olake_record& olake;
  // Writes lake_volume: rain on a channel lake goes straight into its volume.
  channel_record& channel;
  // Writes lake_rain_volume: the lake constituents book the rain's mass from
  // the volume that fell on each channel lake since their last booking.
  constituents_record& constituents;
  // Writes snow_swe: rain on frozen ground of a long-term run is kept as snow.
  soil_record& soil;
  // Writes: the event file's handle advances as events are read; the set-up
  // opens the optimisation output of a calibration trial and the RUX event
  // list.
  run_files& files;
  // Writes long_term, cleared for a RUX run, which simulates one event.
  run_control& control;
  // Writes optim_location_peak and optim_location_volume, sized when the
  // set-up opens the optimisation output.
  calibration_record& calibration;
  const run_clock& clock;
  const grid_record& grid;
  const weather_record& weather;  // the period of the weather data, the hour's air temperature
  const project_cards& project;
  const precip_cards& precip;
};
