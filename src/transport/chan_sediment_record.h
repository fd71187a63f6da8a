// The sediment of the channel network and its lakes: sand and erodible bed
// material per node, wash load per node and lake, the lateral sediment from
// the overland, bed elevations, rates across the nodes' downstream faces and
// the run and event totals. Volumes are m3 of solids, rates m3/s.
//
// Per-node arrays are [node][link][slot] over the channel extents; the flat
// arrays are indexed link x node_extent + node (node_extent = MAXNODES + 1).
#pragma once

#include <vector>

#include "base/alloc.h"
#include "transport/sediment_event.h"

// What the channel sediment reads of the size classes, copied from the
// overland set-up at the channel set-up: classes 1..n with the fine classes
// first in `sed_class` (positions 1..nfine) and then the sand classes.
struct chan_sed_classes {
  int n = 0, nfine = 0, nsand = 0;
  std::vector<int> sed_class;            // 1..n: class at each position
  std::vector<double> settling_velocity;  // per class, m/s
  std::vector<double> particle_density;   // per class, g per m3 of solids
  std::vector<double> spec_grav;          // per class
  double viscosity = 1.0e-6;              // kinematic viscosity of the water, m2/s
  double sand_size = 0.0;                 // mm
  double porosity = 0.0;                  // bed porosity (card sed_porosity)
  // The fine position m, or the sand slot s, as a class number.
  int fine_class(int m) const { return sed_class[static_cast<std::size_t>(m)]; }
  int sand_class(int s) const { return sed_class[static_cast<std::size_t>(nfine + s)]; }
};

// One channel lake's wash load and sand, per fine position m (entry 0 the
// sum) unless said.
struct chan_sed_lakes {
  int count = 0;
  // With the overland's sed_vol_overland_to_lake ([lake][class], from the
  // overland cells since the last channel step) and SS_conc_vol_lake
  // ([lake][0..nfine], volume concentration) of the sediment record.
  array2d<double> SS_vol_lake, SS_conc_lake, SS_vol_lake_settled;  // [lake][0..nfine]
  array2d<double> SS_vol_chan_to_lake, SS_vol_lake_to_chan;        // [lake][0..nfine], run totals
  array2d<double> lake_depo_vol;             // [lake][0..nsand+1]: sand into the lake, run total
  std::vector<int> num_lake_cells;           // cells whose lake_mask names the lake
  double GLOBAL_SS_vol_lake_to_chan = 0.0, GLOBAL_SS_vol_chan_to_lake = 0.0, GLOBAL_SS_vol_lake_settled = 0.0;
  double GLOBAL_sed_vol_overland_to_lake = 0.0;
  // Per lake: wash load settled and wash load from the overland over the run.
  std::vector<double> settled_total, from_land_total;
};

// The work arrays of the sand and wash-load steps: sized at the first call
// of a run (a run's record is new, so they start zeroed) and grown when the
// network needs more.
struct chan_sed_work {
  std::vector<double> sand_rate;                          // per flat node
  std::vector<double> advect_flux, temp_flux, temp_conc;  // [flat node x (nfine + 1)]
  std::vector<double> temp_mass;                          // [node][link][0..nfine] flattened
  std::vector<double> withdrawn, change;                  // nfine + 2
  std::vector<double> structure_flux;                     // nfine + 1: one structure link's transfer
};

struct channel_sediment_state {
  int allocated = 0;
  chan_sed_classes classes;
  array2d<double> new_bel, org_bel;       // [node][link], m
  array2d<double> min_bel;                // [node][link]: bel - max_eros at the first bed update
  int min_bel_set = 0;
  array3d<double> ch_sand_vol;            // [node][link][0..nsand+1]: sand slots, bed slot nsand+1, 0 the sum
  array3d<double> ch_wash_vol;            // [node][link][0..nfine]
  array3d<double> qlat_sed, qlat_tot_sed; // [node][link][class]
  array2d<double> ch_sand_vol0;           // [bplink][node]: reference bed volume of the erodible break-point nodes
  array2d<double> SS_node_conc_vol, chan_sed_conc;  // [flat node][0..n]
  array2d<double> qsmax;                  // [flat node][0..n+1]: 1..nfine wash, nfine + s sand slot s
  array2d<double> qsmax_total;            // [node][link], for the writers
  std::vector<double> sand_out_rate;      // 0..nsand+1 (n + 2 entries)
  std::vector<double> wash_out_rate;      // 0..nfine
  std::vector<double> sed_to_chan_total, sed_to_chan_event;  // per class, 0 the fine classes
  std::vector<double> sand_lat_in;        // per sand slot, this channel step
  // Run totals: sand and wash load from the overland into the routed nodes,
  // out at the outlet, between channels and lakes, and wash load dropped by
  // nodes that ran dry; the initial erodible bed material.
  double tot_sand_out = 0.0, tot_wash_out = 0.0, tot_sand_from_overland = 0.0, tot_wash_settled_lakes = 0.0;
  double net_wash_into_lakes = 0.0, init_sand_vol = 0.0;
  double tot_wash_from_overland = 0.0, tot_sand_to_lakes = 0.0, tot_wash_lost_dry = 0.0;
  // The wash load a continued run carried in (init_sand_vol then holds the
  // sand it carried), and 1 when it did.
  double init_wash_vol = 0.0;
  int carried = 0;
  // The event: the stores and run totals at its start, and the peak
  // wash-load outlet rate.
  double event_start_sand = 0.0, event_start_wash = 0.0;
  double event_start_sand_out = 0.0, event_start_sand_in = 0.0, event_start_sand_to_lakes = 0.0;
  double event_start_wash_out = 0.0, event_start_wash_in = 0.0, event_start_wash_to_lakes = 0.0,
         event_start_wash_from_lakes = 0.0, event_start_wash_lost = 0.0;
  double event_start_lake_settled = 0.0, event_start_lake_from_land = 0.0, event_start_lake_sand = 0.0,
         event_start_lake_bank_sand = 0.0;
  std::vector<lake_sediment_event> event_start_lakes;  // per lake, the accounts at the start
  double event_wash_max_rate = 0.0;
  chan_sed_lakes lakes;
  chan_sed_work work;
};
