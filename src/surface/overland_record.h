// overland_record: the overland process: its switches, the per-cell surface
// arrays, the dikes, wetlands and boundary cells, and the overland totals of
// the event and of the run. Volumes in m3, depths in m, discharges in m3/s.
#pragma once

#include <array>
#include <vector>

#include "input/table_records.h"
#include "base/alloc.h"
#include "base/clock.h"
#include "surface/routing_state.h"

// One dike low spot: a stretch of dike between two cells over which water
// may cross. Side codes: 1 top, 2 right, 4 bottom, 8 left.
struct low_spot {
  int spot_row = 0;
  int spot_col = 0;
  int side = 0;
  double width_fraction = 0.0;  // of the cell size, 0.0 to 1.5
  double crest_elev = 0.0;      // m
  double spot_flow = 0.0;       // flow over the spot in the last step
};

struct overland_record {
  process_clock overland_clock;
  int ade_sweep = 1;      // sweep order of the ADE scheme, alternating 1 and 2
  // What the overland routing carries from call to call within the run (sweep
  // order, last sub-step, run counters) and its work arrays.
  overland_routing_state ov_routing;
  int ov_active = 0;      // the overland process is active
  double outlet_discharge = 0.0;  // outlet discharge of the current step, m3/s (the channel step
                                  // sets it when channels run)
  // A storm-sewer outfall hands its water to the outlet cell after each
  // step (set by the sewer's set-up): the explicit schemes drain the cell as
  // its depth falls over each sub-step (substep_outlet::falling).
  int outlet_takes_lumps = 0;
  // Switches and values of the run parameters. Card values that are copied
  // unchanged stay in the card records (project, general, precip).
  int roughness_map = 0;           // roughness by map or mapping table
  int wetlands = 0;                // the mapping table has wetlands
  double uniform_retention = 0.0;  // uniform retention depth, 0 without the uniform card
  int overland_backwater = 0;      // with explicit channel routing only
  // Per-cell arrays [0..N], used from cell 1; allocated zero-filled by the
  // grid set-up unless noted.
  array1d<double> elevation;            // surface elevation, m
  array1d<double> slope_x, slope_y;     // toward the right / lower neighbour, positive downhill
  array1d<double> ov_depth, ov_depth_old;  // overland depth and its copy, m
  array1d<double> max_depth;            // largest depth (card flood_grid)
  array1d<double> ov_dh;                // depth change of the last routing pass, m
  array1d<double> ov_qx, ov_qy;         // face discharges, m3/s
  array1d<double> ov_xvol, ov_yvol;     // face volumes of the interval, m3
  array1d<double> ov_pred_depth, ov_pred_flux;  // predictor depths and discharges
  array1d<double> retention_depth;      // m
  array1d<double> roughness;            // Manning n
  array1d<int> dike_mask;  // side codes carrying a dike (1 top, 2 right, 4 bottom, 8 left); read_dike_map
  std::vector<low_spot> low_spots;  // entries 1..low_spot_count, in file order
  int low_spot_count = 0;
  // Overland inputs: wetlands, boundary cells, the starting surface volume
  // and the point sources (surface/overland_inputs.h).
  array1d<int> wetland_mask;               // wetland number of the cell, 0 none; read_wetlands
  int wetland_count = 0;
  array1d<::wetland_props> wetland_props;  // records 1..wetland_count
  int wetlands_placed = 0;                 // the wetland cells hold their initial depth, surfaces lowered
  array1d<int> boundary_type;              // 0 none, 1 to 5 (ov_boundary_kind); read_ov_boundary
  array1d<double> boundary_value;          // the type as read; the overland step's value of the step
  array1d<double> boundary_param;          // slope, water level or time-series index
  array1d<double> point_source_rate;       // m3/s per cell; allocated by the constituent set-up
  double initial_surface_volume = 0.0;     // m3 on the cells outside the lakes at the start; init_ov_volume,
                                           // the wetlands' initial water added when it is placed
  double point_source_total = 0.0;         // m3 of point-source inflow in the run
  double point_source_volume = 0.0;        // m3 of point-source inflow in the event; cleared at event start
  // Julian time by which the infiltration must run again to take up the
  // point sources' water, left by ov_point_source_step for the driver's
  // wake_infiltration_for_point_sources; negative when nothing is left.
  double point_source_wake_time = -1.0;
  // Outflow and boundary totals of the overland step (m3): outflow of the
  // event and of the run (the channel step adds to both too), the four
  // boundary totals of the run (slope out, head out, head in, discharge in)
  // and the run's mass clean-up.
  double event_outlet_vol = 0.0, tot_outlet_vol = 0.0;
  double vol_slope_bound_out = 0.0, vol_head_bound_out = 0.0, vol_head_bound_in = 0.0, vol_flow_bound_in = 0.0;
  double ov_cleanup_total = 0.0;
  // Overland step (surface/overland_step.h).
  int ov_water_present = 0;     // some cell outside the lakes holds more than 1e-16 m
  int ov_flow_present = 0;      // some face outside the lakes carries more than 1e-16 m3/s
  int ov_routed = 0;            // the step routed in this pass (the lake border volumes wait for the driver)
  double erosion_step_s = -1.0;  // the step's seconds when its flow asks the erosion step, -1 none; the driver's
                                 // erosion row takes them
  // 1 in a run continued from hot starts whose run before ended with its
  // surface flowing (the hot start keeps no face discharges): its first step
  // erodes as that run's next step would. Cleared by that step.
  int flow_carried = 0;
  double contam_out_vol = 0.0;  // outlet outflow (m3) for the overland constituent sources, which clear it
  // The event's surface stores and the snapshots of the run totals taken at
  // its start, with the event's share of each (run total at the end minus
  // the snapshot).
  double vol_init_ov = 0.0, vol_remaining_surface = 0.0;
  double cleanup_at_event_start = 0.0, event_cleanup_vol = 0.0;
  std::array<double, 4> bound_at_event_start{}, event_bound_vol{};  // slope out, head out, head in, flow in
  // Hold of the last event while water is still on the surface: the surface
  // volume and the time it was last seen falling.
  double surface_hold_volume = -1.0;
  double surface_hold_time = 0.0;
};
