// The soil state of a run: the soil-moisture hot start, the initial state
// after the whole set-up (moisture inside its bounds, the accounting zone,
// the cells where the water table reaches the surface, the starting
// volumes), and what the event start and end do to it.
#include <algorithm>
#include <cstdio>

#include "input/mapping_tables.h"
#include "run/text_format.h"
#include "input/grid_setup.h"
#include "input/raster_map.h"
#include "input/setup_notice.h"
#include "run/error_record.h"
#include "run/file_handle.h"
#include "run/model_state.h"
#include "subsurface/redistribution_restart.h"
#include "subsurface/richards_curves.h"
#include "subsurface/richards_events.h"
#include "subsurface/soil_checks.h"
#include "subsurface/soil_setup.h"
#include "subsurface/subsurface_steps.h"
#include "subsurface/subsurface_verbs.h"
#include "surface/overland_inputs.h"

namespace {

// Cells named one by one when their moisture is moved inside its bounds; the
// rest are counted.
constexpr int named_moisture_cells = 10;

struct moisture_mover {
  const model_state& ms;
  int moved = 0;

  // Moves theta 0.01 inside the bound it crossed and names the cell.
  void move(int cell, double& theta, double bound, bool above) {
    const double to = above ? std::max(0.0, bound - 0.01) : bound + 0.01;
    moved += 1;
    if (moved <= named_moisture_cells) {
      print_message(summary_log, format_text("Warning: the initial water content %g of %s is %s %g; it is set to %g.\n",
                                             theta, cell_label(ms, cell).c_str(),
                                             above ? "above the porosity" : "below the residual water content of",
                                             bound, to));
    }
    theta = to;
  }

  void finish() const {
    if (moved <= named_moisture_cells) return;
    char text[160];
    std::snprintf(text, sizeof text, "Warning: the initial water content of %d more cells was moved the same way.\n",
                  moved - named_moisture_cells);
    print_message(summary_log, text);
  }
};

// A content above porosity (methods 1, 2 and the layers of 3) or below the
// residual content (method 2) is moved 0.01 inside the bound.
void settle_initial_moisture(model_state& ms) {
  moisture_mover mover{ms};
  const int n = ms.num_cells;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (ms.infil_green_ampt || ms.infil_redist) {
      double& theta = ms.theta_init[k];
      if (ms.infil_redist && theta < ms.resid_sat[k]) mover.move(i, theta, ms.resid_sat[k], false);
      if (theta > ms.soil_porosity[k]) mover.move(i, theta, ms.soil_porosity[k], true);
      ms.surf_theta[k] = theta;
    } else if (ms.infil_layered) {
      const auto& v = ms.soil_param_table[static_cast<std::size_t>(ms.soiltype[k])].values;
      for (int j = 1; j <= 3; ++j)
        if (ms.THETA_ML[k][j] > v[static_cast<std::size_t>(6 + j)])
          mover.move(i, ms.THETA_ML[k][j], v[static_cast<std::size_t>(6 + j)], true);
      ms.surf_theta[k] = ms.THETA_ML[k][1];
    }
  }
  mover.finish();
}

bool channel_lake_cell(const model_state& ms, std::size_t k) {
  return ms.chan_lakes_on && ms.lake_mask && ms.lake_mask[k] != 0;
}

// The accounting zone of methods 2 and 3 for one cell.
void init_accounting_zone(model_state& ms, std::size_t k, double area) {
  const bool layered = ms.infil_layered != 0;
  const auto* v = layered ? &ms.soil_param_table[static_cast<std::size_t>(ms.soiltype[k])].values : nullptr;
  const double zone = layered ? (*v)[22] + (*v)[23] : ms.soil_moist_depth;
  ms.yes_exfil[k] = 0;
  ms.sm_drain_acc[k] = 0.0;
  ms.sm_depth[k] = zone;
  if (ms.water_table && ms.elevgw) {
    ms.gw_surface_out[k] = 0.0;
    if (ms.elevgw[k] >= ms.elevation[k]) {
      if (layered)
        for (int j = 1; j <= 3; ++j) ms.THETA_ML[k][j] = (*v)[static_cast<std::size_t>(6 + j)];
      else
        ms.theta_init[k] = ms.soil_porosity[k];
      ms.sm_depth[k] = 0.0;
      if (!channel_lake_cell(ms, k)) ms.yes_exfil[k] = ms.exfil_on = 1;
    } else {
      const double z = ms.elevation[k] - ms.elevgw[k];
      if (zone > 100.0 * z) ms.sm_depth[k] = 100.0 * z;
    }
  }
  if (ms.gw_simulation && ms.gw_inf_redist_theta && ms.gw_porosity)
    ms.gw_inf_redist_theta[k] = ms.gw_porosity[k] * ms.project.single_unsat_sat;

  const double d = ms.sm_depth[k];
  if (layered) {
    const double D1 = (*v)[22], D2 = (*v)[23];
    const double t1 = ms.THETA_ML[k][1], t2 = ms.THETA_ML[k][2];
    if (D1 >= d) {
      ms.sm_top_store[k] = d * t1;
      ms.sm_low_store[k] = 0.0;
    } else if (D1 + D2 > d) {
      ms.sm_top_store[k] = D1 * t1;
      ms.sm_low_store[k] = (d - D1) * t2;
    } else {
      ms.sm_top_store[k] = D1 * t1;
      ms.sm_low_store[k] = D2 * t2;
    }
    ms.sm_store[k] = ms.sm_top_store[k] + ms.sm_low_store[k];
  } else {
    const double theta = ms.theta_init[k];
    const double top = ms.top_layer_depth;
    ms.sm_store[k] = theta * d;
    if (d > top) {
      ms.sm_top_store[k] = top * theta;
      ms.sm_low_store[k] = (d - top) * theta;
    } else {
      ms.sm_top_store[k] = d * theta;
      ms.sm_low_store[k] = 0.0;
    }
  }
  ms.init_simple_soil_vol += ms.sm_store[k] / 100.0 * area;
}

