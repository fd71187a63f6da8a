// Set-up, clock set-up, event start and end, and the budget lines of
// overland flow and the overland lakes.
#include "surface/surface_verbs.h"

#include <algorithm>
#include <cstdio>

#include "run/event_end.h"
#include "run/event_start.h"
#include "run/model_state.h"
#include "surface/olake_inputs.h"
#include "surface/overland_inputs.h"
#include "surface/substep_control.h"
#include "surface/surface_steps.h"

namespace {

using enum setup_phase;

// The cell properties are read in two rounds; the overland lakes read their
// map between them.
const setup_step overland_setup[] = {
    {ground, read_dike_map},   {ground, read_wetlands}, {ground, read_ov_boundary}, {ground, read_interception},
    {surface, read_retention}, {surface, read_roughness},
    {initial_water, init_surface_water},
    {volumes, init_ov_volume},
};

const setup_step olake_setup[] = {{surface, read_olake_map}};

// ---- Overland flow ----

void overland_clock_setup(model_state& ms, const clock_setup_context& c) {
  ms.outlet_discharge = 0.0;
  // Overland flow runs at the interval of the timestep card.
  process_clock& ov = ms.overland_clock;
  ov = never_due_clock;
  clock_set_interval(ov, ms.general.timestep);
  if (c.dry_start)
    clock_set_times(ov, c.first_start - ov.interval_days, c.first_start);
  else
    clock_set_times(ov, c.now - ov.interval_days, c.now);
  if (c.long_term && c.dated) clock_set_times(ov, c.dated_start, c.dated_start + ov.interval_days);
  if (c.rux_event) clock_set_times(ov, c.now - ov.interval_days, c.now);
}

void overland_event_clocks(model_state& ms, const event_clock_context& c) {
  clock_set_times(ms.overland_clock, c.now, c.now + c.ov_days);
}

// Surface water of the cells at an event start. A wetland cell starts from
// its wetland's initial depth; its surface is lowered by the wetland's depth
// offset once in a run, not again at every event.
void reset_surface_cells(model_state& ms) {
  const int n = ms.num_cells;
  const bool untouched = ms.infil_richards || ms.gw_simulation || ms.project.ov_point_source_on || ms.infil_redist;
  const bool hot = ms.project.read_ov_hotstart_on || ms.project.init_elev_head_on;
  const bool wet = ms.wetlands && ms.wetland_mask && ms.wetland_props;
  if (untouched || n <= 0) return;
  const bool lower = wet && !ms.wetland_elevation_lowered;
  for (int j = 1; j <= n && j < static_cast<int>(ms.ov_depth.size()); ++j) {
    const int wl = wet && j < static_cast<int>(ms.wetland_mask.size()) ? ms.wetland_mask[j] : 0;
    const bool wetland_cell = wl > 0 && wl < static_cast<int>(ms.wetland_props.size());
    const bool has_dh = j < static_cast<int>(ms.ov_dh.size());
    if (hot && has_dh) ms.ov_dh[j] = 0.0;
    if (wetland_cell) {
      ms.ov_depth[j] = ms.wetland_props[wl].depth_1;
      if (lower && j < static_cast<int>(ms.elevation.size())) ms.elevation[j] -= ms.wetland_props[wl].depth_7;
    } else if (!hot && wet) {
      ms.ov_depth[j] = 0.0;
    } else if (!hot && has_dh) {
      ms.ov_dh[j] = 0.0;
    }
  }
  if (lower) ms.wetland_elevation_lowered = 1;
}

// Water on the surface at the event's start, overland lakes at their level.
void take_initial_surface_volume(model_state& ms) {
  const bool counted = ms.infil_richards || ms.gw_simulation || ms.infil_redist || ms.infil_layered ||
                       ms.project.overland_lake_map_on || ms.wetlands || ms.project.read_ov_hotstart_on ||
                       ms.project.init_elev_head_on;
  ms.vol_init_ov = 0.0;
  const double w2 = ms.gridsize * ms.gridsize;
  const int n = std::min<int>(ms.num_cells, static_cast<int>(ms.ov_depth.size()) - 1);
  const bool lakes = ms.project.overland_lake_map_on && ms.oland_lake_mask;
  double sum = 0.0;
  for (int j = 1; j <= n; ++j) {
    const int lake = lakes && j < static_cast<int>(ms.oland_lake_mask.size()) ? ms.oland_lake_mask[j] : 0;
    if (lake > 0 && lake < static_cast<int>(ms.olakes.size()) && j < static_cast<int>(ms.elevation.size()))
      sum += (ms.olakes[static_cast<std::size_t>(lake)].wse - ms.elevation[j]) * w2;
    else
      sum += ms.ov_depth[j] * w2;
  }
  // Water an earlier event left on the cells is the event's initial store
  // whatever the processes; only those that carry water over the dry time
  // start the event's rain count from it.
  ms.vol_init_ov = sum;
  if (ms.vol_init_ov > first_rain_volume_floor) {
    if (counted) {
      ms.first_rain_pending = 0;
      ms.step_rain_sum = ms.vol_init_ov;
    }
  } else {
    ms.vol_init_ov = 0.0;
  }
}

std::array<double, 4> boundary_totals(const model_state& ms) {
  return {ms.vol_slope_bound_out, ms.vol_head_bound_out, ms.vol_head_bound_in, ms.vol_flow_bound_in};
}

void overland_start_event(model_state& ms) {
  reset_surface_cells(ms);
  ms.event_outlet_vol = 0.0;
  ms.surface_hold_volume = -1.0;
  ms.cleanup_at_event_start = ms.ov_cleanup_total;
  ms.bound_at_event_start = boundary_totals(ms);
  take_initial_surface_volume(ms);
  ms.point_source_volume = 0.0;
  ms.event_bound_vol = {};
}

// Water left on the surface: overland-lake cells at their lake's level,
// cells under a channel lake not counted (their water is the lake's). A
// depth below zero holds nothing: the water it stands for was made by the
// routing, and goes to the run's clean-up total, which the balance shows.
double remaining_surface_volume(model_state& ms) {
  const double w2 = ms.gridsize * ms.gridsize;
  const bool olakes = ms.project.overland_lake_map_on && ms.oland_lake_new;
  const bool clakes = ms.chan_lakes_on && ms.lake_mask;
  if (olakes && clakes && !ms.super_quiet)
    std::printf("You are simulating overland lakes and perennial lakes, not recommended presently. "
                "Contact your TORVA developer for further advice\n\n");
  const int n = std::min<int>(ms.num_cells, static_cast<int>(ms.ov_depth.size()) - 1);
  const int lake_count = static_cast<int>(ms.olakes.size());
  auto lake_of = [&](int j) {
    const int lake = olakes && j < static_cast<int>(ms.oland_lake_new.size()) ? ms.oland_lake_new[j] : 0;
    return lake > 0 && lake < lake_count && j < static_cast<int>(ms.elevation.size()) ? lake : 0;
  };
  auto under_chan_lake = [&](int j) {
    return clakes && j < static_cast<int>(ms.lake_mask.size()) && ms.lake_mask[j] != 0;
  };
  const double lakes = overland::ordered_sum(n, [&](int j) {
    const int lake = under_chan_lake(j) ? 0 : lake_of(j);
    return lake > 0 ? (ms.olakes[static_cast<std::size_t>(lake)].wse - ms.elevation[j]) * w2 : 0.0;
  });
  const double cells = overland::ordered_sum(n, [&](int j) {
    return under_chan_lake(j) || lake_of(j) > 0 ? 0.0 : std::max(ms.ov_depth[j], 0.0) * w2;
  });
  const double below_zero = overland::ordered_sum(n, [&](int j) {
    return under_chan_lake(j) || lake_of(j) > 0 ? 0.0 : std::min(ms.ov_depth[j], 0.0) * w2;
  });
  ms.olake_vol_at_event_ends += lakes;
  ms.ov_cleanup_total -= below_zero;
  return lakes + cells;
}

void overland_end_event(model_state& ms) {
  ms.vol_remaining_surface = remaining_surface_volume(ms);
  ms.event_cleanup_vol = ms.ov_cleanup_total - ms.cleanup_at_event_start;
  const std::array<double, 4> now = boundary_totals(ms);
  for (std::size_t k = 0; k < 4; ++k) ms.event_bound_vol[k] = now[k] - ms.bound_at_event_start[k];
}

void overland_budget(const model_state& ms, event_budget& b) {
  b.init_ov = ms.vol_init_ov;
  b.ov_point_sources = ms.point_source_volume;
  b.slope_bound_out = ms.event_bound_vol[0];
  b.head_bound_out = ms.event_bound_vol[1];
  b.head_bound_in = ms.event_bound_vol[2];
  b.flow_bound_in = ms.event_bound_vol[3];
  b.remaining_surface = ms.vol_remaining_surface;
}

// ---- Overland lakes ----

void olake_start_event(model_state& ms) { ms.olake_step_needed = 0; }

}  // namespace

const process_verbs overland_verbs = {"overland flow",       overland_setup,     overland_clock_setup,
                                      overland_event_clocks, overland_start_event, overland_end_event,
                                      overland_budget};
const process_verbs olake_verbs = {"overland lakes", olake_setup, nullptr, nullptr, olake_start_event, nullptr, nullptr};
