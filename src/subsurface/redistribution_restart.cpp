#include "subsurface/redistribution_restart.h"

#include <cstdio>

#include "base/error_record.h"
#include "subsurface/infil_event_hooks.h"
#include "subsurface/soil_restart_contents.h"
#include "subsurface/soil_record.h"
#include "subsurface/soil_view.h"

namespace {

// The initial content from the upper part of the soil zone, kept inside
// [residual + 0.01, porosity - 0.01] when it falls outside the soil's range.
void restart_from_zone(soil_record& soil, std::size_t k, int cell) {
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

}  // namespace

void restart_redistribution_cell(soil_record& soil, std::size_t k) {
  soil.iter_pond_1[k] = soil.iter_n[k] = soil.no_wat_prof[k] = soil.iter_i_less_k[k] = 0;
  soil.pulse_inf[k] = soil.cum_inf[k] = soil.cum_inf_old[k] = 0.0;
  soil.theta_wet[k] = soil.theta_top[k] = soil.theta_init[k];
}

void restart_redistribution_moisture(soil_record& soil, int num_cells) {
  // Nothing to restart before the redistribution arrays exist for the cells.
  const std::size_t n = num_cells > 0 ? static_cast<std::size_t>(num_cells) : 0;
  for (const auto* a :
       {&soil.pulse_inf, &soil.cum_inf, &soil.cum_inf_old, &soil.theta_wet, &soil.theta_top, &soil.theta_init})
    if (a->size() <= n) return;
  for (const auto* a : {&soil.iter_pond_1, &soil.iter_n, &soil.no_wat_prof, &soil.iter_i_less_k})
    if (a->size() <= n) return;
  for (int i = 1; i <= num_cells; ++i) restart_redistribution_cell(soil, static_cast<std::size_t>(i));
}

void redistribution_init_state(const soil_view& v) {
  for (int i = 1; i <= v.grid.num_cells; ++i) restart_redistribution_cell(v.soil, static_cast<std::size_t>(i));
}

void redistribution_start_event(const soil_view& v) {
  v.soil.redist_restart = 1;
  for (int i = 1; i <= v.grid.num_cells; ++i) restart_redistribution_cell(v.soil, static_cast<std::size_t>(i));
  v.soil.init_soil_water = basin_soil_water(v);
}

bool redistribution_surface_restart(const soil_view& v) {
  // Once until the next event start or dry period marks the profile for a restart.
  if (v.soil.redist_restart != 0) return false;
  v.soil.redist_restart = 1;
  for (int i = 1; i <= v.grid.num_cells; ++i) restart_from_zone(v.soil, static_cast<std::size_t>(i), i);
  return true;
}
