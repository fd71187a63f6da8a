// summary_view: what the summaries work on: the event and run summaries,
// the run's balance and the files written at the end of the run. The driver
// builds it from the run (run/output_view_of.h).
//
// A summary reports every process's volumes and totals, so it reads nearly
// every record. Besides the output record and the run's file handles it
// writes the final figures of the balance it closes into the records that
// keep them, named beside each.
#pragma once

#include "calibration/calibration_record.h"
#include "channel/channel_record.h"
#include "input/grid_record.h"
#include "output/output_record.h"
#include "output/run_files.h"
#include "base/cards.h"
#include "base/event_record.h"
#include "base/run_clock.h"
#include "base/run_control.h"
#include "sewer/sewer_record.h"
#include "subsurface/groundwater_record.h"
#include "subsurface/soil_record.h"
#include "surface/olake_record.h"
#include "surface/overland_record.h"
#include "surface/precip_record.h"
#include "transport/constituents_record.h"
#include "transport/sediment_record.h"
#include "weather/weather_record.h"

struct summary_view {
  output_record& output;
  run_files& files;
  const run_control& control;
  const calibration_record& calibration;
  const run_clock& clock;
  const grid_record& grid;
  const overland_record& overland;
  // The end of the run books the overland lakes' final volume
  // (olake_final_volume).
  olake_record& olake;
  // The run's summary books the constituents' final masses
  // (GLOBAL_MASS_FINAL, OV_MASS_FINAL, ...); the event's its error table
  // (con_events.errors).
  constituents_record& constituents;
  const channel_record& channel;
  const precip_record& rainfall;
  const event_record& event;
  const sediment_record& sediment;
  // The run's balance books the soil's run totals it closes on
  // (run_direct_evap_vol, init_soil_volume, run_evap_vol and the
  // Sacramento deep recharge in m3).
  soil_record& soil;
  // The Sacramento form of the balance sets the aquifer's initial volume
  // from the zones (gw_init_volume).
  groundwater_record& groundwater;
  const weather_record& weather;
  const sewer_record& sewer;
  const project_cards& project;
  const general_cards& general;
};
