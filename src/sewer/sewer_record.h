// sewer_record: the storm-sewer network: its clock, its exchange switches
// and its lines of the event balance (m3).
#pragma once

#include <memory>
#include <vector>

#include "base/alloc.h"
#include "base/clock.h"
#include "sewer/network_account.h"
#include "sewer/superlink_network.h"
#include "sewer/superlink_work.h"

// An inlet superjunction's grate captures of the event made while its head
// stood above its ground: without HIGH_HEAD_RELEASE a grate takes water
// whatever the head in its junction.
struct inlet_over_ground {
  double taken = 0.0;    // m3 taken in while the head stood above the ground
  double seconds = 0.0;  // the updates' seconds of those captures
  double highest = 0.0;  // the highest head above the ground then, m
  double all = 0.0;      // m3 taken in by the junction's grates in the event
};

// The network as read (superlink_network, sewer/superlink_network.h) is a
// base, so its tables read as members of the run.
struct sewer_record : superlink_network {
  process_clock superlink_clock;
  int superlink_gw_exchange = 0;  // the network exchanges water with groundwater
  int sewer_ov_exchange = 0;      // an inlet exchanged water with an overland cell in the last update
  int superlink_counter = 0;        // step counter of the network; 1 again at every event start
  int superlink_event_start = 0;    // set at every event start, cleared by the network step
  double superlink_init_volume = 0.0;  // network volume at the event's start, kept by the network step
  // Exchanges of the event: overland to and from the network, network to
  // the channels, groundwater into the tile drains; the network's storage at
  // the event's start and end.
  double vol_ov_to_sewer = 0.0, vol_sewer_to_ov = 0.0, vol_sewer_to_chan = 0.0, vol_gw_to_tile = 0.0;
  double vol_init_drains = 0.0, vol_final_drains = 0.0;
  // Water the outfalls' fixed heads gave the network beyond what their cells
  // and streams held, and water passed to fixed-head boundaries that have
  // neither (the event's, m3): the balance's inflow and outflow at the
  // network's fixed heads.
  double vol_bound_to_sewer = 0.0, vol_sewer_to_bound = 0.0;
  // Run totals for the end-of-run summary (m3).
  double ov_to_drains_total = 0.0, drains_to_ov_total = 0.0, drains_to_chan_total = 0.0, gw_to_tile_total = 0.0;
  double bound_to_drains_total = 0.0, drains_to_bound_total = 0.0;

  // ---- State of the network during the run ----
  // Groundwater inflow of input pipe k of superlink l (m3/s), [k][l], from the
  // last tile exchange; indep is made and stays 0.
  array2d<double> superlink_tile_flow, indep;
  // Per cell: tile inflow of the last exchange (m3/s), tile volume waiting
  // for the groundwater step (m3); tilerecharge_to_gw stays 0.
  array1d<double> Q_tile_grid, vol_tile_grid, tilerecharge_to_gw;
  array1d<int> superlink_junc_gnum;   // cell of each superjunction, 0 none
  array2d<int> superlink_node_gnum;   // cell of node k of superlink l, [k][l]
  // Overland discharge at inlet cells (m3/s): row 0 by superjunction, rows 1
  // and up by [node][superlink].
  array2d<double> flow_to_superlink;
  // Stream node and link that receive each type-999 superjunction.
  array1d<int> superlink_chan_con_node, superlink_chan_con_link;
  // Per superjunction: volume handed to the stream in the current channel
  // step (the channel step clears it), volume given back to the cells since
  // the last step (m3).
  array1d<double> superlink_outlet_vol, superlink_grid_return_vol;
  int sl_to_grid_flag = 0;     // the last update put water on the cells through an outlet
  int sl_to_stream_flag = 0;   // the last update sent water to a stream
  // The water standing on the cells the network exchanges with (m, by cell
  // number): every update copies the overland depths of those cells
  // (sl_exchange_cells, made at the run's first update) and its inlets,
  // releases and outlets work on the copy; sl_cells_taken then says so, and
  // the driver's exchange after the step puts the copy back on the overland
  // depths, wakes the routing the outlets fed, and clears the flag.
  std::vector<int> sl_exchange_cells;
  std::vector<double> sl_cell_depth;
  // The depth each of those cells was left with by the last update (m, NaN
  // before the first): the inlets re-run the step's capture from it.
  std::vector<double> sl_cell_depth_left;
  int sl_cells_taken = 0;
  // The overland depths at the start of a step that the surface and the
  // network take together in slices (m, by cell; the driver's coupling,
  // run/sewer_coupling.cpp): the water the step's rows put on a cell before
  // its routing is handed to the cell slice by slice. sl_depths_kept says
  // they were kept in this step.
  std::vector<double> sl_depth_at_step_start;
  int sl_depths_kept = 0;
  // That water, taken off the cells while the slices run (m, by cell), and
  // what each cell has had back so far: kept here so that a step in slices
  // allocates nothing once the run's first has sized them.
  std::vector<double> sl_step_water_held, sl_step_water_given;
  // The rain (mm/h) of every cell over the present slice, and the rain of
  // the whole step (mm/h x s, the slices' rates times their seconds): the
  // held water comes back as the rain falls (sized like the two above).
  std::vector<double> sl_slice_rain, sl_step_rain;
  double sl_storage = 0.0;     // water in the network after the last update, m3
  double sl_storage_start = 0.0;  // water in the network after the run's first update, m3
  double sl_storage_made = 0.0;   // water in the network when its state was made (its dry film), m3
  std::vector<inlet_over_ground> sl_inlets_over_ground;  // per superjunction 1..J, cleared at every event start
  // The network's continuity account of the event and of the run: in, out,
  // change in storage and the water the solver made (negative: lost).
  network_account sl_account_event, sl_account_run;
  // Updates made in the run, the hydraulic sub-steps they took and the
  // solves those needed.
  long sl_updates = 0, sl_substeps = 0, sl_solves = 0;
  std::unique_ptr<superlink_work> sl_work;
  superlink_network sl_net;  // SCRATCH  // the solver's state, made at the run's first update
};
