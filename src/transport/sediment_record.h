// sediment_record: soil erosion and sediment transport: the sediment
// options, the overland sediment record (only when soil erosion is on), the
// volumes moved by the last erosion step, and the wash load of the event.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/alloc.h"
#include "base/cards.h"
#include "transport/chan_sediment_record.h"
#include "transport/erosion_work.h"
#include "transport/sediment_event.h"

struct sediment_record {
  sediment_options sed_options;
  std::unique_ptr<ov_sed> ov_sediment;  // only when soil erosion is on
  // Overland sediment moved in the last erosion step, [cell][0..classes]
  // (entry 0 the all-class total), m3; filled by erosion_sediment_step.
  array2d<double> ov_sed_vol_eroded, ov_sed_vol_deposited;
  int chan_sediment = 0;       // channel sediment transport (explicit routing with erosion)
  int sed_location_count = 0;  // sediment output locations
  // Wash load at the outlet (trials that optimise sediment): peak m3/s, volume m3.
  double event_max_washload_q = 0.0, event_washload_vol = 0.0;
  sediment_events sed_events;  // what the event summary prints
  // 1 from the set-up of a continued run that carried the overland
  // suspension until its first event start, which leaves it suspended.
  int carried_suspension = 0;

  // ---- Size classes and overland erosion (init_overland_sediment) ----
  // 1 when erosion moves the sediment (soil_erosion below 10); 2 when the
  // classes travel as overland constituents instead.
  int sed_mode = 0;
  // Classes below the card sand_size are fine, the others sand; sed_class
  // (in ov_sed) lists the fine classes first, then the sand, each in table order.
  int num_fine_classes = 0, num_sand_classes = 0;
  array1d<int> sand;                    // per class 1..n: 1 sand, 0 fine
  array1d<double> settling_velocity;    // per class, m/s
  array1d<double> particle_density;     // per class, g per m3 of solids
  array2d<double> GLOBAL_MASS_SED, GLOBAL_VOL_SED;  // [class][0..4], run totals of later steps
  array2d<double> ov_sed_conc;          // [cell][class]
  array1d<int> channel_cells;           // per cell: 1 when the cell feeds a stream node
  // The erosion step's exchange with the channel lakes; made by the channel
  // sediment set-up when channel lakes exist (empty otherwise).
  array2d<double> sed_vol_overland_to_lake;  // [lake][class]: delivered by the overland, m3
  array2d<double> SS_conc_vol_lake;          // [lake][fine slot]: suspended volume per m3 of water
  array2d<double> SS_vol_lake_to_overland;   // [lake][fine slot]: released onto the land, m3 (booked when made)
  // Run totals of that exchange, m3: per class the net volume the overland
  // gave the lakes (delivered less released), and per lake (entry 0 the sum)
  // the sand the overland left on the lake's cells.
  std::vector<double> sed_to_lakes_total, lake_bank_sand_total;
  // Work arrays of the erosion step, and per cell whether it detaches in
  // the interval (not beside a lake).
  erosion_work ero_work;
  std::vector<unsigned char> ero_detaches;
  // Channel sediment: sand, bed and wash load of the network and its lakes
  // (only with chan_sediment).
  channel_sediment_state chan_sed;
  // The exchange the channel sediment step makes inside its pass over the
  // stream cells, filled by the driver: a node of `link` takes `share` of
  // the overland sediment of `cell` (node `node`), and the sediment-bound
  // constituents take the mass attached to it, before the cell's sediment
  // is reduced.
  std::function<void(int cell, int link, int node, double share)> lateral_sed_contam;
};
