// groundwater_record: the saturated groundwater model: switches, its clock,
// the per-cell aquifer arrays, the exchange volumes with the soil and the
// transport, and the groundwater lines of the event balance (m3).
#pragma once

#include "run/alloc.h"
#include "run/clock.h"

struct groundwater_record {
  process_clock groundwater_clock;
  int gw_sweep = 1;            // sweep order of the groundwater solver, alternating 1 and 2
  int gw_at_surface = 0;       // the water table reaches the ground in some cell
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
  // The tridiagonal system (sub-, main and super-diagonal, right-hand side)
  // of the groundwater line sweeps and the Richards columns.
  array1d<double> A, B, C, D;
  // The event: exchanges with the channels, the channel lakes and the
  // unsaturated zone (Richards), and the gains and losses at the XY boundary.
  double vol_gw_to_chan = 0.0, vol_chan_to_gw = 0.0, vol_gw_to_lakes = 0.0, vol_lakes_to_gw = 0.0;
  double vol_gw_to_unsat = 0.0;
  double gw_xy_gain = 0.0, gw_xy_loss = 0.0;
  // Run totals for the end-of-run summary (m3): the aquifer at the start,
  // the volume left by rebuilding the Richards columns, the solver's net
  // input, the fixed-head boundaries, leakage, pumping, the tile drains, the
  // exchanges with the streams and channel lakes, and the XY boundaries.
  double gw_init_volume = 0.0, gw_trickery_total = 0.0, gw_net_input_total = 0.0, gw_head_bound_total = 0.0;
  double gw_leakage_total = 0.0, gw_pumping_total = 0.0, gw_tile_total = 0.0;
  double river_to_gw_total = 0.0, gw_to_river_total = 0.0, lakes_to_gw_total = 0.0, gw_to_lakes_total = 0.0;
  double gw_xy_gain_total = 0.0, gw_xy_loss_total = 0.0;
};
