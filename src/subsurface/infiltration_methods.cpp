#include "subsurface/infiltration_methods.h"

#include <climits>
#include <cstdio>

#include "run/error_record.h"
#include "run/model_state.h"
#include "subsurface/green_ampt.h"
#include "subsurface/green_ampt_redist.h"

namespace {

bool area_reduction_on(const model_state& ms) {
  return ms.project.area_reduction_on != 0 && static_cast<bool>(ms.area_red_factor);
}

// The sweep's findings from the reductions of a loop.
infiltration_sweep sweep_of(long long iterations, int unconverged, int first) {
  return {iterations, unconverged, unconverged > 0 ? first : 0};
}

}  // namespace

infiltration_sweep green_ampt_all(model_state& ms, double dt) {
  const int n = ms.num_cells;
  double* depth = ms.ov_depth.data();
  const double* ksat = ms.ksat.data();
  const double* cap = ms.cap_head.data();
  const double* phi = ms.soil_porosity.data();
  const double* theta = ms.theta_init.data();
  double* deficit = ms.ga_deficit_head.data();
  double* cum = ms.cum_inf.data();
  double* rate = ms.inf_rate.data();
  const bool area = area_reduction_on(ms);
  const double* factor = area ? ms.area_red_factor.data() : nullptr;
  if (!ms.ga_deficit_ready) {
    for (int i = 1; i <= n; ++i) deficit[i] = (phi[i] - theta[i]) * cap[i];
    ms.ga_deficit_ready = 1;
  }

  long long iterations = 0;
  int unconverged = 0, first = INT_MAX;
#pragma omp parallel for schedule(static) if (n >= parallel_min_soil_cells) \
    reduction(+ : iterations, unconverged) reduction(min : first)
  for (int i = 1; i <= n; ++i) {
    if (depth[i] < 1e-16) {
      depth[i] = 0.0;
      rate[i] = 0.0;
      continue;
    }
    const green_ampt::cell_update u =
        green_ampt::plain_cell(depth[i], ksat[i], deficit[i], cum[i], dt, area ? factor[i] : 1.0);
    depth[i] = u.depth;
    cum[i] = u.cum_inf;
    rate[i] = u.rate_cm_h;
    iterations += u.iterations;
    if (!u.converged) {
      unconverged += 1;
      if (i < first) first = i;
    }
  }
  return sweep_of(iterations, unconverged, first);
}

infiltration_sweep green_ampt_redist_all(model_state& ms, double dt) {
  const int n = ms.num_cells;
  const int step = ms.event_infil_steps;
  const bool area = area_reduction_on(ms);
  const bool olakes = ms.project.overland_lake_map_on != 0 && static_cast<bool>(ms.oland_lake_new);
  const bool frozen = ms.long_term != 0 && static_cast<bool>(ms.cfgi_cell);
  const bool clakes = ms.chan_lakes_on != 0 && static_cast<bool>(ms.lake_mask);
  model_state& m = ms;
#pragma omp parallel for schedule(static) if (n >= parallel_min_soil_cells)
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (olakes && m.oland_lake_new[k] > 0) continue;
    if (frozen && m.cfgi_cell[k] > 83.0) continue;
    if (clakes && m.lake_mask[k] > 0) continue;
    green_ampt::redist_state st{m.theta_wet[k], m.theta_top[k], m.cum_inf[k],     m.pulse_inf[k],
                                m.iter_pond_1[k], m.iter_n[k],  m.iter_i_less_k[k], m.no_wat_prof[k],
                                m.inf_rate[k]};
    const green_ampt::redist_soil soil{m.ksat[k], m.cap_head[k], m.soil_porosity[k], m.resid_sat[k],
                                       m.pore_dist_index[k]};
    green_ampt::redist_cell(st, soil, m.theta_init[k], m.ov_depth[k], dt, step, m.yes_exfil[k] == 1,
                            area ? m.area_red_factor[k] : 1.0);
    m.theta_wet[k] = st.theta_wet;
    m.theta_top[k] = st.theta_top;
    m.cum_inf[k] = st.cum_inf;
    m.pulse_inf[k] = st.pulse_inf;
    m.iter_pond_1[k] = st.iter_pond_1;
    m.iter_n[k] = st.iter_n;
    m.iter_i_less_k[k] = st.iter_i_less_k;
    m.no_wat_prof[k] = st.no_wat_prof;
    m.inf_rate[k] = st.rate_cm_h;
  }
  return {};
}

infiltration_sweep green_ampt_multilayer_all(model_state& ms, double dt) {
  const int n = ms.num_cells;
  const bool area = area_reduction_on(ms);
  const std::vector<soil_params>& table = ms.soil_param_table;
  model_state& m = ms;
  long long iterations = 0;
  int unconverged = 0, first = INT_MAX;
#pragma omp parallel for schedule(static) if (n >= parallel_min_soil_cells) \
    reduction(+ : iterations, unconverged) reduction(min : first)
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (m.ov_depth[k] < 1e-16) {
      m.inf_rate[k] = 0.0;
      continue;
    }
    const auto& v = table[static_cast<std::size_t>(m.soiltype[k])].values;
    green_ampt::layered_soil soil;
    for (int j = 0; j < 3; ++j) {
      soil.Hc[j] = v[static_cast<std::size_t>(j)];
      soil.K[j] = v[static_cast<std::size_t>(4 + j)];
      soil.phi[j] = v[static_cast<std::size_t>(7 + j)];
    }
    soil.D1 = v[22];
    soil.D2 = v[23];
    const double theta[3] = {m.THETA_ML[k][1], m.THETA_ML[k][2], m.THETA_ML[k][3]};
    const green_ampt::cell_update u = green_ampt::layered_cell(m.ov_depth[k], soil, theta, m.cum_inf[k], m.wetdep[k],
                                                               dt, area, area ? m.area_red_factor[k] : 1.0);
    m.ov_depth[k] = u.depth;
    m.cum_inf[k] = u.cum_inf;
    m.wetdep[k] = u.wetdep;
    m.inf_rate[k] = u.rate_cm_h;
    iterations += u.iterations;
    if (!u.converged) {
      unconverged += 1;
      if (i < first) first = i;
    }
  }
  return sweep_of(iterations, unconverged, first);
}

void warn_unconverged(const infiltration_sweep& sweep, const char* method) {
  if (sweep.unconverged == 0) return;
  char text[320];
  std::snprintf(text, sizeof text,
                "Warning: the %s iteration of grid cell %d stopped after %d iterations without converging; its last "
                "value is used (%d cell(s) this step).\n",
                method, sweep.first_unconverged, green_ampt::max_newton_iterations, sweep.unconverged);
  print_message(summary_log, text);
}
