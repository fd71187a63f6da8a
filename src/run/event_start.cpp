// start_event: prepares the model for the event that starts on this pass.
#include "run/event_start.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "calibration/calib_output.h"
#include "channel/channel_steps.h"
#include "run/model_state.h"
#include "run/progress.h"
#include "run/run_steps.h"
#include "subsurface/subsurface_steps.h"
#include "transport/transport_steps.h"

namespace {

void set_clock(process_clock& c, double next, double last) {
  c.next = next;
  c.last = last;
}

// The process clocks take the overland interval, so that every process
// starts the event at the fine overland step.
void restart_event_clocks(model_state& ms) {
  const double t = ms.current_time;
  process_clock& ov = ms.overland_clock;
  const double dto = ov.interval_days;
  set_clock(ov, t + dto, t);

  process_clock& inf = ms.infiltration_clock;
  clock_set_interval(inf, ov.interval_s);
  if (inf.next > t + 2.0 * dto) inf.next = t + 2.0 * dto;

  if (ms.ov_con_trans) {
    auto& pairs = ms.ov_contam_clocks;
    for (process_clock& c : pairs) clock_set_interval(c, ov.interval_s);
    for (int k : {1, 3, 7}) set_clock(pairs[k], t + dto, t);
    set_clock(pairs[4], inf.next, inf.last);
    if (ms.contaminants)
      for (int k : {5, 6}) set_clock(pairs[k], t + dto, t);
    if (ms.nutrients)
      for (int k : {2, 9, 10}) set_clock(pairs[k], t + dto, t);
  }
  if (ms.gw_simulation) {
    process_clock& gw = ms.groundwater_clock;
    clock_set_interval(gw, ov.interval_s);
    if (gw.next > t + 2.0 * dto) gw.next = t + 2.0 * dto;
  }
  if (ms.infil_redist || ms.infil_layered) {
    clock_set_interval(ms.et_clock, inf.interval_s);
    ms.et_clock.next = inf.next;
    if (ms.project.soil_con_trans) ms.soil_contam_clock.next = inf.next;
  }
}

// Long-term Richards runs carry the soil columns over the dry time since the
// infiltration step last ran.
void run_dry_gap(model_state& ms) {
  const double t = ms.current_time;
  const double w2 = ms.gridsize * ms.gridsize;
  const double gap_s = (t - ms.infiltration_clock.last) * seconds_per_day;
  const double evaporated = richards_column_step(ms, gap_s);
  ms.run_evap_vol += evaporated * w2;
  if (ms.summary_file.stream)
    std::fprintf(ms.summary_file.stream, "Total evaporation at beginning of event %lf \n", ms.run_evap_vol);
  ms.event_evap_vol = 0.0;
  ms.run_infil_vol += soil_infiltration_since_step(ms);
  process_clock& inf = ms.infiltration_clock;
  const double dto = ms.overland_clock.interval_days;
  if (inf.next > t + dto) {
    set_clock(inf, t + dto, t);
    if (ms.ov_con_trans) ms.ov_contam_clocks[4].next = inf.next;
  }
}

bool any_infiltration(const model_state& ms) {
  return ms.infil_green_ampt || ms.infil_redist || ms.infil_layered || ms.infil_richards;
}

// Surface water of the cells at an event start. A wetland cell starts from
// its wetland's initial depth; its surface is lowered by the wetland's depth
// offset once in a run, not again at every event.
void reset_surface_cells(model_state& ms) {
  const int n = ms.num_cells;
  const bool untouched = ms.infil_richards || ms.gw_simulation || ms.project.ov_point_source_on || ms.infil_redist;
  const bool hot = ms.project.read_ov_hotstart_on || ms.project.init_elev_head_on;
  const bool wet = ms.wetlands && ms.wetland_mask && ms.wetland_props;
  if (!untouched && n > 0) {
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
  if (ms.interception && ms.intercept_storage)
    for (int j = 1; j <= n && j < static_cast<int>(ms.intercept_storage.size()); ++j) ms.intercept_storage[j] = 0.0;
}

// Per-event totals := 0 and snapshots of the run totals.
void clear_event_totals(model_state& ms) {
  ms.recharge_depth_sum = 0.0;
  if (ms.pass_started != 1) ms.event_step_counter = 1;
  ms.event_infil_steps = 1;
  ms.peak_q = 0.0;
  ms.section_overrun = 0;
  ms.rain_volume = 0.0;
  ms.chan_lake_rain_event = 0.0;
  ms.vol_ov_to_lakes = ms.vol_lakes_to_ov = 0.0;
  ms.vol_init_ov = 0.0;
  ms.event_out_vol = ms.event_discharge_vol = ms.event_peak_q = 0.0;
  ms.vol_direct_evap = ms.rich_net_infil = ms.vol_exfiltrated = 0.0;
  ms.surface_hold_volume = -1.0;

  ms.exfil_at_event_start = ms.exfil_total;
  ms.lateral_inflow_at_event_start = ms.lateral_inflow_total;
  ms.intercept_at_event_start = ms.intercept_volume;
  ms.cleanup_at_event_start = ms.ov_cleanup_total;
  ms.bound_at_event_start = {ms.vol_slope_bound_out, ms.vol_head_bound_out, ms.vol_head_bound_in,
                             ms.vol_flow_bound_in};
  ms.stream_sources_at_event_start = ms.stream_source_total;
  ms.stream_sinks_at_event_start = ms.stream_sink_total;
  ms.lake_sources_at_event_start = ms.lake_source_total;
  ms.lake_sinks_at_event_start = ms.lake_sink_total;
  ms.lake_evap_at_event_start = ms.lake_evap_total;
  ms.first_rain_pending = 1;
  ms.step_rain_sum = 0.0;
}

// The running peaks and volumes of the calibration locations.
void clear_calib_running_values(model_state& ms) {
  if (!ms.optimize) return;
  int count = 0;
  if (!ms.optimize_sed && ms.project.in_hyd_location_on)
    count = ms.hyd_location_count;
  else if (ms.optimize_sed && ms.project.in_sed_loc_on && ms.chan_sediment)
    count = ms.sed_location_count;
  else
    return;
  const int held = static_cast<int>(std::min(ms.optim_location_peak.size(), ms.optim_location_volume.size())) - 1;
  const int n = std::max(0, std::min({count, max_calib_locations, held}));
  for (int i = 1; i <= n; ++i) ms.optim_location_peak[i] = ms.optim_location_volume[i] = 0.0;
  if (ms.calib == nullptr) return;
  for (std::size_t i = 1; i < ms.calib->running_peaks.size(); ++i) ms.calib->running_peaks[i] = calib_unset_value;
  for (std::size_t i = 1; i < ms.calib->running_volumes.size(); ++i)
    ms.calib->running_volumes[i] = calib_unset_value;
}

// Water on the surface at the event's start, overland lakes at their level.
void take_initial_surface_volume(model_state& ms) {
  const bool counted = ms.infil_richards || ms.gw_simulation || ms.infil_redist || ms.infil_layered ||
                       ms.project.overland_lake_map_on || ms.wetlands || ms.project.read_ov_hotstart_on ||
                       ms.project.init_elev_head_on;
  ms.vol_init_ov = 0.0;
  if (!counted) return;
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
  ms.vol_init_ov = sum;
  if (ms.vol_init_ov > first_rain_volume_floor) {
    ms.first_rain_pending = 0;
    ms.step_rain_sum = ms.vol_init_ov;
  } else {
    ms.vol_init_ov = 0.0;
  }
}

// The channel network starts the event at the overland interval.
void start_channel_event(model_state& ms) {
  const double t = ms.current_time;
  const double dto = ms.overland_clock.interval_days;
  ms.vol_init_chan = 0.0;
  process_clock& ch = ms.channel_clock;
  clock_set_interval(ch, ms.overland_clock.interval_s);
  set_clock(ch, t + dto, t);
  if (ms.ov_con_trans) set_clock(ms.ov_contam_clocks[8], t + dto, t);
  if (ms.chan_con_trans) {
    const bool on[4] = {false, ms.contaminants != 0, ms.nutrients != 0, ms.stream_loss != 0};
    for (std::size_t k = 1; k < ms.chan_contam_clocks.size(); ++k)
      if (on[k]) set_clock(ms.chan_contam_clocks[k], t + dto, t);
  }
  ms.lateral_inflow_at_event_start = ms.lateral_inflow_total;
  ms.vol_gw_to_chan = ms.vol_chan_to_gw = 0.0;
  const bool soil_keeps_channel = ms.infil_richards || ms.gw_simulation || ms.infil_redist || ms.infil_layered;
  if ((!soil_keeps_channel || ms.pass_started == 1) && !ms.read_chan_hotstart) reset_channel_flow(ms);
  if (ms.chan_lakes) ms.vol_init_lakes = chan_lake_volume_total(ms);
  ms.vol_init_chan = chan_storage_volume(ms);
}

void start_sewer_event(model_state& ms) {
  if (ms.superlink_counter > 0) ms.superlink_counter = 1;
  process_clock& sl = ms.superlink_clock;
  clock_set_interval(sl, ms.overland_clock.interval_s);
  set_clock(sl, ms.current_time + sl.interval_days, ms.current_time);
  ms.superlink_event_start = 1;
}

}  // namespace

double snow_water_volume(const model_state& ms) {
  if (!ms.swe) return 0.0;
  const double w2 = ms.gridsize * ms.gridsize;
  const int n = std::min<int>(ms.num_cells, static_cast<int>(ms.swe.size()) - 1);
  const bool lakes = ms.chan_lakes && ms.lake_mask;
  double sum = 0.0;
  for (int j = 1; j <= n; ++j) {
    if (lakes && j < static_cast<int>(ms.lake_mask.size()) && ms.lake_mask[j] > 0) continue;
    sum += ms.swe[j] * w2;
  }
  return sum;
}

double event_start_time(const model_state& ms) { return ms.uniform_rain ? ms.base_time : ms.first_record_time; }

double root_zone_saturation(const double* theta, const double* porosity, const double* thickness, int nodes,
                            double depth_setting) {
  if (nodes < 1) return 0.0;
  double sum = 0.0, depth = 0.0;
  int k = 1;
  do {
    if (porosity[k] > 0.0) sum += theta[k] / porosity[k] * thickness[k];
    if (k + 1 <= nodes) depth += thickness[k + 1];
    ++k;
  } while (depth < depth_setting && k < nodes);
  return depth > 0.0 ? sum / depth : 0.0;
}

redist_theta redist_initial_theta(double top_water, double sm_depth, double top_layer, double theta_r, double phi) {
  redist_theta r;
  const double depth = std::min(sm_depth, top_layer);
  r.raw = sm_depth > 1e-16 && depth > 0.0 ? top_water / depth : phi;
  r.theta = r.raw;
  r.out_of_range = r.raw < theta_r || r.raw > phi;
  if (theta_r > r.theta) {
    r.theta = theta_r + 0.01;
    r.raised = true;
  }
  if (phi < r.theta) {
    r.theta = phi - 0.01;
    r.lowered = true;
  }
  return r;
}

std::array<double, 3> layered_initial_thetas(double d, double l1, double l2, double a1, double a2,
                                             const std::array<double, 3>& saturated,
                                             const std::array<double, 3>& residual) {
  std::array<double, 3> th = saturated;
  if (d <= 1e-16) {
    // all layers saturated
  } else if (d < l1) {
    th[0] = a1 / d;
  } else if (d < l1 + l2) {
    th[0] = a1 / l1;
    th[1] = a2 / (d - l1);
  } else {
    th[0] = a1 / l1;
    th[1] = a2 / l2;
    th[2] = th[1];
  }
  for (std::size_t i = 0; i < 3; ++i) th[i] = std::min(std::max(th[i], residual[i]), saturated[i]);
  return th;
}

void start_event(model_state& ms) {
  // The event starts on the first pass at or after its start time; a start
  // that falls between two passes is not skipped.
  const double start = event_start_time(ms);
  if (!(start > 0.0) || !(ms.current_time > start - ms.time_tolerance)) return;
  if (std::fabs(start - ms.event_started_at) < ms.time_tolerance) return;  // started already
  ms.event_started_at = start;
  ms.ov_active = 1;
  if (ms.long_term && ms.pass_started != 1 && ms.infil_richards) run_dry_gap(ms);
  restart_event_clocks(ms);
  if (ms.infil_richards) {
    ms.init_soil_water = ms.rich_init_soil_vol = 0.0;
    ms.rich_cells_start = 0;
  }
  if (ms.sacramento) {
    ms.sac_baseflow_vol = ms.sac_et_vol = ms.sac_infil_vol = 0.0;
    ms.sac_storage_start = sacramento_storage(ms);
  }
  start_constituent_event(ms);
  reset_surface_cells(ms);
  if (any_infiltration(ms)) start_soil_event(ms);
  clear_event_totals(ms);
  clear_calib_running_values(ms);
  take_initial_surface_volume(ms);

  ms.vol_infiltrated = 0.0;
  ms.first_rain_minutes = 0.0;
  ms.rain_steps = 0;
  ms.record_index = 1;
  if (!ms.super_quiet) std::printf("Initialized Arrays\n");

  if (ms.project.soil_erosion) settle_overland_sediment(ms);
  if (!ms.long_term && !ms.project.rux) {
    if (!ms.super_quiet) std::printf("simulation duration %d minutes\n", ms.tot_time);
    ms.event_end_time = ms.run_start + ms.tot_time / 1440.0;
  }
  if (ms.chan_explicit) start_channel_event(ms);

  ms.vol_final_snow = 0.0;
  ms.vol_init_snow = ms.long_term ? snow_water_volume(ms) : 0.0;

  ms.point_source_volume = 0.0;
  ms.olake_step_needed = 0;
  ms.vol_ov_to_sewer = ms.vol_sewer_to_ov = ms.vol_sewer_to_chan = ms.vol_gw_to_tile = ms.vol_init_drains = 0.0;
  ms.gw_xy_gain = ms.gw_xy_loss = 0.0;
  if (ms.project.storm_sewer_on) start_sewer_event(ms);
  ms.event_bound_vol = {};
}
