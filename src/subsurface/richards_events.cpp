#include "subsurface/richards_events.h"

#include <algorithm>
#include <cstdio>

#include "run/model_state.h"

double richards_column_water(const model_state& ms, int cell) {
  const auto k = static_cast<std::size_t>(cell);
  double water = 0.0;
  for (int j = 1; j <= ms.numcells[k] - 1; ++j) water += ms.THETA[k][j] * ms.DZ[k][j];
  return water;
}

double richards_root_saturation(const model_state& ms, int cell) {
  const auto k = static_cast<std::size_t>(cell);
  const int last = std::max(ms.numcells[k] - 1, 1);
  double sum = 0.0, depth = 0.0;
  int j = 1;
  do {
    if (ms.THETAS[k][j] > 0.0) sum += ms.THETA[k][j] / ms.THETAS[k][j] * ms.DZ[k][j];
    depth += j + 1 <= ms.numcells[k] ? ms.DZ[k][j + 1] : ms.DZ[k][j];
    ++j;
  } while (depth < ms.soil_moist_depth && j <= last);
  return depth > 0.0 ? sum / depth : 0.0;
}

void start_richards_event(model_state& ms) {
  if (!ms.THETA) return;
  const double area = ms.gridsize * ms.gridsize;
  const int n = ms.num_cells;
  ms.vol_gw_to_unsat = 0.0;
  const double interval_h = ms.infiltration_clock.interval_s / 3600.0;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (ms.long_term && ms.surf_et_acc) {
      ms.run_direct_evap_vol += ms.surf_et_acc[k] / 100.0 * area;
      ms.surf_et_acc[k] = 0.0;
    }
    ms.rich_init_soil_vol += richards_column_water(ms, i) / 100.0 * area;
    ms.rich_cells_start += std::max(ms.numcells[k] - 1, 0);
    if (ms.long_term) ms.init_soil_water += richards_root_saturation(ms, i);
    if (interval_h > 0.0) ms.dtr[k] = std::min(ms.dtr[k], interval_h);
    if (!ms.gw_simulation) {
      ms.run_recharge_vol += ms.gw_recharge[k] / 100.0 * area;
      ms.gw_recharge[k] = 0.0;
    }
  }
  if (ms.long_term && n > 0) ms.init_soil_water /= n;
}

void end_richards_event(model_state& ms) {
  if (!ms.THETA) return;
  const double area = ms.gridsize * ms.gridsize;
  const int n = ms.num_cells;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (ms.long_term && ms.surf_et_acc) {
      ms.vol_direct_evap += ms.surf_et_acc[k] / 100.0 * area;
      ms.surf_et_acc[k] = 0.0;
    }
    ms.rich_net_infil += ms.inf_rich[k] * area;
    ms.rich_cells_end += std::max(ms.numcells[k] - 1, 0);
    ms.rich_final_soil_vol += richards_column_water(ms, i) / 100.0 * area;
  }
  if (ms.rich_init_soil_vol > 0.0) {
    ms.rich_mb_error = (ms.rich_final_soil_vol - ms.rich_init_soil_vol - ms.rich_net_infil + ms.event_recharge_vol -
                        ms.vol_gw_to_unsat) /
                       ms.rich_init_soil_vol * 100.0;
  } else {
    ms.rich_mb_error = 0.0;
    if (ms.summary_file.stream)
      std::fputs("\n No Unsaturated Cells in Grid, No infiltration \n", ms.summary_file.stream);
  }
}
