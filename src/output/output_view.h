// output_view: what the run's output writers work on: the time series, the
// maps, the link/node files, the hydrographs, the downstream model's fluxes,
// the XY files, the storm-sewer and nutrient files. The driver builds it from
// the run (run/output_view_of.h); the output folder sees the run through it
// alone.
//
// The writers report on every process, so they read nearly every record.
// They write the output record and the run's file handles; the few members
// of other records they write are named alone, each with what and why.
#pragma once

#include "channel/channel_record.h"
#include "input/grid_record.h"
#include "input/input_record.h"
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

struct output_view {
  output_record& output;
  run_files& files;
  // The coupling and Q5 segment maps are read onto the grid by input/'s
  // reader, which leaves each map's header in the grid's map_header.
  raster_header& map_header;
  // The coupling exchange reads the outer model's roughness map into the
  // overland, and its moisture and conductivity maps into the soil.
  array1d<double>& roughness;
  array1d<double>& theta_init;
  array1d<double>& ksat;
  // The recharge maps keep the recharge at the last map, from which the
  // next one is measured (groundwater record).
  array1d<double>& cum_gw_recharge_prev;
  // The nutrient files are held by the constituents, and the nutrient
  // outputs take their totals from the nutrient state's own sums.
  std::array<file_handle, vok_output_species>& out_hyd_conc_files;
  std::array<file_handle, vok_output_species>& out_hyd_mass_files;
  vok_parts& vok_state;
  // The channel sediment flux map sums each written step's flux into the
  // sediment's running total (chan_sed.qsmax_total).
  array2d<double>& qsmax_total;
  // The XY set-up completes the XY records the cards hold and opens their
  // files; a soil type map card left out is filled from the mapping table.
  ::xy_input& xy_input_card;
  ::xy_output& xy_output_card;
  std::string& soil_type_map;
  const grid_record& grid;
  const overland_record& overland;
  const olake_record& olake;  // the ponds' levels for the depth and flood maps
  const soil_record& soil;
  const groundwater_record& groundwater;
  const sediment_record& sediment;  // the sediment series files its options hold
  const constituents_record& constituents;
  const project_cards& project;
  const run_control& control;
  const run_clock& clock;
  const channel_record& channel;
  const precip_record& rainfall;
  const event_record& event;
  const input_record& input;
  const sewer_record& sewer;
  const general_cards& general;
  const precip_cards& precip;
  // The optimisation output is written (card OPTIMIZE, or a calibration trial).
  const int& optimize;
};