// The starting volumes of the balances; false after a lake level below its ground stopped the run.
bool take_initial_volumes(model_state& ms, double area) {
  ms.init_gw_vol = ms.unsat_water_total = ms.gw_water_total = ms.water_total = 0.0;
  const bool et_soil = ms.infil_redist || ms.infil_layered;
  const int n = ms.num_cells;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (ms.gw_simulation && ms.gw_porosity && ms.bottom_elev) {
      const double column = ms.elevgw[k] - ms.bottom_elev[k];
      ms.init_gw_vol += column * ms.gw_porosity[k] * area;
      ms.gw_water_total += column * 100.0 * ms.gw_porosity[k];
    }
    if (ms.project.overland_lake_map_on && ms.oland_lake_mask && ms.oland_lake_mask[k] > 0) {
      const int lake = ms.oland_lake_mask[k];
      const double level =
          static_cast<std::size_t>(lake) < ms.olakes.size() ? ms.olakes[static_cast<std::size_t>(lake)].wse : 0.0;
      if (level < ms.elevation[k]) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "\nWARNING: initial water surface elevation in lake %d is %f which is\n"
                      "less than the land surface elevation in grid cell %d, %f.\n"
                      "You should either raise your initial lake elevation or lower that grid\n"
                      "cell elevation.  Program stopped.\n",
                      lake, level, i, ms.elevation[k]);
        stop_soil_setup(text);
        return false;
      }
      ms.init_olake_vol += (level - ms.elevation[k]) * area;
    }
    if (et_soil) {
      const double z = ms.water_table && ms.elevgw ? ms.elevation[k] - ms.elevgw[k] : 0.0;
      if (ms.gw_simulation && ms.gw_inf_redist_theta && z >= ms.sm_depth[k] / 100.0)
        ms.unsat_water_total +=
            ((z - ms.sm_depth[k] / 100.0) * ms.gw_inf_redist_theta[k] + ms.sm_store[k] / 100.0) * area;
      else
        ms.unsat_water_total += ms.sm_store[k] / 100.0 * area;
    }
  }
  if (ms.infil_richards && ms.THETA)
    for (int i = 1; i <= n; ++i) {
      const double water = richards_column_water(ms, i);
      ms.unsat_water_total += water;
      ms.init_unsat_vol += water / 100.0 * area;
    }
  if (ms.infil_richards) ms.init_soil_volume = ms.init_unsat_vol;
  if (et_soil) {
    ms.init_unsat_vol = ms.unsat_water_total;
    // The run's balance starts from the zone's water.
    ms.init_simple_soil_volume = ms.init_simple_soil_vol;
    ms.init_soil_volume = ms.init_unsat_vol;
  }
  ms.water_total = ms.unsat_water_total + ms.gw_water_total;
  return true;
}

}  // namespace

void load_sm_hotstart(model_state& ms) {
  if (!ms.project.read_sm_hotstart_on || !ms.surf_theta) return;
  file_handle& file = ms.read_sm_hotstart_file;
  if (!file.is_open()) return;  // the opening has stored its failure
  const std::string& name = ms.project.read_sm_hotstart;
  setup_notice(ms, "reading soil moisture hotstart map from file: %s\n", name.c_str());
  if (!read_cell_map(ms, file, name, cell_output(ms.surf_theta))) return;
  if (!check_cell_values(ms, cell_output(ms.surf_theta), "hot-start water content",
                         map_source("READ_SM_HOTSTART", name), 0.0, 1.0))
    return;
  const int n = ms.num_cells;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double theta = ms.surf_theta[k];
    if (ms.infil_green_ampt) {
      ms.theta_init[k] = theta;
    } else if (ms.infil_redist) {
      ms.theta_init[k] = ms.theta_wet[k] = ms.theta_top[k] = theta;
    } else if (ms.infil_layered) {
      ms.THETA_ML[k][1] = theta;
    } else if (ms.infil_richards && ms.THETA) {
      ms.THETA[k][1] = theta;
      head_from_theta(ms, i, 1);
    }
  }
}

