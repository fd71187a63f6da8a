// The soil at an event's start and end: the infiltration state of the
// chosen method restarted, the infiltrated volumes, the recharge and the
// Richards balance; and the run totals the clock set-up clears.
#include <cstddef>

#include "subsurface/green_ampt_aquifer.h"
#include "subsurface/redistribution_restart.h"
#include "subsurface/richards_events.h"
#include "subsurface/soil_content.h"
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

void start_soil_event(const soil_view& v) {
  const int n = v.grid.num_cells;
  if (v.soil.infil->type == infil_type::redist) v.soil.redist_restart = 1;
  if (v.groundwater.gw_simulation) v.soil.recharge_at_event_start = handed_down(v);
  // The plain method's profile starts afresh below: over a solved aquifer
  // what it held above the initial content drains to the table first.
  if (v.soil.infil->type == infil_type::green_ampt && v.groundwater.gw_simulation) drain_held_water(v.soil, n);
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    v.soil.cum_inf[k] = v.soil.cum_inf_old[k] = 0.0;
    if (v.soil.ga_passed) v.soil.ga_passed[k] = 0.0;
    if (v.soil.infil->type == infil_type::layered) {
      v.soil.wetdep[k] = 0.0;
      v.soil.inf_rate[k] = 0.0;
    }
    if (v.soil.infil->type == infil_type::redist) restart_redistribution_cell(v.soil, k);
    if (v.soil.infil->type == infil_type::richards) {
      v.soil.inf_rate[k] = 0.0;
      v.soil.inf_rich[k] = 0.0;
      v.soil.bound_type[k] = 1;
    }
  }
  if (v.soil.infil->type == infil_type::richards) {
    start_richards_event(v);
    return;
  }
  // The plain method's wetted profile starts the event afresh.
  if (v.soil.infil->type == infil_type::green_ampt) follow_surface_contents(v.soil, n, lake_cells{});
  v.soil.init_soil_water = basin_surface_content(v.soil, n, soil_lake_cells(v));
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

double soil_infiltrated_volume(const soil_view& v) { return infiltrated_volume(v, false); }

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
  if (v.soil.infil->type == infil_type::green_ampt && v.groundwater.gw_simulation) {
    double held = 0.0;
    for (int i = 1; i <= n; ++i) held += held_above_front(v.soil, static_cast<std::size_t>(i));
    v.soil.ga_held_vol = held * area;
  }
  if (v.soil.infil->type == infil_type::richards)
    end_richards_event(v);
  else
    v.soil.final_soil_water = basin_surface_content(v.soil, n, soil_lake_cells(v));
  v.soil.run_direct_evap_vol += v.soil.vol_direct_evap;
}

void clear_soil_run_totals(const soil_view& v) {
  v.soil.exfil_total = 0.0;
  v.soil.run_infil_vol = 0.0;
}
