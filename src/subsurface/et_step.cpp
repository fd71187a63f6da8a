// The evapotranspiration step of infiltration methods 2 and 3: the soil of
// each cell as the accounting zone sees it, and the step at its clock.
#include <cstddef>

#include "base/cell_data.h"
#include "subsurface/et_zone.h"
#include "subsurface/soil_content.h"
#include "subsurface/soil_view.h"
#include "subsurface/subsurface_steps.h"

namespace {

// Redistribution method: the cell's own soil values, one conductivity.
zone_soil redist_soil(const void* context, int i) {
  const soil_view& v = *static_cast<const soil_view*>(context);
  const auto k = static_cast<std::size_t>(i);
  zone_soil s;
  s.top = v.soil.top_layer_depth;
  s.upper = {v.soil.soil_porosity[k], v.soil.resid_sat[k], v.soil.ga_col6_theta[k], v.soil.wilt_point[k]};
  s.lower = s.upper;
  s.ks_m_s = v.soil.ksat[k];
  s.pore_index = v.soil.pore_dist_index[k];
  return s;
}

// Slots of a soil type's values (layer 1; layers 2 and 3 follow).
constexpr std::size_t ks_slot = 4, lambda_slot = 25, porosity_slot = 7, field_slot = 16, wilt_slot = 13,
                      residual_slot = 19, thickness_slot = 22;

// Multi-layer method: layer 1 for the upper accounting layer, layer 2 for the lower.
zone_soil layered_soil(const void* context, int i) {
  const soil_view& v = *static_cast<const soil_view*>(context);
  const auto k = static_cast<std::size_t>(i);
  const auto& val = v.soil.soil_param_table[static_cast<std::size_t>(v.soil.soiltype[k])].values;
  zone_soil s;
  s.layered = true;
  s.top = val[thickness_slot];
  for (std::size_t j = 0; j < 2; ++j) {
    zone_layer& l = j == 0 ? s.upper : s.lower;
    l = {val[porosity_slot + j], val[residual_slot + j], val[field_slot + j], val[wilt_slot + j]};
  }
  for (std::size_t j = 1; j <= 3; ++j) {
    s.ks_cm_h[j] = val[ks_slot + j - 1];
    s.lambda[j] = val[lambda_slot + j - 1];
  }
  s.third = v.soil.sm_depth[k] >= val[thickness_slot] + val[thickness_slot + 1];
  return s;
}

}  // namespace

void et_step(const soil_view& v) {
  const bool et_soil_on = v.soil.infil->soil_zone;
  if (!et_soil_on || !clock_due(v.soil.et_clock, v.clock.current_time, clock_tolerance_days)) return;
  if (v.soil.infil->type == infil_type::layered && v.soil.soil_param_table.empty()) return;
  const int n = v.grid.num_cells;
  const double dt = clock_elapsed_s(v.soil.et_clock, v.clock.current_time);

  et_zone_arrays a;
  a.sm_depth = cell_data(v.soil.sm_depth, n);
  a.sm_top_store = cell_data(v.soil.sm_top_store, n);
  a.sm_low_store = cell_data(v.soil.sm_low_store, n);
  a.sm_store = cell_data(v.soil.sm_store, n);
  a.inf_since_et = cell_data(v.soil.inf_since_et, n);
  a.gw_recharge = cell_data(v.soil.gw_recharge, n);
  a.cum_gw_recharge = cell_data(v.soil.cum_gw_recharge, n);
  a.sm_drain_acc = cell_data(v.soil.sm_drain_acc, n);
  a.sm_top_drain_acc = cell_data(v.soil.sm_top_drain_acc, n);
  a.surf_et_acc = cell_data(v.soil.surf_et_acc, n);
  a.ov_depth = cell_data(v.ov_depth, n);
  a.yes_exfil = cell_data(v.soil.yes_exfil, n);
  a.pet_rate = cell_data(v.soil.pet_rate, n);
  a.et_demand_rate = cell_data(v.soil.et_demand_rate, n);
  a.rain_rate = cell_data(v.rainfall.rain_rate, n);
  a.snow_swe = v.rainfall.snow_present ? cell_data(v.soil.snow_swe, n) : nullptr;
  a.lakes = run_lake_cells(v.project, v.grid, v.olake, v.channel);
  if (!a.sm_depth || !a.sm_top_store || !a.sm_low_store || !a.sm_store || !a.inf_since_et || !a.gw_recharge ||
      !a.cum_gw_recharge || !a.sm_drain_acc || !a.ov_depth || !a.yes_exfil)
    return;
  const et_zone_switches s{v.control.long_term != 0, v.project.et_calc_penman != 0};

  const et_zone_totals t = v.soil.infil->type == infil_type::layered ? draw_et_zone(n, dt, s, a, layered_soil, &v)
                                                                     : draw_et_zone(n, dt, s, a, redist_soil, &v);
  follow_surface_contents(v.soil, n, a.lakes);
  v.soil.et_step_depth = t.et_depth;
  v.soil.exfil_et_total += t.exfil_et;
  v.soil.tot_inf_depth += t.inf_depth;
  clock_mark_run(v.soil.et_clock, v.clock.current_time);
  const double area = v.clock.gridsize * v.clock.gridsize;
  v.soil.tot_et_vol += area * t.et_depth;
  // The run's balance: evaporation, of it the direct evaporation of surface
  // water, and the flux out of the bottom of the zone. With the aquifer
  // model the groundwater step books that flux when it takes it; without,
  // it leaves here, and the evaporation a water table feeds comes up here.
  v.soil.run_evap_vol += area * t.et_depth;
  v.soil.event_evap_vol += area * t.et_depth;
  v.soil.run_direct_evap_vol += area * t.surface_et;
  if (!v.groundwater.gw_simulation)
    v.soil.downward_flux_total += area * (t.bottom_drain - (v.groundwater.water_table ? t.exfil_et : 0.0));
}
