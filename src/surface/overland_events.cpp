// The overland flow's and the overland lakes' parts in the run's clocks and
// events: the overland clock, the surface water at an event's start and end,
// the boundary totals of the event and the overland lines of the event
// balance. The driver's verbs rows (run/overland_verbs.cpp) call them.
#include "surface/overland_events.h"

#include <algorithm>
#include <cstdio>

#include "base/event_start.h"
#include "base/process_verbs.h"
#include "base/water_ledger.h"
#include "surface/overland_kernels.h"
#include "surface/overland_view.h"

void overland_clock_setup(const overland_view& v, const clock_setup_context& c) {
  v.overland.outlet_discharge = 0.0;
  // Overland flow runs at the interval of the timestep card.
  process_clock& ov = v.overland.overland_clock;
  ov = never_due_clock;
  clock_set_interval(ov, v.general.timestep);
  if (c.dry_start)
    clock_set_times(ov, c.first_start - ov.interval_days, c.first_start);
  else
    clock_set_times(ov, c.now - ov.interval_days, c.now);
  if (c.long_term && c.dated) clock_set_times(ov, c.dated_start, c.dated_start + ov.interval_days);
  if (c.rux_event) clock_set_times(ov, c.now - ov.interval_days, c.now);
}

void overland_event_clocks(overland_record& ov, const event_clock_context& c) {
  clock_set_times(ov.overland_clock, c.now, c.now + c.ov_days);
}

