// The initial soil state of a run, after the whole set-up: moisture inside
// its bounds, the accounting zone, the cells where the water table reaches
// the surface, the starting volumes. The hot start is in soil_hotstart.cpp,
// what the event start and end do to the state in soil_events.cpp.
#include <algorithm>
#include <cstdio>
#include <span>

#include "input/grid_setup.h"
#include "base/error_record.h"
#include "base/text_format.h"
#include "subsurface/soil_checks.h"
#include "subsurface/soil_hot_state.h"
#include "subsurface/soil_setup.h"
#include "subsurface/soil_view.h"
#include "subsurface/soil_zone_layout.h"
#include "subsurface/subsurface_steps.h"

namespace {

// Cells named one by one when their moisture is moved inside its bounds; the
// rest are counted.
constexpr int named_moisture_cells = 10;

struct moisture_mover {
  const grid_record& grid;
  int moved = 0;

  // Moves theta 0.01 inside the bound it crossed and names the cell.
  void move(int cell, double& theta, double bound, bool above) {
    const double to = above ? std::max(0.0, bound - 0.01) : bound + 0.01;
    moved += 1;
    if (moved <= named_moisture_cells) {
      print_message(summary_log, format_text("Warning: the initial water content %g of %s is %s %g; it is set to %g.\n",
                                             theta, cell_label(grid, cell).c_str(),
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

// A content above porosity (the cell maps' content, or each of the zone's
// contents of a method without the maps) or below the residual content (with
// the pore maps) is moved 0.01 inside the bound.
void settle_initial_moisture(const soil_view& v) {
  moisture_mover mover{v.grid};
  const int n = v.grid.num_cells;
  const soil_zone_layout* zone = v.soil.infil->zone;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (v.soil.infil->green_ampt_maps) {
      double& theta = v.soil.theta_init[k];
      if (v.soil.infil->pore_maps && theta < v.soil.resid_sat[k]) mover.move(i, theta, v.soil.resid_sat[k], false);
      if (theta > v.soil.soil_porosity[k]) mover.move(i, theta, v.soil.soil_porosity[k], true);
      v.soil.surf_theta[k] = theta;
    } else if (zone) {
      const soil_zone_layers layers = zone->layers(v.soil, k);
      const std::span<double> theta = zone->contents(v.soil, k);
      for (std::size_t j = 0; j < theta.size(); ++j)
        if (theta[j] > layers.porosity(j)) mover.move(i, theta[j], layers.porosity(j), true);
      v.soil.surf_theta[k] = theta[0];
    }
  }
  mover.finish();
}

bool channel_lake_cell(const soil_view& v, std::size_t k) {
  return v.channel.chan_lakes_on && v.channel.lake_mask && v.channel.lake_mask[k] != 0;
}

// The soil zone of one cell, laid out by the method: down to its depth, or
// to the table above it; saturated and of no depth with the table at the ground.
void init_accounting_zone(const soil_view& v, std::size_t k, double area) {
  const soil_zone_layout& layout = *v.soil.infil->zone;
  const soil_zone_layers layers = layout.layers(v.soil, k);
  const double zone = layers.D;
  v.soil.yes_exfil[k] = 0;
  v.soil.sm_drain_acc[k] = 0.0;
  v.soil.sm_depth[k] = zone;
  if (v.groundwater.water_table && v.groundwater.elevgw) {
    v.soil.gw_surface_out[k] = 0.0;
    if (v.groundwater.elevgw[k] >= v.overland.elevation[k]) {
      const std::span<double> theta = layout.contents(v.soil, k);
      for (std::size_t j = 0; j < theta.size(); ++j) theta[j] = layers.porosity(j);
      v.soil.sm_depth[k] = 0.0;
      if (!channel_lake_cell(v, k)) v.soil.yes_exfil[k] = v.soil.exfil_on = 1;
    } else {
      const double z = v.overland.elevation[k] - v.groundwater.elevgw[k];
      if (zone > 100.0 * z) v.soil.sm_depth[k] = 100.0 * z;
    }
  }
  if (v.groundwater.gw_simulation && v.soil.gw_inf_redist_theta && v.groundwater.gw_porosity)
    v.soil.gw_inf_redist_theta[k] = v.groundwater.gw_porosity[k] * v.project.single_unsat_sat;
  layout.fill_stores(v.soil, k);
  v.soil.init_simple_soil_vol += v.soil.sm_store[k] / 100.0 * area;
}

// The starting volumes of the balances; false after a lake level below its ground stopped the run.
bool take_initial_volumes(const soil_view& v, double area) {
  v.soil.init_gw_vol = v.soil.unsat_water_total = v.soil.gw_water_total = v.soil.water_total = 0.0;
  const bool et_soil = v.soil.infil->soil_zone;
  const int n = v.grid.num_cells;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (v.groundwater.gw_simulation && v.groundwater.gw_porosity && v.groundwater.bottom_elev) {
      const double column = v.groundwater.elevgw[k] - v.groundwater.bottom_elev[k];
      v.soil.init_gw_vol += column * v.groundwater.gw_porosity[k] * area;
      v.soil.gw_water_total += column * 100.0 * v.groundwater.gw_porosity[k];
    }
    if (v.project.overland_lake_map_on && v.olake.oland_lake_mask && v.olake.oland_lake_mask[k] > 0) {
      const int lake = v.olake.oland_lake_mask[k];
      const double level =
          static_cast<std::size_t>(lake) < v.olake.olakes.size() ? v.olake.olakes[static_cast<std::size_t>(lake)].wse : 0.0;
      if (level < v.overland.elevation[k]) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "\nWARNING: initial water surface elevation in lake %d is %f which is\n"
                      "less than the land surface elevation in grid cell %d, %f.\n"
                      "You should either raise your initial lake elevation or lower that grid\n"
                      "cell elevation.  Program stopped.\n",
                      lake, level, i, v.overland.elevation[k]);
        stop_soil_setup(text);
        return false;
      }
      v.soil.init_olake_vol += (level - v.overland.elevation[k]) * area;
    }
    if (et_soil) {
      const double z = v.groundwater.water_table && v.groundwater.elevgw ? v.overland.elevation[k] - v.groundwater.elevgw[k] : 0.0;
      if (v.groundwater.gw_simulation && v.soil.gw_inf_redist_theta && z >= v.soil.sm_depth[k] / 100.0)
        v.soil.unsat_water_total +=
            ((z - v.soil.sm_depth[k] / 100.0) * v.soil.gw_inf_redist_theta[k] + v.soil.sm_store[k] / 100.0) * area;
      else
        v.soil.unsat_water_total += v.soil.sm_store[k] / 100.0 * area;
      // A hot start's infiltration the zone has not yet taken.
      if (v.soil.inf_since_et) v.soil.unsat_water_total += v.soil.inf_since_et[k] * area;
    }
  }
  if (v.soil.infil->init_volume) v.soil.infil->init_volume(v, area);
  if (et_soil) {
    v.soil.init_unsat_vol = v.soil.unsat_water_total;
    // The run's balance starts from the zone's water.
    v.soil.init_simple_soil_volume = v.soil.init_simple_soil_vol;
    v.soil.init_soil_volume = v.soil.init_unsat_vol;
  }
  v.soil.water_total = v.soil.unsat_water_total + v.soil.gw_water_total;
  return true;
}

}  // namespace

void init_soil_state(const soil_view& v) {
  const double area = v.clock.gridsize * v.clock.gridsize;
  const int n = v.grid.num_cells;
  const bool any = any_infiltration(v.soil);
  const bool et_soil = v.soil.infil->soil_zone;
  v.soil.init_simple_soil_vol = v.soil.init_olake_vol = v.soil.init_unsat_vol = 0.0;
  v.soil.exfil_on = 0;
  v.soil.ga_deficit_ready = 0;
  place_map_values_in_full(v);
  pond_table_above_ground(v);
  if (any) settle_initial_moisture(v);
  if (v.soil.infil->green_ampt_maps) {
    if (v.soil.top_layer_depth < 1e-16) v.soil.top_layer_depth = v.soil.soil_moist_depth;
    if (v.constituents.mixing_layer_depth < 1e-16) v.mixing_layer_depth = v.soil.top_layer_depth;
  }
  if (v.soil.infil->init_state) v.soil.infil->init_state(v);
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (v.groundwater.gw_simulation && v.groundwater.gw_leakage) v.groundwater.gw_leakage[k] = 0.0;
    if (any) {
      v.soil.inf_rate[k] = v.soil.cum_inf[k] = v.soil.cum_inf_old[k] = v.soil.inf_depth_acc[k] = 0.0;
      v.soil.gw_recharge[k] = v.soil.cum_gw_recharge[k] = 0.0;
    }
    if (et_soil) init_accounting_zone(v, k, area);
    if (v.control.long_term && v.soil.cfgi_cell) v.soil.cfgi_cell[k] = 0.0;
  }
  restore_soil_hot_stores(v);
  take_initial_volumes(v, area);
}
