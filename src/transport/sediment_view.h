// sediment_view: what the soil erosion and channel sediment steps work on.
// The driver builds it from the run (run/sediment_view_of.h); the sediment
// steps see the run through it alone.
//
// The sediment record is writable. The erosion step also keeps three
// members of the constituents record for the sediment-bound constituents,
// and the set-up opens two sediment files of the run's file handles, each
// member alone; the rest is read only. What the channel sediment step leaves in other records (the
// channel's lateral sediment volumes cleared, the calibration's running
// wash load at the sediment locations) the driver's row after it does
// (run/channel_sediment_exchange.cpp).
#pragma once

#include "channel/channel_record.h"
#include "input/grid_record.h"
#include "input/input_record.h"
#include "output/output_record.h"
#include "output/run_files.h"
#include "base/cards.h"
#include "base/run_clock.h"
#include "surface/overland_record.h"
#include "surface/precip_record.h"
#include "transport/constituents_record.h"
#include "transport/sediment_record.h"

struct sediment_view {
  sediment_record& sediment;
  // The erosion step books, per class, the volume that leaves through the
  // outlet and the volumes that cross each cell's faces, which the
  // sediment-bound constituents travel with (constituents record).
  array1d<double>& outlet_sed_volume;
  array2d<double>& ov_sed_vol_qsx;
  array2d<double>& ov_sed_vol_qsy;
  // The set-up opens the sediment location files (run files).
  file_handle& in_sed_loc_file;
  file_handle& sed_location_out_file;
  const constituents_record& constituents;
  const run_files& files;
  const run_clock& clock;
  const grid_record& grid;
  const overland_record& overland;
  const channel_record& channel;
  const precip_record& rainfall;
  const input_record& input;
  const output_record& output;
  const project_cards& project;
  const general_cards& general;
};