namespace {

bool inside(std::size_t size, int j) { return j >= 0 && static_cast<std::size_t>(j) < size; }

// The overland lake of cell j now, 0 when none.
int overland_lake_of(const overland_record& ov, const olake_record& ol, const surface_run_context& c, int j) {
  if (!c.project.overland_lake_map_on || !inside(ol.oland_lake_new.size(), j)) return 0;
  const int lake = ol.oland_lake_new[j];
  return lake > 0 && static_cast<std::size_t>(lake) < ol.olakes.size() && inside(ov.elevation.size(), j) ? lake : 0;
}

bool under_chan_lake(const surface_run_context& c, int j) {
  return c.channel.chan_lakes_on && inside(c.channel.lake_mask.size(), j) && c.channel.lake_mask[j] != 0;
}

// Water on the cells outside the channel and overland lakes.
double surface_volume(const overland_record& ov, const olake_record& ol, const surface_run_context& c) {
  double s = 0.0;
  for (int j = 1; j <= c.num_cells; ++j) {
    if (!inside(ov.ov_depth.size(), j) || under_chan_lake(c, j) || overland_lake_of(ov, ol, c, j) > 0) continue;
    s += ov.ov_depth[j] * c.cell_area;
  }
  return s;
}

surface_run_context run_context_of(const overland_view& v) {
  return {v.channel, v.project, v.grid.num_cells, v.clock.gridsize * v.clock.gridsize};
}

// Wetland cell j's record number, 0 when the cell is none.
int wetland_of(const overland_record& ov, int j) {
  const int wl = inside(ov.wetland_mask.size(), j) ? ov.wetland_mask[j] : 0;
  return wl > 0 && wl < static_cast<int>(ov.wetland_props.size()) ? wl : 0;
}

// Surface water of the cells at an event start. A wetland cell starts the
// run at its wetland's initial depth, whatever the processes, and its
// surface is lowered by the wetland's depth offset once in a run. Between
// events the surface is left as the last event left it where the water
// carries over: a soil that keeps its water (a zone or a column), the
// aquifer, point sources. Otherwise every event starts afresh: wetland
// cells at their initial depth, the other cells dry (without a hot start).
void reset_surface_cells(const overland_view& v) {
  overland_record& ov = v.overland;
  const int n = std::min<int>(v.grid.num_cells, static_cast<int>(ov.ov_depth.size()) - 1);
  const bool carried =
      v.soil.infil->keeps_soil_water || v.groundwater.gw_simulation || v.project.ov_point_source_on;
  const bool hot = v.project.read_ov_hotstart_on || v.project.init_elev_head_on;
  const bool wet = v.overland.wetlands && ov.wetland_mask && ov.wetland_props;
  const bool first = wet && !ov.wetlands_placed;
  if (n <= 0 || (carried && !first)) return;
  const surface_run_context c = run_context_of(v);
  const double before = first ? surface_volume(ov, v.olake, c) : 0.0;
  for (int j = 1; j <= n; ++j) {
    const int wl = wet ? wetland_of(ov, j) : 0;
    if (wl > 0) {
      ov.ov_depth[j] = ov.wetland_props[wl].depth_1;
      if (first && inside(ov.elevation.size(), j)) ov.elevation[j] -= ov.wetland_props[wl].depth_7;
    }
    if (carried) continue;
    const bool has_dh = inside(ov.ov_dh.size(), j);
    if (hot) {
      if (has_dh) ov.ov_dh[j] = 0.0;
    } else if (wl == 0 && wet) {
      ov.ov_depth[j] = 0.0;
    } else if (wl == 0 && has_dh) {
      ov.ov_dh[j] = 0.0;
    }
  }
  // The water the wetlands start the run with is the run's initial surface
  // water, measured once it is on the cells. Only the first event start
  // changes the surface's water: a run of many events keeps its soil water,
  // and with it the surface's.
  if (!first) return;
  ov.wetlands_placed = 1;
  ov.initial_surface_volume += surface_volume(ov, v.olake, c) - before;
}

// Water on the surface at the event's start, overland lakes at their level.
bool take_initial_surface_volume(const overland_view& v) {
  const bool counted = v.soil.infil->keeps_soil_water || v.groundwater.gw_simulation ||
                       v.project.overland_lake_map_on || v.overland.wetlands || v.project.read_ov_hotstart_on ||
                       v.project.init_elev_head_on;
  v.overland.vol_init_ov = 0.0;
  const double w2 = v.clock.gridsize * v.clock.gridsize;
  const int n = std::min<int>(v.grid.num_cells, static_cast<int>(v.overland.ov_depth.size()) - 1);
  const bool lakes = v.project.overland_lake_map_on && v.olake.oland_lake_mask;
  double sum = 0.0;
  for (int j = 1; j <= n; ++j) {
    const int lake = lakes && j < static_cast<int>(v.olake.oland_lake_mask.size()) ? v.olake.oland_lake_mask[j] : 0;
    if (lake > 0 && lake < static_cast<int>(v.olake.olakes.size()) && j < static_cast<int>(v.overland.elevation.size()))
      sum += (v.olake.olakes[static_cast<std::size_t>(lake)].wse - v.overland.elevation[j]) * w2;
    else
      sum += v.overland.ov_depth[j] * w2;
  }
  // Water an earlier event left on the cells is the event's initial store
  // whatever the processes; only those that carry water over the dry time
  // start the event's rain count from it.
  v.overland.vol_init_ov = sum;
  if (v.overland.vol_init_ov > first_rain_volume_floor) return counted;
  v.overland.vol_init_ov = 0.0;
  return false;
}

std::array<double, 4> boundary_totals(const overland_record& ov) {
  return {ov.vol_slope_bound_out, ov.vol_head_bound_out, ov.vol_head_bound_in, ov.vol_flow_bound_in};
}

// Water left on the surface: overland-lake cells at their lake's level,
// cells under a channel lake not counted (their water is the lake's). A
// depth below zero holds nothing: the water it stands for was made by the
// routing, and goes to the run's clean-up total, which the balance shows.
double remaining_surface_volume(const overland_view& v) {
  const double w2 = v.clock.gridsize * v.clock.gridsize;
  if (v.project.overland_lake_map_on && v.olake.oland_lake_new && v.channel.chan_lakes_on && v.channel.lake_mask &&
      !v.control.super_quiet)
    std::printf("You are simulating overland lakes and perennial lakes, not recommended presently. "
                "Contact your TORVA developer for further advice\n\n");
  const int n = std::min<int>(v.grid.num_cells, static_cast<int>(v.overland.ov_depth.size()) - 1);
  const surface_run_context c = run_context_of(v);
  auto lake_of = [&](int j) { return under_chan_lake(c, j) ? 0 : overland_lake_of(v.overland, v.olake, c, j); };
  const double lakes = overland::ordered_sum(n, [&](int j) {
    const int lake = lake_of(j);
    return lake > 0 ? (v.olake.olakes[static_cast<std::size_t>(lake)].wse - v.overland.elevation[j]) * w2 : 0.0;
  });
  const double cells = overland::ordered_sum(n, [&](int j) {
    return under_chan_lake(c, j) || lake_of(j) > 0 ? 0.0 : std::max(v.overland.ov_depth[j], 0.0) * w2;
  });
  const double below_zero = overland::ordered_sum(n, [&](int j) {
    return under_chan_lake(c, j) || lake_of(j) > 0 ? 0.0 : std::min(v.overland.ov_depth[j], 0.0) * w2;
  });
  v.olake_vol_at_event_ends += lakes;
  v.overland.ov_cleanup_total -= below_zero;
  return lakes + cells;
}

}  // namespace

