// Green-Ampt with redistribution: its moisture restarted at the run's and
// an event's start and when the water table reaches the ground, and its soil
// zone: one soil, the cell maps', from the ground down to soil_moist_depth,
// its upper part down to top_layer_depth, one content (theta_init) in both.
#include "subsurface/redistribution_restart.h"

#include <cstdio>

#include "base/error_record.h"
#include "subsurface/et_zone.h"
#include "subsurface/infil_event_hooks.h"
#include "subsurface/soil_restart_contents.h"
#include "subsurface/soil_record.h"
#include "subsurface/soil_view.h"
#include "subsurface/soil_zone_layout.h"

namespace {

soil_zone_layers zone_layers(const soil_record& soil, std::size_t k) {
  soil_zone_layers s;
  s.C = soil.top_layer_depth;
  s.D = soil.soil_moist_depth;
  // Each map read where the record holds it.
  s.phi1 = s.phi2 = s.phi3 = soil.soil_porosity ? soil.soil_porosity[k] : 0.0;
  s.rho1 = s.rho2 = soil.resid_sat ? soil.resid_sat[k] : 0.0;
  s.r1 = s.r2 = soil.ga_col6_theta ? soil.ga_col6_theta[k] : 0.0;
  return s;
}

std::span<double> zone_contents(soil_record& soil, std::size_t k) { return {&soil.theta_init[k], 1}; }

void fill_zone_stores(soil_record& soil, std::size_t k) {
  const double theta = soil.theta_init[k];
  const double top = soil.top_layer_depth;
  const double d = soil.sm_depth[k];
  soil.sm_store[k] = theta * d;
  if (d > top) {
    soil.sm_top_store[k] = top * theta;
    soil.sm_low_store[k] = (d - top) * theta;
  } else {
    soil.sm_top_store[k] = d * theta;
    soil.sm_low_store[k] = 0.0;
  }
}

// The cell's own soil values, one conductivity.
zone_soil et_soil(const soil_record& soil, std::size_t k) {
  zone_soil s;
  s.top = soil.top_layer_depth;
  s.upper = {soil.soil_porosity[k], soil.resid_sat[k], soil.ga_col6_theta[k], soil.wilt_point[k]};
  s.lower = s.upper;
  s.ks_m_s = soil.ksat[k];
  s.pore_index = soil.pore_dist_index[k];
  return s;
}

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

const soil_zone_layout redistribution_zone{
    .layers = zone_layers, .contents = zone_contents, .fill_stores = fill_zone_stores, .et_soil = et_soil};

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
