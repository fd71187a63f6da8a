// The overland step: boundary conditions, checks, routing, outlet booking,
// the end of a single event whose runoff is over, and the long-term dry-spell
// shortcut that moves the clocks to the next event.
#include "surface/overland_step.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "channel/channel_steps.h"
#include "input/time_series.h"
#include "output/output_services.h"
#include "run/clock.h"
#include "run/error_record.h"
#include "run/model_state.h"
#include "run/run_record.h"
#include "run/sediment_view_of.h"
#include "surface/ade_routing.h"
#include "surface/explicit_lakes.h"
#include "surface/explicit_routing.h"
#include "surface/overland_dispatch.h"
#include "surface/overland_inputs.h"
#include "surface/overland_kernels.h"
#include "surface/surface_steps.h"
#include "transport/overland_sediment.h"

void eval_ov_boundary(const model_state& ms, int n, const int* boundary_type, const double* boundary_param, double* boundary_value,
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
    boundary_value[i] = time_series_value_by_index(ms, id, now);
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

cell_scan scan_cells(const model_state& ms) {
  const int n = ms.num_cells;
  const double* h = ms.ov_depth.data();
  const double* qx = ms.ov_qx.data();
  const double* qy = ms.ov_qy.data();
  const int* lake = ms.project.overland_lake_map_on && ms.oland_lake_new ? ms.oland_lake_new.data() : nullptr;
  const int* chan_lake = ms.chan_lakes_on && ms.lake_mask ? ms.lake_mask.data() : nullptr;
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
bool apply_boundaries(model_state& ms, double dt) {
  const int n = ms.num_cells;
  double* depth = ms.ov_depth.data();
  if (!ms.boundary_type || !ms.boundary_value || !ms.boundary_param) return true;

  eval_ov_boundary(ms, n, ms.boundary_type.data(), ms.boundary_param.data(), ms.boundary_value.data(), ms.current_time);
  ov_boundary_volumes totals;
  const int bad = apply_ov_boundary(n, depth, ms.elevation.data(), dt, ms.gridsize, ms.roughness.data(),
                                    ms.rightcon.data(), ms.leftcon.data(), ms.belowcon.data(), ms.abovecon.data(),
                                    ms.boundary_type.data(), ms.boundary_value.data(), totals);
  ms.vol_slope_bound_out += totals.slope_out;
  ms.vol_head_bound_out += totals.head_out;
  ms.vol_head_bound_in += totals.head_in;
  ms.vol_flow_bound_in += totals.flow_in;
  if (bad > 0) {
    char text[300];
    std::snprintf(text, sizeof text,
                  "Error: the normal-depth overland boundary (type 1) of grid cell %d has a slope of %g.\n"
                  "The slope must be 0 or positive.  Check the OVERLAND_BOUNDARY table.  Program terminated.\n",
                  bad, ms.boundary_value[bad]);
    print_message(summary_log, text);
    error_record.set(own_message_code);
    report_error(error_record);
    return false;
  }
  return true;
}

// Books the sediment the erosion step moved and, with adjust_elev, moves the
// ground with it.
void book_erosion(model_state& ms) {
  if (!ms.ov_sed_vol_eroded || !ms.ov_sed_vol_deposited) return;
  const int n = std::min<int>(ms.num_cells, static_cast<int>(ms.ov_sed_vol_eroded.rows()) - 1);
  const int entries = static_cast<int>(std::min(ms.ov_sed_vol_eroded.cols(), ms.ov_sed_vol_deposited.cols()));
  ov_sed* sed = ms.ov_sediment.get();
  const bool qsvol = sed != nullptr && sed->ov_qsvol && static_cast<int>(sed->ov_qsvol.rows()) > n;
  const int qs_entries = qsvol ? std::min<int>(entries, static_cast<int>(sed->ov_qsvol.cols())) : 0;
  const double area = ms.gridsize * ms.gridsize;
  // The sediment-bound constituents keep the volumes until their step takes
  // them; only the change since the last booking is booked then.
  const bool kept = ms.project.sediment_contam && static_cast<int>(ms.ov_sed_net_booked.rows()) > n &&
                    static_cast<int>(ms.ov_sed_net_booked.cols()) >= entries;
  for (int i = 1; i <= n; ++i) {
    double* eroded = ms.ov_sed_vol_eroded[i];
    double* deposited = ms.ov_sed_vol_deposited[i];
    double* booked = kept ? ms.ov_sed_net_booked[i] : nullptr;
    for (int k = 0; k < entries; ++k) {
      const double net = deposited[k] - eroded[k];
      const double change = booked != nullptr ? net - booked[k] : net;
      if (booked != nullptr) booked[k] = net;
      if (k < qs_entries) sed->ov_qsvol[i][k] += change;
      if (k == 0 && ms.project.adjust_elev_on) ms.elevation[i] += change / area;
    }
    if (!kept)
      for (int k = 0; k < entries; ++k) eroded[k] = deposited[k] = 0.0;
  }
}

// A single-event run ends once the rain is over, the surface is dry and the
// channels hold almost nothing of the event's rain.
void end_single_event(model_state& ms) {
  ms.chan_storage = chan_storage_volume(ms);
  if (!(ms.chan_storage < 1e-4 * ms.rain_volume)) return;
  output_printf("Rainfall for this event has ended.\n");
  if (ms.summary_file.stream != nullptr) {
    std::fputs("Rainfall for this event ended. Runoff is complete\n", ms.summary_file.stream);
    std::fflush(ms.summary_file.stream);
  }
  ms.event_in_progress = 0;
  ms.event_ended = 1;
  ms.running = 0;
}

// Moves the clocks of a long-term run over a dry or still spell so that
// nothing runs until the next event starts.
void skip_dry_spell(model_state& ms, bool water) {
  process_clock& ov = ms.overland_clock;
  process_clock& inf = ms.infiltration_clock;
  process_clock& et = ms.et_clock;
  process_clock& gw = ms.groundwater_clock;
  const process_clock& hmet = ms.hmet_clock;
  const double now = ms.current_time;

  ms.ov_active = 0;
  const int next_event = ms.event_number;
  if (next_event >= 0 && next_event < ms.num_events && next_event < max_events) {
    ov.next = ms.event_start_times[static_cast<std::size_t>(next_event)];
    ov.last = ov.next - ov.interval_days;
  } else {
    // No event is left to wait for: the surface stays as it is.
    ov.next = clock_never;
    ov.last = now;
  }
  ms.outlet_discharge = 0.0;

  // A clock whose process is off stays never due.
  const bool infiltration = ms.infil_green_ampt || ms.infil_redist || ms.infil_layered || ms.infil_richards;
  const bool soil_keeps_running =
      water && (ms.infil_richards || ms.gw_simulation || (ms.infil_redist && ms.redist_restart));
  if (soil_keeps_running) {
    if (infiltration) {
      clock_set_interval(inf, hmet.interval_s);
      inf.next = hmet.next;
    }
    if (ms.evapotranspiration) {
      clock_set_interval(et, inf.interval_s);
      et.next = inf.next;
    }
    if (ms.project.soil_con_trans) ms.soil_contam_clock.next = inf.next;
  } else if (infiltration) {
    inf.next = ov.next;
    inf.last = ov.last;
  }

  if (ms.gw_simulation) {
    const double step = ms.gw_timestep;
    if (inf.interval_s > step) {
      if (!ms.chan_has_water) {
        clock_set_interval(gw, step);
        gw.next = now > hmet.next ? hmet.next : now;
      }
      clock_set_interval(inf, gw.interval_s);
      inf.next = now + inf.interval_days;
    } else if (!ms.chan_has_water) {
      clock_set_interval(gw, step);
      gw.next = now;
    }
  }

  if (ms.ov_con_trans) {
    // The soil exchange follows infiltration; the channel exchange, or the
    // overland sources without a channel network, the overland clock.
    process_clock& soil = ms.ov_contam_clocks[ov_contam_soil];
    soil.next = inf.next;
    clock_set_interval(soil, inf.interval_s);
    ms.ov_contam_clocks[ms.chan_explicit ? ov_contam_channel : ov_contam_overland].next = ov.next;
  }
}

}  // namespace

bool overland_routes_now(const model_state& ms) {
  return clock_due(ms.overland_clock, ms.current_time, ms.time_tolerance) && ms.num_cells >= 1 && ms.ov_depth &&
         ms.ov_qx && ms.ov_qy;
}

void overland_step(model_state& ms) {
  process_clock& clock = ms.overland_clock;
  ms.ov_routed = 0;
  if (!clock_due(clock, ms.current_time, ms.time_tolerance)) return;
  const int n = ms.num_cells;
  if (!overland_routes_now(ms)) {
    clock_mark_run(clock, ms.current_time);
    return;
  }
  const double elapsed = clock_elapsed_s(clock, ms.current_time);
  const double dt = elapsed > 0.0 ? elapsed : 0.0;

  ms.ov_flow_present = 0;
  ms.ov_water_present = 0;
  if (ms.project.ov_boundary && !apply_boundaries(ms, dt)) return;

  cell_scan scan = scan_cells(ms);
  if (scan.bad_cell > 0) {
    report_bad_depth(scan.bad_cell, "after applying overland boundary conditions and overland pumping");
    return;
  }
  ms.ov_water_present = scan.water;
  ms.ov_flow_present = scan.flow;
  const double flowing = scan.flowing_fraction;

  ms.outlet_discharge = 0.0;
  if (ms.ov_water_present) {
    const double volume = route_overland(ms, dt);
    if (ms.project.flood_grid_on && ms.max_depth) update_max_depth(ms.ov_depth.data(), ms.max_depth.data(), n);
    ms.ade_sweep = ms.ade_sweep == 1 ? 2 : 1;
    if (!ms.chan_explicit && volume >= 0.0) {
      ms.event_outlet_vol += volume;
      ms.tot_outlet_vol += volume;
      if (ms.ov_con_trans) ms.contam_out_vol += volume;
      ms.outlet_discharge = dt > 0.0 ? volume / dt : 0.0;
    }
  }

  // The outlet's sediment of the step: none unless the erosion step moves some.
  if (ms.ov_sediment) ms.ov_sediment->step_totals[0] = 0.0;
  if (flowing > 1e-16 && ms.project.soil_erosion && ms.project.soil_erosion_value < 10) {
    erosion_sediment_step(view_of_sediment(ms), dt);
    book_erosion(ms);
  }
  if (ms.project.overland_lake_map_on) ms.olake_step_needed = 1;
  ms.ov_routed = 1;

  clock_mark_run(clock, ms.current_time);
  if (ms.rain_falling == 1) return;

  scan = scan_cells(ms);
  if (scan.bad_cell > 0) {
    report_bad_depth(scan.bad_cell, "after overland flow routing");
    return;
  }
  ms.ov_water_present = scan.water;
  ms.ov_flow_present = scan.flow;

  if (!ms.long_term && !ms.ov_water_present && !ms.project.rux && ms.chan_explicit) end_single_event(ms);

  if (ms.long_term && !ms.gw_at_surface && !ms.overbank_flow && !ms.sewer_ov_exchange &&
      (!ms.ov_water_present || !ms.ov_flow_present))
    skip_dry_spell(ms, ms.ov_water_present != 0);
}
