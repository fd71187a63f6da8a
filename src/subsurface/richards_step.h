// The Richards column step: the mixed pressure-head form of Richards'
// equation on every cell's column, implicit in the heads (one tridiagonal
// solve per iteration), with sub-steps that follow the largest content
// change, an upper boundary that switches between a supplied flux, a ponded
// head and a saturated surface, root uptake for soil evaporation, and a
// fixed head (water table) or free drainage at the bottom. Centimetres and
// hours throughout.
#pragma once

#include "subsurface/richards_curves.h"
#include "subsurface/richards_work.h"

struct soil_view;

// The cards of the step.
struct richards_settings {
  int curve = curve_brooks_corey;
  int k_option = 2;      // face conductivity: 1 weighted arithmetic mean, 2 geometric mean
  int upper_option = 1;  // surface face under a head: 2 saturated, 3 mean with saturation, else upstream
  int iter_max = 1;      // iterations of a flux-boundary sub-step
  double weight = 1.0;   // weight of the upper node in the arithmetic mean
  double dtheta_max = 0.0025;
  bool water_table = false;
  bool long_term = false;
};

// One cell's state besides its column.
struct richards_cell {
  int numcells = 0;
  int bound_type = 1;       // 1 flux, 2 head, 3 saturated surface
  double dtr = 0.0;         // sub-step carried from call to call, h
  double root_depth = 0.0;  // cm (0 outside long-term runs)
  double depth = 0.0;       // surface water, m
  double demand = 0.0;      // evaporation demand, cm/h
  double demand_cap = 0.0;  // the soil evaporation bound, cm/h
  double inf_rate = 0.0;    // cm/h, of the last sub-step
  double cum_inf = 0.0;     // m
  double inf_rich = 0.0;    // net infiltration, m
  double recharge = 0.0;    // drained at the bottom, cm
  double surf_et = 0.0;     // evaporated from the surface water, cm
  long long substeps = 0;
  bool failed = false;      // the iteration met pressure heads that are not numbers
};

// Advances one column over dt_h hours; returns the evaporated depth (m).
// Pressure heads that are not numbers stop it at once with cell.failed set.
double richards_cell_step(richards_column& col, richards_cell& cell, const richards_settings& s, richards_work& w,
                          double dt_h);

// The settings from the run's cards.
richards_settings richards_settings_of(const soil_view& v);
