// groundwater_record: the saturated groundwater model: switches, its clock,
// the per-cell aquifer arrays, the exchange volumes with the soil and the
// transport, and the groundwater lines of the event balance (m3).
#pragma once

#include <vector>

#include "base/alloc.h"
#include "base/clock.h"
#include "subsurface/well_entry.h"

struct groundwater_record {
  process_clock groundwater_clock;
  int lsor_order = 1;          // line order of the sweeps: 1 first to last, 2 last to first
  int gw_at_surface = 0;       // the water table has reached the ground in some cell during the run
  int gw_exfil_any = 0;        // it does so at this groundwater step
  int gw_simulation = 0;       // saturated groundwater model (needs water_table)
  double gw_timestep = 0.0;    // s
  int water_table = 0;
  int gw_assign_theta = 0;     // with water_table only
  // Per cell [0..N]: water-table elevation, flux and aquifer bottom (also
  // allocated for groundwater without the Richards method).
  array1d<double> elevgw, gw_flux, bottom_elev;
  array1d<int> gwbound;        // water table, stream losses or channel constituents / sediment
  array1d<double> gw_river_vol;  // with those and explicit channel routing
  // Exchange volumes of groundwater and transport (groundwater, constituents, nutrients or method 4).
  array1d<double> ov_infil_volume, ov_exfil_volume, gw_recharge_volume, gw_lateral_volume, soil_et_volume,
      soil_drain_volume, gw_sink_volume;
  // Groundwater model (card gw_simulation). gw_trickery: the volume change
  // (cm, into the aquifer) that rebuilding a Richards column after the table
  // moved leaves for the aquifer; gw_trickery_step: its sum over the step.
  array1d<double> gw_kx, gw_ky, gw_porosity, gw_storage, gw_dx, gw_dy, gw_static_flux, gw_well_rate, gw_leakage,
      gw_head_old, gw_trickery, gw_trickery_step, cum_gw_recharge_prev, gw_sink, gw_lateral_flux;
  array1d<int> num_unsat_cells;
  // With the Richards columns, per cell [0..N] at the run's start: the head
  // (m) and the water of the aquifer and the column together (m).
  std::vector<double> richards_start_head, richards_start_water;
  // The volumes the storm sewer's tile drains took from each cell since the
  // last step (m3), handed over by the driver (hand_over_tile_drain_volumes)
  // and taken by the solver; sized when the network has tile drains.
  array1d<double> gw_tile_volume;
  // The solver, per cell: the net sink (m/s, positive out of the aquifer),
  // the saturated thickness (m), the transmissivities (m2/s), the five
  // coefficients and the right-hand side of the cell's equation; the lake
  // exchange volume since the last step (m3, positive from the aquifer to the
  // lake); the head at the start of a sub-step and the last two Picard
  // iterates (m); what a sub-step moved into and out of each free cell
  // across head boundaries (m3); the water holding a dry cell's table at
  // the floor added in the sub-step (m3, -1 for a cell not held).
  array1d<double> gw_net_sink, gw_sat_thick, gw_tx, gw_ty, gw_coef_above, gw_coef_left, gw_coef_diag,
      gw_coef_right, gw_coef_below, gw_rhs, lake_source, substep_head, iterate_new, iterate_old,
      substep_bound_in, substep_bound_out, substep_floor_lift;
  // Wells: from the WELL_TABLE table (wells_from_table) or the static flux
  // table (static_flux_card: its card was given); the type-6 cells, then the
  // table's count line; the type-3 cells; the wells of the run; the cells of
  // the well-level output, 1..num_well_cells.
  int wells_from_table = 0, static_flux_card = 0, static_flux_count = 0, dyn_well_count = 0;
  std::vector<well_entry> well_list;
  int num_well_cells = 0;
  array1d<int> well_row, well_column;
  // The tridiagonal system (sub-, main and super-diagonal, right-hand side)
  // of the groundwater line sweeps and the Richards columns.
  array1d<double> A, B, C, D;
  // The event: exchanges with the channels, the channel lakes and the
  // unsaturated zone (Richards), and the gains and losses at the XY boundary.
  double vol_gw_to_chan = 0.0, vol_chan_to_gw = 0.0, vol_gw_to_lakes = 0.0, vol_lakes_to_gw = 0.0;
  double vol_gw_to_unsat = 0.0;
  // Seconds of the groundwater step that ran to its end in this pass (the
  // still channels' exchange follows it); negative when none did.
  double gw_step_taken_s = -1.0;
  double gw_xy_gain = 0.0, gw_xy_loss = 0.0;
  // Run totals for the end-of-run summary (m3): the aquifer at the start,
  // the volume left by rebuilding the Richards columns, the solver's net
  // input, the fixed-head boundaries, leakage, pumping, the tile drains, the
  // exchanges with the streams and channel lakes, and the XY boundaries.
  double gw_init_volume = 0.0, gw_trickery_total = 0.0, gw_net_input_total = 0.0, gw_head_bound_total = 0.0;
  // The head boundaries by direction: what they gave the aquifer and what
  // they took from it (gw_head_bound_total is the first less the second).
  double gw_head_bound_in_total = 0.0, gw_head_bound_out_total = 0.0;
  double gw_leakage_total = 0.0, gw_pumping_total = 0.0, gw_tile_total = 0.0;
  double river_to_gw_total = 0.0, gw_to_river_total = 0.0, lakes_to_gw_total = 0.0, gw_to_lakes_total = 0.0;
  double gw_xy_gain_total = 0.0, gw_xy_loss_total = 0.0;
  // Methods 2 and 3: the water the drained column between the soil zone and
  // the table held at the start (m3; part of the soils' initial volume).
  double gw_drained_init_volume = 0.0;
};
