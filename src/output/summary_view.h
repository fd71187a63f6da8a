// summary_view: what the summaries work on: the event and run summaries,
// the run's balance and the files written at the end of the run. The driver
// builds it from the run (run/output_view_of.h).
//
// A summary reports every process's volumes and totals, so it reads nearly
// every record. It writes the output record and the run's file handles; the
// final figures of the balance it closes it books into the records that keep
// them, each member named alone with what and why.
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
  // The end of the run books the overland lakes' final volume.
  double& olake_final_volume;
  // The run's summary books the constituents' final masses, which its
  // constituent balances close on.
  safe_array<double>& GLOBAL_MASS_FINAL;
  safe_array<double>& OV_MASS_FINAL;
  safe_array<double>& OV_LAND_MASS_FINAL;
  safe_array<double>& soil_mass_final;
  // ... and the errors of those balances, per constituent.
  safe_array<double>& soil_mass_error;
  safe_array<double>& OV_MASS_ERROR;
  safe_array<double>& GLOBAL_MASS_CON_ERROR;
  // The overland block books the mass still attached to suspended sediment,
  // and the watershed's outflow takes the attached mass that left with the
  // sediment and what the overland lost to the soil or the aquifer.
  safe_array<double>& sed_attached_susp;
  safe_array<double>& GLOBAL_MASS_OUT;
  // The event's summary books each constituent's balance errors.
  std::vector<constituent_errors>& con_event_errors;
  // The run's balance books the soil's run totals it closes on: the long
  // run's direct evaporation, and in the Sacramento form the soil's initial
  // volume, the evaporation and the deep recharge in m3 (sac_run.deep_recharge).
  double& run_direct_evap_vol;
  double& init_soil_volume;
  double& run_evap_vol;
  double& sac_deep_recharge;
  // The Sacramento form of the balance sets the aquifer's initial volume
  // from the zones.
  double& gw_init_volume;
  const run_control& control;
  const calibration_record& calibration;
  const run_clock& clock;
  const grid_record& grid;
  const overland_record& overland;
  const olake_record& olake;
  const constituents_record& constituents;
  const channel_record& channel;
  const precip_record& rainfall;
  const event_record& event;
  const sediment_record& sediment;
  const soil_record& soil;
  const groundwater_record& groundwater;
  const weather_record& weather;
  const sewer_record& sewer;
  const project_cards& project;
  const general_cards& general;
};
