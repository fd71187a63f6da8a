/*
 * Three sweeps apply Green-Ampt cell formulas to the whole grid, taking water from the surface
 * depth and adding it to each cell's cumulative infiltration. Each sweep gathers a cell's state
 * and soil values, hands them to a function of green_ampt and stores the outcome. The step hooks
 * call a sweep first and book the increase of cum_inf afterwards, so a cell that is passed over
 * must leave cum_inf alone. Two of the sweeps also report where the iteration failed to converge,
 * which warn_unconverged turns into a single message.
 */
#include "subsurface/infiltration_methods.h"

#include <climits>
#include <cstdio>

#include "base/error_record.h"
#include "subsurface/green_ampt.h"
#include "subsurface/green_ampt_redist.h"
#include "subsurface/soil_view.h"

namespace {

// Both the card and the allocated factor array are needed; otherwise the sweeps use a factor of
// 1.0.
bool area_reduction_on(const soil_view& v) {
  return v.project.area_reduction_on != 0 && static_cast<bool>(v.soil.area_red_factor);
}

// The sweep's findings from the reductions of a loop.
infiltration_sweep sweep_of(long long iterations, int unconverged, int first) {
  // Without an unconverged cell, first still holds INT_MAX from the min reduction, so it is
  // replaced by 0.
  return {iterations, unconverged, unconverged > 0 ? first : 0};
}

}  // namespace

infiltration_sweep green_ampt_all(const soil_view& v, double dt) {
  const int n = v.grid.num_cells;
  double* depth = v.ov_depth.data();
  const double* ksat = v.soil.ksat.data();
  const double* cap = v.soil.cap_head.data();
  const double* phi = v.soil.soil_porosity.data();
  const double* theta = v.soil.theta_init.data();
  double* deficit = v.soil.ga_deficit_head.data();
  double* cum = v.soil.cum_inf.data();
  double* rate = v.soil.inf_rate.data();
  const bool area = area_reduction_on(v);
  const double* factor = area ? v.soil.area_red_factor.data() : nullptr;
  // A cell whose water table stands at the ground is saturated: it takes nothing in.
  const bool table = v.groundwater.water_table && v.groundwater.elevgw;
  // A null head switches the saturation test off in the loop below.
  const double* head = table ? v.groundwater.elevgw.data() : nullptr;
  const double* ground = v.overland.elevation.data();
  // The deficit head is porosity minus initial water content, times capillary head: (0.45 - 0.20)
  // * 10 gives 2.5. The flag keeps it across calls, so a later change of theta_init has no effect
  // until the flag is cleared. Filling it before the parallel loop means no thread sees a
  // half-filled array.
  if (!v.soil.ga_deficit_ready) {
    for (int i = 1; i <= n; ++i) deficit[i] = (phi[i] - theta[i]) * cap[i];
    v.soil.ga_deficit_ready = 1;
  }

  long long iterations = 0;
  // INT_MAX is the neutral start for a minimum: any real cell number is lower.
  int unconverged = 0, first = INT_MAX;
#pragma omp parallel for schedule(static) if (n >= parallel_min_soil_cells) \
    reduction(+ : iterations, unconverged) reduction(min : first)
  for (int i = 1; i <= n; ++i) {
    if (depth[i] < 1e-16 || (head && head[i] >= ground[i])) {
      // Only a dry cell has its tiny remainder cleared; a saturated cell keeps its ponded water.
      // Both leave cum_inf as it was, so book_totals finds no new infiltration.
      if (depth[i] < 1e-16) depth[i] = 0.0;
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
      // Each thread keeps its own lowest cell and the reduction merges them: failures in cells 700
      // and 30 report 30 with a count of 2, whatever the number of threads.
      if (i < first) first = i;
    }
  }
  return sweep_of(iterations, unconverged, first);
}

