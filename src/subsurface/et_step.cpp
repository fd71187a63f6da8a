// The evapotranspiration step of infiltration methods 2 and 3: the soil of
// each cell as the accounting zone sees it, and the step at its clock.
#include <cstddef>

#include "run/cell_data.h"
#include "run/model_state.h"
#include "subsurface/et_zone.h"
#include "subsurface/subsurface_steps.h"

namespace {

// Redistribution method: the cell's own soil values, one conductivity.
zone_soil redist_soil(const void* context, int i) {
  const model_state& ms = *static_cast<const model_state*>(context);
  const auto k = static_cast<std::size_t>(i);
  zone_soil s;
  s.top = ms.top_layer_depth;
  s.upper = {ms.soil_porosity[k], ms.resid_sat[k], ms.ga_col6_theta[k], ms.wilt_point[k]};
  s.lower = s.upper;
  s.ks_m_s = ms.ksat[k];
  s.pore_index = ms.pore_dist_index[k];
  return s;
}

// Slots of a soil type's values (layer 1; layers 2 and 3 follow).
constexpr std::size_t ks_slot = 4, lambda_slot = 25, porosity_slot = 7, field_slot = 16, wilt_slot = 13,
                      residual_slot = 19, thickness_slot = 22;

// Multi-layer method: layer 1 for the upper accounting layer, layer 2 for the lower.
zone_soil layered_soil(const void* context, int i) {
  const model_state& ms = *static_cast<const model_state*>(context);
  const auto k = static_cast<std::size_t>(i);
  const auto& v = ms.soil_param_table[static_cast<std::size_t>(ms.soiltype[k])].values;
  zone_soil s;
  s.layered = true;
  s.top = v[thickness_slot];
  for (std::size_t j = 0; j < 2; ++j) {
    zone_layer& l = j == 0 ? s.upper : s.lower;
    l = {v[porosity_slot + j], v[residual_slot + j], v[field_slot + j], v[wilt_slot + j]};
  }
  for (std::size_t j = 1; j <= 3; ++j) {
    s.ks_cm_h[j] = v[ks_slot + j - 1];
    s.lambda[j] = v[lambda_slot + j - 1];
  }
  s.third = ms.sm_depth[k] >= v[thickness_slot] + v[thickness_slot + 1];
  return s;
}

}  // namespace

void et_step(model_state& ms) {
  const bool et_soil_on = ms.infil_redist || ms.infil_layered;
  if (!et_soil_on || !clock_due(ms.et_clock, ms.current_time, clock_tolerance_days)) return;
  if (ms.infil_layered && ms.soil_param_table.empty()) return;
  const int n = ms.num_cells;
  const double dt = clock_elapsed_s(ms.et_clock, ms.current_time);

  et_zone_arrays a;
  a.sm_depth = cell_data(ms.sm_depth, n);
  a.sm_top_store = cell_data(ms.sm_top_store, n);
  a.sm_low_store = cell_data(ms.sm_low_store, n);
  a.sm_store = cell_data(ms.sm_store, n);
  a.inf_since_et = cell_data(ms.inf_since_et, n);
  a.gw_recharge = cell_data(ms.gw_recharge, n);
  a.cum_gw_recharge = cell_data(ms.cum_gw_recharge, n);
  a.sm_drain_acc = cell_data(ms.sm_drain_acc, n);
  a.sm_top_drain_acc = cell_data(ms.sm_top_drain_acc, n);
  a.surf_et_acc = cell_data(ms.surf_et_acc, n);
  a.ov_depth = cell_data(ms.ov_depth, n);
  a.yes_exfil = cell_data(ms.yes_exfil, n);
  a.pet_rate = cell_data(ms.pet_rate, n);
  a.et_demand_rate = cell_data(ms.et_demand_rate, n);
  a.rain_rate = cell_data(ms.rain_rate, n);
  a.snow_swe = ms.snow_present ? cell_data(ms.snow_swe, n) : nullptr;
  a.lakes = run_lake_cells(ms.project, ms, ms, ms);
  if (!a.sm_depth || !a.sm_top_store || !a.sm_low_store || !a.sm_store || !a.inf_since_et || !a.gw_recharge ||
      !a.cum_gw_recharge || !a.sm_drain_acc || !a.ov_depth || !a.yes_exfil)
    return;
  const et_zone_switches s{ms.long_term != 0, ms.project.et_calc_penman != 0};

  const et_zone_totals t = ms.infil_layered ? draw_et_zone(n, dt, s, a, layered_soil, &ms)
                                            : draw_et_zone(n, dt, s, a, redist_soil, &ms);
  ms.et_step_depth = t.et_depth;
  ms.exfil_et_total += t.exfil_et;
  ms.tot_inf_depth += t.inf_depth;
  clock_mark_run(ms.et_clock, ms.current_time);
  const double area = ms.gridsize * ms.gridsize;
  ms.tot_et_vol += area * t.et_depth;
  // The run's balance: evaporation, of it the direct evaporation of surface
  // water, and the flux out of the bottom of the zone.
  ms.run_evap_vol += area * t.et_depth;
  ms.event_evap_vol += area * t.et_depth;
  ms.run_direct_evap_vol += area * t.surface_et;
  ms.downward_flux_total += area * t.bottom_drain;
}
