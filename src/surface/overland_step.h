// The overland step of the time loop, its boundary conditions and the scan
// of the surface after it.
//
// Overland boundary types per cell: 0 none, 1 normal-depth outflow over the
// cell's open grid edges (parameter: the slope), 2 constant water level
// (parameter: the water-surface elevation, m), 3 water level from a time
// series, 4 inflow in ft3/s from a time series, 5 inflow in m3/s from a time
// series (parameter: the series index). Any other type does nothing.
#pragma once

struct input_record;
struct overland_view;

// Cubic metres per cubic foot.
inline constexpr double cubic_metres_per_cubic_foot = 0.0283168466;

// Run totals of the water that the boundary cells moved, m3.
struct ov_boundary_volumes {
  double slope_out = 0.0;  // drained by type-1 cells
  double head_out = 0.0;   // removed by type-2 and type-3 cells
  double head_in = 0.0;    // added by type-2 and type-3 cells
  double flow_in = 0.0;    // added by type-4 and type-5 cells
};

// The boundary value of every cell 1..n for time `now` (Julian days): the
// parameter for types 1 and 2, the series value for types 3 to 5 (integer
// part of the parameter as the series index), 0 otherwise.
void eval_ov_boundary(const input_record& input, int n, const int* boundary_type, const double* boundary_param, double* boundary_value,
                      double now);

// Applies the boundary cells 1..n for dt seconds (each cell changes only its
// own depth) and adds the volumes moved to `totals`. Returns 0, or the first
// cell (in cell order) of type 1 whose slope is negative or not a number,
// which the caller reports; such a cell drains nothing.
int apply_ov_boundary(int n, double* depth, const double* elevation, double dt, double dx, const double* roughness,
                      const int* rightcon, const int* leftcon, const int* belowcon, const int* abovecon,
                      const int* boundary_type, const double* boundary_value, ov_boundary_volumes& totals);

// True when the overland step routes in this pass: its clock is due and the
// grid has its depth and discharge arrays.
bool overland_routes_now(const overland_view& v);

// The overland step: boundary cells, routing and outlet. It leaves for the
// driver's rows that follow (run/overland_exchange.cpp): the routing mark
// (ov_routed), the erosion step's seconds (erosion_step_s) and the lake
// border volumes in lake_in_dv and lake_out_dv.
void overland_step(const overland_view& v);

// After a routed step (and the erosion), once the rain has stopped: the
// surface scanned again (ov_water_present, ov_flow_present). False after
// stopping the run on a depth that is not a number.
bool rescan_surface(const overland_view& v);

// The ADE and ADE-PC overland routing of one interval of dt seconds; returns
// the volume that left at the outlet, or -1 after a failure it reported.
double route_overland_ade(const overland_view& v, double dt);