infiltration_sweep green_ampt_redist_all(const soil_view& v, double dt) {
  const int n = v.grid.num_cells;
  // The counter is read once so that all cells see the same step; redistribution_step advances it
  // only after the sweep.
  const int step = v.soil.event_infil_steps;
  const bool area = area_reduction_on(v);
  const bool olakes = v.project.overland_lake_map_on != 0 && static_cast<bool>(v.olake.oland_lake_new);
  const bool frozen = v.control.long_term != 0 && static_cast<bool>(v.soil.cfgi_cell);
  const bool clakes = v.channel.chan_lakes_on != 0 && static_cast<bool>(v.channel.lake_mask);
#pragma omp parallel for schedule(static) if (n >= parallel_min_soil_cells)
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // The three skips leave the cell's whole state as it stands, inf_rate included.
    if (olakes && v.olake.oland_lake_new[k] > 0) continue;
    // The limit itself still infiltrates: 83.0 passes and only a larger value is skipped. The test
    // applies in long-term runs alone.
    if (frozen && v.soil.cfgi_cell[k] > 83.0) continue;
    if (clakes && v.channel.lake_mask[k] > 0) continue;
    // The values are matched by position, so their order must follow the members of redist_state.
    // The cell function works on this local copy, and any member it changes must be stored back
    // below.
    green_ampt::redist_state st{v.soil.theta_wet[k],     v.soil.theta_top[k],   v.soil.cum_inf[k],
                                v.soil.pulse_inf[k],     v.soil.iter_pond_1[k], v.soil.iter_n[k],
                                v.soil.iter_i_less_k[k], v.soil.no_wat_prof[k], v.soil.inf_rate[k]};
    const green_ampt::redist_soil soil{v.soil.ksat[k], v.soil.cap_head[k], v.soil.soil_porosity[k], v.soil.resid_sat[k],
                                       v.soil.pore_dist_index[k]};
    green_ampt::redist_cell(st, soil, v.soil.theta_init[k], v.ov_depth[k], dt, step, v.soil.yes_exfil[k] == 1,
                            area ? v.soil.area_red_factor[k] : 1.0);
    v.soil.theta_wet[k] = st.theta_wet;
    v.soil.theta_top[k] = st.theta_top;
    v.soil.cum_inf[k] = st.cum_inf;
    v.soil.pulse_inf[k] = st.pulse_inf;
    v.soil.iter_pond_1[k] = st.iter_pond_1;
    v.soil.iter_n[k] = st.iter_n;
    v.soil.iter_i_less_k[k] = st.iter_i_less_k;
    v.soil.no_wat_prof[k] = st.no_wat_prof;
    v.soil.inf_rate[k] = st.rate_cm_h;
  }
  // This sweep gathers no iteration counts, so its result is all zeros and redistribution_step
  // ignores it.
  return {};
}

infiltration_sweep green_ampt_multilayer_all(const soil_view& v, double dt) {
  const int n = v.grid.num_cells;
  const bool area = area_reduction_on(v);
  const std::vector<soil_params>& table = v.soil.soil_param_table;
  long long iterations = 0;
  int unconverged = 0, first = INT_MAX;
#pragma omp parallel for schedule(static) if (n >= parallel_min_soil_cells) \
    reduction(+ : iterations, unconverged) reduction(min : first)
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // A dry cell only gets a zero rate here; unlike in green_ampt_all, its depth is not reset.
    if (v.overland.ov_depth[k] < 1e-16) {
      v.soil.inf_rate[k] = 0.0;
      continue;
    }
    // The soil type is used directly as the table index, with no range check, so soiltype must
    // already be valid for every wet cell.
    const auto& val = table[static_cast<std::size_t>(v.soil.soiltype[k])].values;
    green_ampt::layered_soil soil;
    // Layer j takes entries j, 4 + j and 7 + j: the second layer (j = 1) reads 1, 5 and 8.
    // Exfiltration form b reads entries 4, 22 and 23 of the same table, so a change of layout has
    // to be made in both places.
    for (int j = 0; j < 3; ++j) {
      soil.Hc[j] = val[static_cast<std::size_t>(j)];
      soil.K[j] = val[static_cast<std::size_t>(4 + j)];
      soil.phi[j] = val[static_cast<std::size_t>(7 + j)];
    }
    soil.D1 = val[22];
    soil.D2 = val[23];
    // THETA_ML counts layers from 1, while the cell function gets them from 0.
    const double theta[3] = {v.soil.THETA_ML[k][1], v.soil.THETA_ML[k][2], v.soil.THETA_ML[k][3]};
    const green_ampt::cell_update u =
        green_ampt::layered_cell(v.ov_depth[k], soil, theta, v.soil.cum_inf[k], v.soil.wetdep[k], dt, area,
                                 area ? v.soil.area_red_factor[k] : 1.0);
    v.ov_depth[k] = u.depth;
    v.soil.cum_inf[k] = u.cum_inf;
    // wetdep carries over between steps along with cum_inf, so both must be stored for the next
    // call to continue from them.
    v.soil.wetdep[k] = u.wetdep;
    v.soil.inf_rate[k] = u.rate_cm_h;
    iterations += u.iterations;
    if (!u.converged) {
      unconverged += 1;
      if (i < first) first = i;
    }
  }
  return sweep_of(iterations, unconverged, first);
}

// One message covers the sweep, however many cells failed: with cells 12 and 40 it names 12 and
// counts 2. It is called after the parallel loop, so threads never print.
void warn_unconverged(const infiltration_sweep& sweep, const char* method) {
  if (sweep.unconverged == 0) return;
  char text[320];
  std::snprintf(text, sizeof text,
                "Warning: the %s iteration of grid cell %d stopped after %d iterations without converging; its last "
                "value is used (%d cell(s) this step).\n",
                method, sweep.first_unconverged, green_ampt::max_newton_iterations, sweep.unconverged);
  print_message(summary_log, text);
}
