// The soil at an event's start and end: the chosen method's hooks restart its
// state and close its part of the balance; here the infiltrated volumes, the
// recharge and the run totals the clock set-up clears.
#include <cstddef>

#include "subsurface/infil_event_hooks.h"
#include "subsurface/soil_content.h"
#include "subsurface/soil_hot_state.h"
#include "subsurface/soil_view.h"
#include "subsurface/subsurface_steps.h"

namespace {

lake_cells soil_lake_cells(const soil_view& v) { return run_lake_cells(v.project, v.grid, v.olake, v.channel); }

// What the soil has handed the aquifer so far: the downward flux the
// aquifer took and the recharge it has not yet taken, m3.
double handed_down(const soil_view& v) {
  double cm = 0.0;
  for (int i = 1; i <= v.grid.num_cells; ++i) cm += v.soil.gw_recharge[static_cast<std::size_t>(i)];
  return v.soil.downward_flux_total + cm / 100.0 * v.clock.gridsize * v.clock.gridsize;
}

}  // namespace

bool any_infiltration(const soil_record& soil) {
  return soil.infil->type != infil_type::none;
}

double basin_soil_water(const soil_view& v) {
  return basin_surface_content(v.soil, v.grid.num_cells, soil_lake_cells(v));
}

void end_event_at_surface(const soil_view& v) { v.soil.final_soil_water = basin_soil_water(v); }

void start_soil_event(const soil_view& v) {
  if (v.groundwater.gw_simulation) v.soil.recharge_at_event_start = handed_down(v);
  if (continue_hot_fronts(v)) return;
  if (v.soil.infil->start_event) v.soil.infil->start_event(v);
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    v.soil.cum_inf[k] = v.soil.cum_inf_old[k] = 0.0;
  }
  resume_hot_columns(v);
}

namespace {

// Infiltrated depth over the cells times the cell area: the event's, or
// since the infiltration step last ran.
double infiltrated_volume(const soil_view& v, bool since_step) {
  const int n = v.grid.num_cells;
  double depth = 0.0;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    depth += since_step ? v.soil.cum_inf[k] - v.soil.cum_inf_old[k] : v.soil.cum_inf[k];
  }
  return depth * v.clock.gridsize * v.clock.gridsize;
}

}  // namespace

// A hot start's carried infiltration is none of the event's.
double soil_infiltrated_volume(const soil_view& v) {
  return infiltrated_volume(v, false) - v.soil.hot_state.carried_volume;
}

double soil_infiltration_since_step(const soil_view& v) { return infiltrated_volume(v, true); }

void end_soil_event(const soil_view& v) {
  const double area = v.clock.gridsize * v.clock.gridsize;
  const int n = v.grid.num_cells;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    v.soil.recharge_depth_sum += v.soil.gw_recharge[k];
    if (!v.groundwater.gw_simulation) {
      v.soil.run_recharge_vol += v.soil.gw_recharge[k] / 100.0 * area;
      v.soil.gw_recharge[k] = 0.0;
    }
  }
  v.soil.vol_direct_evap = v.soil.rich_net_infil = v.soil.rich_final_soil_vol = 0.0;
  v.soil.rich_cells_end = 0;
  v.soil.event_recharge_vol = v.soil.recharge_depth_sum / 100.0 * area;
  // The aquifer takes the recharge at its own steps: the event's is all the
  // soil handed down since the event started.
  if (v.groundwater.gw_simulation) v.soil.event_recharge_vol = handed_down(v) - v.soil.recharge_at_event_start;
  if (v.soil.infil->end_event) v.soil.infil->end_event(v);
  v.soil.run_direct_evap_vol += v.soil.vol_direct_evap;
}

void clear_soil_run_totals(const soil_view& v) {
  v.soil.exfil_total = 0.0;
  v.soil.run_infil_vol = 0.0;
}
