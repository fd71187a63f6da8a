// The soil state of methods 2 and 3 restarted from the soil zone when the
// water table reaches the ground.
#include <array>
#include <cstdio>

#include "base/error_record.h"
#include "subsurface/redistribution_restart.h"
#include "subsurface/soil_restart_contents.h"
#include "subsurface/soil_view.h"
#include "subsurface/subsurface_steps.h"

namespace {

using std::size_t;

// Slots of a soil type's values: the first layer's porosity, residual
// content and thickness; the next layers' follow.
constexpr size_t porosity_slot = 7, residual_slot = 19, thickness_slot = 22;

// Method 2: the initial content from the upper part of the soil zone, kept
// inside [residual + 0.01, porosity - 0.01] when it falls outside the soil's range.
void restart_redistribution(soil_record& soil, size_t k, int cell) {
  const double thr = soil.resid_sat[k], phi = soil.soil_porosity[k];
  const redistribution_content c =
      redistribution_restart_content(soil.sm_top_store[k], soil.sm_depth[k], soil.top_layer_depth, thr, phi);
  if (c.raised || c.lowered) {
    char text[400];
    std::snprintf(text, sizeof text, "cell: %d  thi: %lf  thr: %lf   phi: %lf\n", cell, c.raw, thr, phi);
    print_message(summary_log, text);
    if (c.raised)
      std::snprintf(text, sizeof text,
                    "Problem initializing inf_redist in main loop, thi<thr at grid cell %d, increasing it to %lf\n",
                    cell, c.theta);
    else
      std::snprintf(text, sizeof text,
                    "Problem initializing inf_redist in main loop, thi>phi at grid cell %d, decreasing it to %lf\n",
                    cell, c.theta);
    print_message(summary_log, text);
  }
  soil.theta_init[k] = c.theta;
  restart_redistribution_cell(soil, k);  // the step markers and totals at 0, wet and top contents at th
}

// Method 3: the three layer contents from the soil zone.
void restart_layers(soil_record& soil, size_t k) {
  const auto type = static_cast<size_t>(soil.soiltype[k]);
  if (soil.soiltype[k] < 0 || type >= soil.soil_param_table.size()) return;
  const auto& val = soil.soil_param_table[type].values;
  const std::array<double, 3> th =
      layered_restart_contents(soil.sm_depth[k], val[thickness_slot], val[thickness_slot + 1], soil.sm_top_store[k],
                               soil.sm_low_store[k], {val[porosity_slot], val[porosity_slot + 1], val[porosity_slot + 2]},
                               {val[residual_slot], val[residual_slot + 1], val[residual_slot + 2]});
  for (int j = 1; j <= 3; ++j) soil.THETA_ML[k][j] = th[static_cast<size_t>(j - 1)];
}

}  // namespace

void restart_soil_at_surface(const soil_view& v) {
  if (!v.soil.infil->soil_zone) return;
  clock_set_interval(v.soil.et_clock, v.soil.infiltration_clock.interval_s);
  v.soil.et_clock.next = v.soil.infiltration_clock.next;
  const bool restart = v.soil.infil->type == infil_type::layered || v.soil.redist_restart == 0;
  if (v.soil.infil->type == infil_type::redist && v.soil.redist_restart == 0) v.soil.redist_restart = 1;
  if (!restart) return;
  const double area = v.clock.gridsize * v.clock.gridsize;
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<size_t>(i);
    if (v.soil.infil->type == infil_type::redist)
      restart_redistribution(v.soil, k, i);
    else
      restart_layers(v.soil, k);
    if (v.soil.direct_evap_depth && k < v.soil.direct_evap_depth.size()) {
      v.soil.run_direct_evap_vol += v.soil.direct_evap_depth[k] / 100.0 * area;
      v.soil.direct_evap_depth[k] = 0.0;
    }
  }
}
