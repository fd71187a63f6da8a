// The plain Green-Ampt method at an event's start and end: its wetted
// profile starts every event afresh; over a solved aquifer what the profile
// held drains to the table first, and the event's end counts what it holds.
#include <cstddef>

#include "subsurface/green_ampt_aquifer.h"
#include "subsurface/infil_event_hooks.h"
#include "subsurface/soil_content.h"
#include "subsurface/soil_view.h"

void green_ampt_start_event(const soil_view& v) {
  const int n = v.grid.num_cells;
  // The profile starts afresh below: over a solved aquifer what it held
  // above the initial content drains to the table first.
  if (v.groundwater.gw_simulation) drain_held_water(v.soil, n);
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    v.soil.cum_inf[k] = 0.0;
    if (v.soil.ga_passed) v.soil.ga_passed[k] = 0.0;
  }
  // The wetted profile starts the event afresh.
  follow_surface_contents(v.soil, n, lake_cells{});
  v.soil.init_soil_water = basin_soil_water(v);
}

void green_ampt_end_event(const soil_view& v) {
  if (v.groundwater.gw_simulation) {
    double held = 0.0;
    for (int i = 1; i <= v.grid.num_cells; ++i) held += held_above_front(v.soil, static_cast<std::size_t>(i));
    v.soil.ga_held_vol = held * v.clock.gridsize * v.clock.gridsize;
  }
  end_event_at_surface(v);
}

void green_ampt_init_volume(const soil_view& v, double area) {
  // Over a solved aquifer the profiles' held water is a store; a hot start
  // can begin with some.
  if (!v.groundwater.gw_simulation) return;
  double held = 0.0;
  for (int i = 1; i <= v.grid.num_cells; ++i) held += held_above_front(v.soil, static_cast<std::size_t>(i));
  v.soil.init_soil_volume = held * area;
}
