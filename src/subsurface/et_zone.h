// The soil-moisture accounting zone below the infiltration front: the
// hour's evapotranspiration taken from surface water, then from the zone's
// upper and lower layer, and the zone's drainage downward. Sequential
// kernels over plain per-cell arrays [0..N] (cells from 1); depths and
// stores in cm unless noted.
#pragma once

#include "weather/snowmelt.h"

// One accounting layer's water contents: saturated (porosity), residual,
// field capacity and wilting point.
struct zone_layer {
  double ts = 0.0, tr = 0.0, tf = 0.0, tw = 0.0;
};

// The soil of one cell as the zone sees it.
struct zone_soil {
  double top = 0.0;  // thickness of the upper layer, cm
  zone_layer upper, lower;
  bool layered = false;  // multi-layer form: conductivities in cm/h per layer
  // Redistribution form: one conductivity (m/s) and pore index for both layers.
  double ks_m_s = 0.0, pore_index = 0.0;
  // Multi-layer form: conductivity (cm/h) and pore index of soil layers 1..3
  // (index 0 unused), and whether the zone reaches the third layer.
  double ks_cm_h[4] = {}, lambda[4] = {};
  bool third = false;
};

// Relative saturation (t - tr) / (ts - tr), within 0..1 (0 when ts <= tr).
double zone_saturation(double t, const zone_layer& l);
// Drainage depths (cm) over dt seconds of a layer at content t (the zone's
// upper layer when `upper`), with the lower layer present (`two`).
double zone_drainage(const zone_soil& s, bool upper, bool two, double t, double dt);

struct et_zone_arrays {
  double* sm_depth = nullptr;
  double* sm_top_store = nullptr;
  double* sm_low_store = nullptr;
  double* sm_store = nullptr;
  double* inf_since_et = nullptr;  // m
  double* gw_recharge = nullptr;
  double* cum_gw_recharge = nullptr;
  double* sm_drain_acc = nullptr;
  double* sm_top_drain_acc = nullptr;  // may be null
  double* surf_et_acc = nullptr;       // may be null
  double* ov_depth = nullptr;          // m
  int* yes_exfil = nullptr;
  const double* pet_rate = nullptr;        // cm/s; null outside long-term runs
  const double* et_demand_rate = nullptr;  // cm/s
  const double* rain_rate = nullptr;       // may be null
  const double* snow_swe = nullptr;        // m; null without snow
  lake_cells lakes;
};

struct et_zone_switches {
  bool long_term = false;
  bool penman = false;  // Penman-Monteith layer factors, else Deardorff
};

// What one pass over the cells moved.
struct et_zone_totals {
  double et_depth = 0.0;        // evapotranspired depth summed over the cells, m
  double surface_et = 0.0;      // of it taken from surface water, m
  double exfil_et = 0.0;        // soil ET of cells whose water table reaches the surface, m
  double inf_depth = 0.0;       // infiltration handed to the zone, m
  double bottom_drain = 0.0;    // drainage out of the zone's bottom, m
};

// The soil of cell i.
using zone_soil_of = zone_soil (*)(const void* context, int i);

// One ET step of cells 1..n over dt seconds.
et_zone_totals draw_et_zone(int n, double dt, const et_zone_switches& s, et_zone_arrays& a, zone_soil_of soil,
                            const void* context);
