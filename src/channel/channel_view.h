// channel_view: what the channel network's steps work on. The driver builds
// it from the run (run/channel_view_of.h); the channel folder sees the run
// through it alone.
//
// The channel record is the network's own, writable. The channel step is
// where the network meets the overland, the soil, the aquifer, the
// constituents and the calibration inside its own sub-steps, so a few other
// records are writable too, each for the exchange named beside it; the rest
// is read only.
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
  // and the network (ov_depth); the step keeps the outlet's discharge and
  // volumes (outlet_discharge, event_outlet_vol, tot_outlet_vol).
  overland_record& overland;
  // The lateral exchange routes the Sacramento outflow into the streams
  // and books it (sac_run.routed_volume).
  soil_record& soil;
  // Every routing sub-step books the seepage volumes it moved for the
  // aquifer (gw_river_vol, lake_source).
  groundwater_record& groundwater;
  // The routing keeps, per sub-step, the lake-bed seepage the lake
  // constituents carry (lake_cell_gw_volume); the step leaves the point
  // sources' mass (chan_point_mass_flux) and the outlet volume
  // (chan_outlet_volume) for the channel constituents.
  constituents_record& constituents;
  // Every routing sub-step adds the flow past the calibration's locations
  // (optim_location_volume).
  calibration_record& calibration;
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
