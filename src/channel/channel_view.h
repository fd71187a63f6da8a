// channel_view: what the channel network's steps work on. The driver builds
// it from the run (run/channel_view_of.h); the channel folder sees the run
// through it alone.
//
// The channel record is the network's own, writable. The channel step is
// where the network meets the overland, the soil, the aquifer, the
// constituents and the calibration inside its own sub-steps, so a few
// members of those records are writable too, each alone, for the exchange
// named beside it; the records themselves are read only.
#pragma once

#include "calibration/calibration_record.h"
#include "channel/channel_record.h"
#include "input/grid_record.h"
#include "output/output_record.h"
#include "base/cards.h"
#include "base/event_record.h"
#include "base/run_clock.h"
#include "base/run_control.h"
#include "sewer/sewer_record.h"
#include "subsurface/groundwater_record.h"
#include "subsurface/soil_record.h"
#include "surface/overland_record.h"
#include "surface/precip_record.h"
#include "transport/constituents_record.h"
#include "transport/sediment_record.h"

struct channel_view {
  channel_record& channel;
  // The lateral exchange and the lake edges move water between the cells
  // and the network.
  array1d<double>& ov_depth;
  // The step keeps the outlet's discharge and volumes of the overland.
  double& outlet_discharge;
  double& event_outlet_vol;
  double& tot_outlet_vol;
  // The lateral exchange routes the Sacramento outflow into the streams
  // and books it (the soil's sac_run.routed_volume).
  double& sac_routed_volume;
  // Every routing sub-step books the seepage volumes it moved for the
  // aquifer.
  array1d<double>& gw_river_vol;
  array1d<double>& lake_source;
  // The set-up makes the cells a loss lake floods lake boundaries of the
  // aquifer.
  array1d<int>& gwbound;
  // The step leaves the point sources' mass and the outlet volume for the
  // channel constituents; the routing keeps, per sub-step, the lake-bed
  // seepage the lake constituents carry.
  array2d<double>& chan_point_mass_flux;
  double& chan_outlet_volume;
  std::vector<double>& lake_cell_gw_volume;
  // Every routing sub-step adds the flow past the calibration's locations.
  std::vector<double>& optim_location_volume;
  const overland_record& overland;
  const soil_record& soil;
  const groundwater_record& groundwater;
  const constituents_record& constituents;
  const calibration_record& calibration;
  const run_control& control;
  const run_clock& clock;
  const grid_record& grid;
  const precip_record& rainfall;
  const event_record& event;
  const output_record& output;
  const sediment_record& sediment;
  const sewer_record& sewer;
  const project_cards& project;
};