bool overland_start_event(const overland_view& v) {
  reset_surface_cells(v);
  v.overland.event_outlet_vol = 0.0;
  v.overland.surface_hold_volume = -1.0;
  v.overland.cleanup_at_event_start = v.overland.ov_cleanup_total;
  v.overland.bound_at_event_start = boundary_totals(v.overland);
  const bool counted = take_initial_surface_volume(v);
  v.overland.point_source_volume = 0.0;
  v.overland.event_bound_vol = {};
  return counted;
}

void overland_end_event(const overland_view& v) {
  v.overland.vol_remaining_surface = remaining_surface_volume(v);
  v.overland.event_cleanup_vol = v.overland.ov_cleanup_total - v.overland.cleanup_at_event_start;
  const std::array<double, 4> now = boundary_totals(v.overland);
  for (std::size_t k = 0; k < 4; ++k) v.overland.event_bound_vol[k] = now[k] - v.overland.bound_at_event_start[k];
}

void overland_budget(const overland_record& ov, water_ledger& ledger) {
  constexpr unsigned e = every_event_form;
  ledger.add("surface water at the start", ledger_side::initial_store, ov.vol_init_ov, e);
  ledger.add("overland point sources", ledger_side::inflow, ov.point_source_volume, e);
  ledger.add("slope boundaries out", ledger_side::outflow, ov.event_bound_vol[0], e);
  ledger.add("head boundaries out", ledger_side::outflow, ov.event_bound_vol[1], e);
  ledger.add("head boundaries in", ledger_side::inflow, ov.event_bound_vol[2], e);
  ledger.add("discharge boundaries in", ledger_side::inflow, ov.event_bound_vol[3], e);
  ledger.add("surface water at the end", ledger_side::final_store, ov.vol_remaining_surface, e);
}

namespace {

// The overland lakes' water: every lake cell up to its lake's level.
double overland_lake_volume(const overland_record& ov, const olake_record& ol, const surface_run_context& c) {
  double s = 0.0;
  for (int j = 1; j <= c.num_cells; ++j) {
    const int lake = under_chan_lake(c, j) ? 0 : overland_lake_of(ov, ol, c, j);
    s += lake > 0 ? (ol.olakes[static_cast<std::size_t>(lake)].wse - ov.elevation[j]) * c.cell_area : 0.0;
  }
  return s;
}

}  // namespace

void overland_run_budget(const overland_record& ov, const olake_record& olake, const surface_run_context& c,
                         water_ledger& l) {
  constexpr unsigned OS = run_overall | run_surface;
  constexpr ledger_side in = ledger_side::inflow, out = ledger_side::outflow;
  l.add(run_row::surface_start, ledger_side::initial_store, ov.initial_surface_volume, OS);
  l.add(run_row::surface_end, ledger_side::final_store, surface_volume(ov, olake, c), OS);
  const double boundary_loss =
      c.project.ov_boundary ? ov.vol_slope_bound_out + ov.vol_head_bound_out - ov.vol_head_bound_in : 0.0;
  l.add(run_row::boundary_loss, out, boundary_loss, OS);
  l.add("overland point sources", in, ov.point_source_total, OS);
  l.add("overland discharge boundaries in", in, ov.vol_flow_bound_in, OS);
  l.add("discharge", out, ov.tot_outlet_vol, OS);
}

void olake_run_budget(const overland_record& ov, const olake_record& olake, const surface_run_context& c,
                      water_ledger& l) {
  constexpr unsigned OS = run_overall | run_surface;
  const double end = overland_lake_volume(ov, olake, c);
  l.add(run_row::olakes_start, ledger_side::initial_store, olake.olake_init_volume, OS);
  l.add(run_row::olakes_end, ledger_side::final_store, end, OS);
  l.add(run_row::olakes_start, ledger_side::initial_store, olake.olake_init_volume, run_olakes);
  l.add(run_row::olakes_in, ledger_side::inflow, olake.olake_inflow_total, run_olakes);
  l.add(run_row::olakes_end, ledger_side::final_store, end, run_olakes);
  l.add(run_row::olakes_out, ledger_side::outflow, olake.olake_outflow_total, run_olakes);
}

void olake_start_event(olake_record& olake) { olake.olake_step_needed = 0; }
