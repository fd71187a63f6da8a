// The overland step: boundary conditions, checks, routing, outlet booking,
// and the scan of the surface after the step that tells the driver whether
// a single event's runoff is over or a long-term run may skip a dry spell.
#include "surface/overland_step.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "input/time_series.h"
#include "output/output_services.h"
#include "base/clock.h"
#include "base/error_record.h"
#include "base/run_record.h"
#include "base/thread_count.h"
#include "surface/overland_dispatch.h"
#include "surface/overland_inputs.h"
#include "surface/overland_kernels.h"
#include "surface/overland_view.h"
#include "surface/surface_steps.h"

void eval_ov_boundary(const input_record& input, int n, const int* boundary_type, const double* boundary_param, double* boundary_value,
                      double now) {
  int series_cells = 0;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n)) reduction(+ : series_cells)
  for (int i = 1; i <= n; ++i) {
    switch (boundary_type[i]) {
      case ov_boundary_normal_depth:
      case ov_boundary_fixed_level: boundary_value[i] = boundary_param[i]; break;
      case ov_boundary_level_series:
      case ov_boundary_inflow_cfs:
      case ov_boundary_inflow_cms: series_cells += 1; break;
      default: boundary_value[i] = 0.0; break;
    }
  }
  // The series look-up may report a missing series, which only the calling
  // thread may do: the series cells are read here, in cell order.
  if (series_cells == 0) return;
  for (int i = 1; i <= n; ++i) {
    const int type = boundary_type[i];
    if (type < ov_boundary_level_series || type > ov_boundary_inflow_cms) continue;
    const double p = boundary_param[i];
    const int id = std::isfinite(p) && std::fabs(p) < 2.0e9 ? static_cast<int>(p) : 0;
    boundary_value[i] = time_series_value_by_index(input, id, now);
  }
}

int apply_ov_boundary(int n, double* depth, const double* elevation, double dt, double dx, const double* roughness,
                      const int* rightcon, const int* leftcon, const int* belowcon, const int* abovecon,
                      const int* boundary_type, const double* boundary_value, ov_boundary_volumes& totals) {
  const double area = dx * dx;
  double slope_out = 0.0, head_out = 0.0, head_in = 0.0, flow_in = 0.0;
  int bad_slope_cell = INT_MAX;
  // One thread in cell order: the four totals come out the same whatever
  // the thread count, and the loop is light beside the routing.
  for (int i = 1; i <= n; ++i) {
    const double v = boundary_value[i];
    double& h = depth[i];
    switch (boundary_type[i]) {
      case ov_boundary_normal_depth: {
        if (!(v >= 0.0)) {
          bad_slope_cell = std::min(bad_slope_cell, i);
          break;
        }
        const int edges = (rightcon[i] == 0) + (leftcon[i] == 0) + (belowcon[i] == 0) + (abovecon[i] == 0);
        const double out = overland::normal_depth_drain_volume(h, v, dx, roughness[i], dt, edges);
        if (out > 0.0) {
          if (out >= h * area)
            h = 0.0;
          else
            h -= out / area;
          slope_out += out;
        }
        break;
      }
      case ov_boundary_fixed_level:
      case ov_boundary_level_series: {
        const double level = std::max(0.0, v - elevation[i]);
        const double change = (level - h) * area;
        if (change >= 0.0)
          head_in += change;
        else
          head_out -= change;
        h = level;
        break;
      }
      case ov_boundary_inflow_cfs:
        h += dt * v * cubic_metres_per_cubic_foot / area;
        flow_in += dt * v * cubic_metres_per_cubic_foot;
        break;
      case ov_boundary_inflow_cms:
        h += dt * v / area;
        flow_in += dt * v;
        break;
      default: break;
    }
  }
  totals.slope_out += slope_out;
  totals.head_out += head_out;
  totals.head_in += head_in;
  totals.flow_in += flow_in;
  return bad_slope_cell == INT_MAX ? 0 : bad_slope_cell;
}

namespace {

// What a scan of the cells outside the lakes found.
struct cell_scan {
  int water = 0;                  // some cell holds more than 1e-16 m
  int flow = 0;                   // some face discharge exceeds 1e-16 in magnitude
  int flowing = 0;                // cells with such a face
  double flowing_fraction = 0.0;  // of the cells outside the channel lakes
  int bad_cell = 0;               // first cell whose depth is not a finite number, 0 none
};

cell_scan scan_cells(const overland_view& v) {
  const int n = v.grid.num_cells;
  const double* h = v.overland.ov_depth.data();
  const double* qx = v.overland.ov_qx.data();
  const double* qy = v.overland.ov_qy.data();
  const int* lake = v.project.overland_lake_map_on && v.olake.oland_lake_new ? v.olake.oland_lake_new.data() : nullptr;
  const int* chan_lake = v.channel.chan_lakes_on && v.channel.lake_mask ? v.channel.lake_mask.data() : nullptr;
  int water = 0, flow = 0, flowing = 0, chan_lake_cells = 0, bad = INT_MAX;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n)) reduction(max : water, flow) \
    reduction(+ : flowing, chan_lake_cells) reduction(min : bad)
  for (int i = 1; i <= n; ++i) {
    if (chan_lake != nullptr && chan_lake[i] > 0) {
      chan_lake_cells += 1;
      continue;
    }
    if (lake != nullptr && lake[i] > 0) continue;
    if (!std::isfinite(h[i])) bad = std::min(bad, i);
    if (h[i] > 1e-16) water = 1;
    if (std::fabs(qx[i]) > 1e-16 || std::fabs(qy[i]) > 1e-16) {
      flow = 1;
      flowing += 1;
    }
  }
  cell_scan out;
  out.water = water;
  out.flow = flow;
  out.flowing = flowing;
  out.flowing_fraction = n > chan_lake_cells ? static_cast<double>(flowing) / (n - chan_lake_cells) : 0.0;
  out.bad_cell = bad == INT_MAX ? 0 : bad;
  return out;
}

