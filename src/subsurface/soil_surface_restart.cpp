// The soil state of methods 2 and 3 restarted from the soil zone when the
// water table reaches the ground.
#include <cstdio>

#include "base/error_record.h"
#include "subsurface/redistribution_restart.h"
#include "subsurface/soil_view.h"
#include "subsurface/subsurface_steps.h"

namespace {

using std::size_t;

// Method 2: the initial content from the upper part of the soil zone, kept
// inside [residual + 0.01, porosity - 0.01] when it falls outside the soil's range.
void restart_redistribution(soil_record& soil, size_t k, int cell) {
  const double C = soil.top_layer_depth, Z = soil.sm_depth[k];
  double th = soil.soil_porosity[k];
  if (Z > C)
    th = soil.sm_top_store[k] / C;
  else if (Z > 1e-16)
    th = soil.sm_top_store[k] / Z;
  const double thr = soil.resid_sat[k], phi = soil.soil_porosity[k];
  if (th < thr || th > phi) {
    char text[400];
    std::snprintf(text, sizeof text, "cell: %d  thi: %lf  thr: %lf   phi: %lf\n", cell, th, thr, phi);
    print_message(summary_log, text);
    if (th < thr) {
      th = thr + 0.01;
      std::snprintf(text, sizeof text,
                    "Problem initializing inf_redist in main loop, thi<thr at grid cell %d, increasing it to %lf\n",
                    cell, th);
    } else {
      th = phi - 0.01;
      std::snprintf(text, sizeof text,
                    "Problem initializing inf_redist in main loop, thi>phi at grid cell %d, decreasing it to %lf\n",
                    cell, th);
    }
    print_message(summary_log, text);
  }
  soil.theta_init[k] = th;
  restart_redistribution_cell(soil, k);  // the step markers and totals at 0, wet and top contents at th
}

// Method 3: the three layer contents from the soil zone.
void restart_layers(soil_record& soil, size_t k) {
  const auto type = static_cast<size_t>(soil.soiltype[k]);
  if (soil.soiltype[k] < 0 || type >= soil.soil_param_table.size()) return;
  const auto& val = soil.soil_param_table[type].values;
  const double C = val[22], D = val[22] + val[23], Z = soil.sm_depth[k];
  double* layer = soil.THETA_ML[k];
  if (Z > C) {
    layer[1] = soil.sm_top_store[k] / C;
    if (Z >= D) {
      layer[2] = soil.sm_low_store[k] / (D - C);
      layer[3] = layer[2];
    } else {
      layer[2] = soil.sm_low_store[k] / (Z - C);
      layer[3] = val[9];
    }
  } else if (Z > 1e-16) {
    layer[1] = soil.sm_top_store[k] / Z;
    layer[2] = val[8];
    layer[3] = val[9];
  } else {
    layer[1] = val[7];
    layer[2] = val[8];
    layer[3] = val[9];
  }
}

}  // namespace

void restart_soil_at_surface(const soil_view& v) {
  if (!(v.soil.infil_redist || v.soil.infil_layered)) return;
  clock_set_interval(v.soil.et_clock, v.soil.infiltration_clock.interval_s);
  v.soil.et_clock.next = v.soil.infiltration_clock.next;
  const bool restart = v.soil.infil_layered || v.soil.redist_restart == 0;
  if (v.soil.infil_redist && v.soil.redist_restart == 0) v.soil.redist_restart = 1;
  if (!restart) return;
  const double area = v.clock.gridsize * v.clock.gridsize;
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<size_t>(i);
    if (v.soil.infil_redist)
      restart_redistribution(v.soil, k, i);
    else
      restart_layers(v.soil, k);
    if (v.soil.direct_evap_depth && k < v.soil.direct_evap_depth.size()) {
      v.soil.run_direct_evap_vol += v.soil.direct_evap_depth[k] / 100.0 * area;
      v.soil.direct_evap_depth[k] = 0.0;
    }
  }
}