void init_soil_state(model_state& ms) {
  const double area = ms.gridsize * ms.gridsize;
  const int n = ms.num_cells;
  const bool any = any_infiltration(ms);
  const bool et_soil = ms.infil_redist || ms.infil_layered;
  ms.init_simple_soil_vol = ms.init_olake_vol = ms.init_unsat_vol = 0.0;
  ms.exfil_on = 0;
  ms.ga_deficit_ready = 0;
  if (any) settle_initial_moisture(ms);
  if (ms.infil_green_ampt || ms.infil_redist) {
    if (ms.top_layer_depth < 1e-16) ms.top_layer_depth = ms.soil_moist_depth;
    if (ms.mixing_layer_depth < 1e-16) ms.mixing_layer_depth = ms.top_layer_depth;
  }
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (ms.gw_simulation && ms.gw_leakage) ms.gw_leakage[k] = 0.0;
    if (any) {
      ms.inf_rate[k] = ms.cum_inf[k] = ms.cum_inf_old[k] = ms.inf_depth_acc[k] = 0.0;
      ms.gw_recharge[k] = ms.cum_gw_recharge[k] = 0.0;
    }
    if (ms.infil_richards) {
      ms.bound_type[k] = 1;
      ms.inf_rich[k] = 0.0;
    }
    if (ms.infil_redist) restart_redistribution_cell(ms, k);
    if (et_soil) init_accounting_zone(ms, k, area);
    if (ms.infil_layered) ms.wetdep[k] = 0.0;
    if (ms.long_term && ms.cfgi_cell) ms.cfgi_cell[k] = 0.0;
  }
  take_initial_volumes(ms, area);
  // The columns that stand in the water table exfiltrate.
  if (ms.infil_richards && ms.water_table)
    for (int i = 1; i <= n; ++i)
      if (ms.yes_exfil[static_cast<std::size_t>(i)] == 1) ms.exfil_on = 1;
}

// ---- Event start and end, run totals ----

void start_soil_event(model_state& ms) {
  const int n = ms.num_cells;
  if (ms.infil_redist) {
    ms.redist_restart = 1;
    ms.init_soil_water = 0.0;
  }
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    ms.cum_inf[k] = ms.cum_inf_old[k] = 0.0;
    if (ms.infil_layered) {
      ms.wetdep[k] = 0.0;
      ms.inf_rate[k] = 0.0;
    }
    if (ms.infil_redist) restart_redistribution_cell(ms, k);
    if (ms.infil_richards) {
      ms.inf_rate[k] = 0.0;
      ms.inf_rich[k] = 0.0;
      ms.bound_type[k] = 1;
    }
  }
  if (ms.infil_richards) start_richards_event(ms);
}

namespace {

// Infiltrated depth over the cells times the cell area: the event's, or
// since the infiltration step last ran.
double infiltrated_volume(const model_state& ms, bool since_step) {
  const int n = ms.num_cells;
  double depth = 0.0;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    depth += since_step ? ms.cum_inf[k] - ms.cum_inf_old[k] : ms.cum_inf[k];
  }
  return depth * ms.gridsize * ms.gridsize;
}

}  // namespace

double soil_infiltrated_volume(const model_state& ms) { return infiltrated_volume(ms, false); }

double soil_infiltration_since_step(const model_state& ms) { return infiltrated_volume(ms, true); }

void end_soil_event(model_state& ms) {
  const double area = ms.gridsize * ms.gridsize;
  const int n = ms.num_cells;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    ms.recharge_depth_sum += ms.gw_recharge[k];
    if (!ms.gw_simulation) {
      ms.run_recharge_vol += ms.gw_recharge[k] / 100.0 * area;
      ms.gw_recharge[k] = 0.0;
    }
  }
  ms.vol_direct_evap = ms.rich_net_infil = ms.rich_final_soil_vol = 0.0;
  ms.rich_cells_end = 0;
  ms.event_recharge_vol = ms.recharge_depth_sum / 100.0 * area;
  if (ms.infil_richards) end_richards_event(ms);
  ms.run_direct_evap_vol += ms.vol_direct_evap;
}

void clear_soil_run_totals(model_state& ms) {
  ms.exfil_total = 0.0;
  ms.run_infil_vol = 0.0;
}