// Stops the run on a depth that is not a number.
void report_bad_depth(int cell, const char* when) {
  char text[200];
  std::snprintf(text, sizeof text, "A non-real overland flow water depth has been detected in cell %d %s.\n", cell,
                when);
  print_message(summary_log, text);
  error_record.set(own_message_code);
  report_error(error_record);
}

// The boundary cells of the step (the inset model's XY overland points came
// just before, from the driver). Returns false when a bad boundary stopped
// the run.
bool apply_boundaries(const overland_view& v, double dt) {
  const int n = v.grid.num_cells;
  double* depth = v.overland.ov_depth.data();
  if (!v.overland.boundary_type || !v.overland.boundary_value || !v.overland.boundary_param) return true;

  eval_ov_boundary(v.input, n, v.overland.boundary_type.data(), v.overland.boundary_param.data(), v.overland.boundary_value.data(), v.clock.current_time);
  ov_boundary_volumes totals;
  const int bad = apply_ov_boundary(n, depth, v.overland.elevation.data(), dt, v.clock.gridsize, v.overland.roughness.data(),
                                    v.grid.rightcon.data(), v.grid.leftcon.data(), v.grid.belowcon.data(), v.grid.abovecon.data(),
                                    v.overland.boundary_type.data(), v.overland.boundary_value.data(), totals);
  v.overland.vol_slope_bound_out += totals.slope_out;
  v.overland.vol_head_bound_out += totals.head_out;
  v.overland.vol_head_bound_in += totals.head_in;
  v.overland.vol_flow_bound_in += totals.flow_in;
  if (bad > 0) {
    char text[300];
    std::snprintf(text, sizeof text,
                  "Error: the normal-depth overland boundary (type 1) of grid cell %d has a slope of %g.\n"
                  "The slope must be 0 or positive.  Check the OVERLAND_BOUNDARY table.  Program terminated.\n",
                  bad, v.overland.boundary_value[bad]);
    print_message(summary_log, text);
    error_record.set(own_message_code);
    report_error(error_record);
    return false;
  }
  return true;
}

}  // namespace

bool overland_routes_now(const overland_view& v) {
  return clock_due(v.overland.overland_clock, v.clock.current_time, v.clock.time_tolerance) && v.grid.num_cells >= 1 &&
         v.overland.ov_depth && v.overland.ov_qx && v.overland.ov_qy;
}

void overland_step(const overland_view& v) {
  overland_record& ov = v.overland;
  process_clock& clock = ov.overland_clock;
  ov.ov_routed = 0;
  if (!clock_due(clock, v.clock.current_time, v.clock.time_tolerance)) return;
  const int n = v.grid.num_cells;
  if (!overland_routes_now(v)) {
    clock_mark_run(clock, v.clock.current_time);
    return;
  }
  const double elapsed = clock_elapsed_s(clock, v.clock.current_time);
  const double dt = elapsed > 0.0 ? elapsed : 0.0;

  ov.ov_flow_present = 0;
  ov.ov_water_present = 0;
  if (v.project.ov_boundary && !apply_boundaries(v, dt)) return;

  const cell_scan scan = scan_cells(v);
  if (scan.bad_cell > 0) {
    report_bad_depth(scan.bad_cell, "after applying overland boundary conditions and overland pumping");
    return;
  }
  ov.ov_water_present = scan.water;
  ov.ov_flow_present = scan.flow;

  // With channels the outlet discharge is the channel step's (from the run's
  // start, a hot start's), not the overland flow's.
  if (!v.channel.chan_explicit) ov.outlet_discharge = 0.0;
  if (ov.ov_water_present) {
    const double volume = route_overland(v, dt);
    if (v.project.flood_grid_on && ov.max_depth) update_max_depth(ov.ov_depth.data(), ov.max_depth.data(), n);
    ov.ade_sweep = ov.ade_sweep == 1 ? 2 : 1;
    if (!v.channel.chan_explicit && volume >= 0.0) {
      ov.event_outlet_vol += volume;
      ov.tot_outlet_vol += volume;
      if (v.constituents.ov_con_trans) ov.contam_out_vol += volume;
      ov.outlet_discharge = dt > 0.0 ? volume / dt : 0.0;
    }
  }

  // The erosion step follows (a driver row) over the seconds of a step whose
  // flow reached a share of the cells, at its start or in the step (the
  // first step of a storm, however long, starts from still water).
  if (v.project.soil_erosion && v.project.soil_erosion_value < 10 &&
      (scan.flowing_fraction > 1e-16 || ov.flow_carried ||
       (ov.ov_water_present && scan_cells(v).flowing_fraction > 1e-16)))
    ov.erosion_step_s = dt;
  ov.flow_carried = 0;
  if (v.project.overland_lake_map_on) v.olake_step_needed = 1;
  ov.ov_routed = 1;
  clock_mark_run(clock, v.clock.current_time);
}

bool rescan_surface(const overland_view& v) {
  const cell_scan scan = scan_cells(v);
  if (scan.bad_cell > 0) {
    report_bad_depth(scan.bad_cell, "after overland flow routing");
    return false;
  }
  v.overland.ov_water_present = scan.water;
  v.overland.ov_flow_present = scan.flow;
  return true;
}
