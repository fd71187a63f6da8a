// soil_view: what the soil steps (infiltration, evapotranspiration of the
// soil zone, the Richards columns, the Sacramento accounting and the soil's
// event verbs) work on. The driver builds it (run/soil_view_of.h).
#pragma once

#include "channel/channel_record.h"
#include "input/grid_record.h"
#include "output/run_files.h"
#include "base/cards.h"
#include "base/event_record.h"
#include "base/run_clock.h"
#include "base/run_control.h"
#include "subsurface/groundwater_record.h"
#include "subsurface/soil_record.h"
#include "surface/olake_record.h"
#include "surface/overland_record.h"
#include "surface/precip_record.h"
#include "transport/constituents_record.h"

struct soil_view {
  soil_record& soil;
  // The aquifer's record, of this folder too: the soil steps book what they
  // hand the aquifer and the transport (gw_recharge's volumes, the
  // infiltrated and exfiltrated volumes of every cell) and read the water
  // table their columns stand on.
  groundwater_record& groundwater;
  // Infiltration takes its water from the surface water and exfiltration
  // returns it, cell by cell inside the method's own update, as the surface
  // evaporation of the soil zone and the Richards columns take it; at set-up
  // a water table read above the ground leaves there what it holds above the
  // ground (and stands at the ground: elevgw) (overland record).
  array1d<double>& ov_depth;
  array1d<double>& ov_depth_old;
  int& ov_active;  // the ponded table wakes the surface
  // The water that exfiltration carries up is booked in the same cell loop,
  // the overland constituent clocks move with the infiltration clock over a
  // dry period, and at set-up the mixing layer takes the top soil layer's
  // depth when no card set it (constituents record).
  safe_array<double>& soil_cell_work;
  safe_array_2d<double>& cell_subsurface_mass;
  // Read only, through the checked accessor, which marks an index outside.
  safe_array_2d<double>& gw_conc;
  std::array<process_clock, 11>& ov_contam_clocks;
  double& mixing_layer_depth;
  const overland_record& overland;
  const constituents_record& constituents;
  const run_files& files;
  const run_control& control;
  const run_clock& clock;
  const grid_record& grid;
  const olake_record& olake;
  const channel_record& channel;
  const precip_record& rainfall;
  const event_record& event;
  const project_cards& project;
};
