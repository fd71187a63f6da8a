// end_event: closes the books of the event that ended on this pass.
#include "run/event_end.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "calibration/calib_output.h"
#include "channel/channel_steps.h"
#include "output/event_summary.h"
#include "run/event_start.h"
#include "run/model_state.h"
#include "run/progress.h"
#include "run/run_record.h"
#include "run/run_steps.h"
#include "surface/substep_control.h"
#include "subsurface/subsurface_steps.h"
#include "transport/transport_steps.h"

namespace {

bool any_infiltration(const model_state& ms) {
  return ms.infil_green_ampt || ms.infil_redist || ms.infil_layered || ms.infil_richards;
}

template <class A>
int cells_of(const model_state& ms, const A& a) {
  return std::min<int>(ms.num_cells, static_cast<int>(a.size()) - 1);
}

// Water left on the surface: overland-lake cells at their lake's level,
// cells under a channel lake not counted (their water is the lake's). A
// depth below zero holds nothing: the water it stands for was made by the
// routing, and goes to the run's clean-up total, which the balance shows.
double remaining_surface_volume(model_state& ms) {
  const double w2 = ms.gridsize * ms.gridsize;
  const bool olakes = ms.project.overland_lake_map_on && ms.oland_lake_new;
  const bool clakes = ms.chan_lakes && ms.lake_mask;
  if (olakes && clakes && !ms.super_quiet)
    std::printf("You are simulating overland lakes and perennial lakes, not recommended presently. "
                "Contact your TORVA developer for further advice\n\n");
  const int n = cells_of(ms, ms.ov_depth);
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

// The event's share of the run totals whose snapshots the event start kept.
void take_event_shares(model_state& ms) {
  ms.event_discharge_vol = ms.event_out_vol;
  ms.event_peak_q = ms.peak_q;
  ms.event_cleanup_vol = ms.ov_cleanup_total - ms.cleanup_at_event_start;
  ms.event_intercept_vol = ms.intercept_volume - ms.intercept_at_event_start;
  const double now[4] = {ms.vol_slope_bound_out, ms.vol_head_bound_out, ms.vol_head_bound_in, ms.vol_flow_bound_in};
  for (std::size_t k = 0; k < 4; ++k) ms.event_bound_vol[k] = now[k] - ms.bound_at_event_start[k];
  ms.event_lake_sources = ms.lake_source_total - ms.lake_sources_at_event_start;
  ms.event_lake_sinks = ms.lake_sink_total - ms.lake_sinks_at_event_start;
  ms.event_stream_sources = ms.stream_source_total - ms.stream_sources_at_event_start;
  ms.event_stream_sinks = ms.stream_sink_total - ms.stream_sinks_at_event_start;
  ms.event_lake_evap = ms.lake_evap_total - ms.lake_evap_at_event_start;
  if (ms.project.storm_sewer_on) ms.vol_init_drains = ms.superlink_init_volume;
}

event_budget budget_of(const model_state& ms) {
  event_budget b;
  b.rain = ms.rain_volume;
  b.lake_rain = ms.chan_lake_rain_event;
  b.exfiltrated = ms.vol_exfiltrated;
  b.init_ov = ms.vol_init_ov;
  b.init_chan = ms.vol_init_chan;
  b.init_lakes = ms.vol_init_lakes;
  b.init_snow = ms.vol_init_snow;
  b.ov_point_sources = ms.point_source_volume;
  b.slope_bound_out = ms.event_bound_vol[0];
  b.head_bound_out = ms.event_bound_vol[1];
  b.head_bound_in = ms.event_bound_vol[2];
  b.flow_bound_in = ms.event_bound_vol[3];
  b.gw_to_chan = ms.vol_gw_to_chan;
  b.gw_to_lakes = ms.vol_gw_to_lakes;
  b.gw_to_tile = ms.vol_gw_to_tile;
  b.lake_sources = ms.event_lake_sources;
  b.stream_sources = ms.event_stream_sources;
  b.infiltrated = ms.vol_infiltrated;
  b.remaining_surface = ms.vol_remaining_surface;
  b.chan_storage = ms.chan_storage;
  b.discharge = ms.event_discharge_vol;
  b.direct_evap = ms.vol_direct_evap;
  b.final_snow = ms.vol_final_snow;
  b.remaining_lakes = ms.vol_remaining_lakes;
  b.chan_to_gw = ms.vol_chan_to_gw;
  b.lakes_to_gw = ms.vol_lakes_to_gw;
  b.lake_sinks = ms.event_lake_sinks;
  b.stream_sinks = ms.event_stream_sinks;
  b.lake_evap = ms.event_lake_evap;
  b.sac_start = ms.sac_storage_start;
  b.sac_end = ms.sac_storage_end;
  return b;
}

void compute_event_balance(model_state& ms) {
  balance_kind kind = balance_kind::overland_only;
  if (ms.chan_explicit || ms.chan_mesh) {
    ms.chan_storage = chan_storage_volume(ms);
    if (ms.sacramento) {
      ms.sac_storage_end = sacramento_storage(ms);
      ms.vol_direct_evap = ms.sac_et_vol;
    }
    kind = ms.sacramento ? balance_kind::channel_sacramento : balance_kind::channel;
  }
  const event_balance r = event_mass_balance(budget_of(ms), kind);
  ms.mass_con_error = r.error;
  if (r.totals_set) {
    ms.mass_in_total = r.in;
    ms.mass_out_total = r.out;
  }
}

// Running peaks and volumes of the calibration locations (entries 1..n).
int calib_locations(const model_state& ms) {
  int count = 0;
  if (ms.optimize_sed)
    count = ms.project.in_sed_loc_on ? ms.sed_location_count : 0;
  else
    count = ms.project.in_hyd_location_on ? ms.hyd_location_count : 0;
  const int held = static_cast<int>(std::min(ms.optim_location_peak.size(), ms.optim_location_volume.size())) - 1;
  return std::max(0, std::min({count, max_calib_locations, held}));
}

void write_optimization_output(model_state& ms) {
  std::FILE* f = ms.optimize_file.stream;
  if (f == nullptr) return;
  const int n = calib_locations(ms);
  const double* peaks = n > 0 ? ms.optim_location_peak.data() : nullptr;
  const double* volumes = n > 0 ? ms.optim_location_volume.data() : nullptr;
  const std::string line =
      ms.optimize_sed
          ? optimization_line(ms.event_number, ms.event_max_washload_q, ms.event_washload_vol, peaks, volumes, n,
                              false, true)
          : optimization_line(ms.event_number, ms.event_peak_q, ms.event_discharge_vol, peaks, volumes, n,
                              ms.qout_cfs != 0, false);
  std::fputs(line.c_str(), f);
  std::fflush(f);
}

void fill_calib_record(model_state& ms) {
  calib_output& rec = *ms.calib;
  const int e = ms.event_number;
  if (e == 0) return;
  const int n = calib_locations(ms);
  for (int i = 1; i <= n; ++i) {
    if (static_cast<std::size_t>(i) < rec.running_peaks.size()) rec.running_peaks[i] = ms.optim_location_peak[i];
    if (static_cast<std::size_t>(i) < rec.running_volumes.size())
      rec.running_volumes[i] = ms.optim_location_volume[i];
  }
  const double f = !ms.optimize_sed && ms.qout_cfs ? optim_cfs_factor : 1.0;
  if (ms.optimize_sed)
    store_calib_value(rec, e, 0, ms.event_max_washload_q, ms.event_washload_vol);
  else
    store_calib_value(rec, e, 0, ms.event_peak_q * f, ms.event_discharge_vol * f);
  for (int m = 1; m <= n; ++m)
    store_calib_value(rec, e, m, ms.optim_location_peak[m] * f, ms.optim_location_volume[m] * f);
}

}  // namespace

event_balance event_mass_balance(const event_budget& b, balance_kind kind) {
  event_balance r;
  if (kind == balance_kind::overland_only) {
    const double i0 = b.init_ov + b.rain + b.exfiltrated + b.init_snow + b.ov_point_sources + b.head_bound_in;
    if (i0 <= 0.0) {
      r.error = -1.0;
      return r;
    }
    r.totals_set = true;
    r.in = i0 + b.flow_bound_in;
    r.out = b.infiltrated + b.remaining_surface + b.discharge + b.direct_evap + b.final_snow + b.head_bound_out +
            b.slope_bound_out + b.gw_to_tile;
    r.error = (r.in - r.out) / r.in;
    return r;
  }
  const double rain = b.rain + b.lake_rain;
  if (rain <= 0.0) {
    r.error = -1.0;
    return r;
  }
  if (kind == balance_kind::channel_sacramento) {
    const double d = b.rain + b.exfiltrated + b.init_chan + b.init_ov + b.init_snow + b.ov_point_sources +
                     b.init_lakes + b.sac_start + b.head_bound_in;
    const double net = rain + b.sac_start + b.exfiltrated + b.init_chan + b.init_ov + (b.gw_to_chan - b.chan_to_gw) +
                       (b.gw_to_lakes - b.lakes_to_gw) + b.init_lakes + b.init_snow + b.ov_point_sources -
                       b.remaining_surface - b.chan_storage - b.discharge - b.sac_end - b.direct_evap -
                       b.final_snow - b.remaining_lakes + b.head_bound_in + b.flow_bound_in - b.slope_bound_out -
                       b.head_bound_out;
    // All the rain on the lakes and nothing else: nothing to measure against.
    r.error = d > 0.0 ? -net / d : -1.0;
    return r;
  }
  r.totals_set = true;
  r.in = rain + b.exfiltrated + b.init_chan + b.init_ov + b.gw_to_chan + b.gw_to_lakes + b.init_lakes + b.init_snow +
         b.ov_point_sources + b.head_bound_in + b.lake_sources + b.stream_sources + b.gw_to_tile + b.flow_bound_in;
  r.out = b.infiltrated + b.remaining_surface + b.chan_storage + b.discharge + b.direct_evap + b.final_snow +
          b.remaining_lakes + b.chan_to_gw + b.lakes_to_gw + b.head_bound_out + b.slope_bound_out + b.lake_sinks +
          b.stream_sinks + b.lake_evap;
  r.error = (r.in - r.out) / r.in;
  return r;
}

double layered_final_ratio(double d, double l1, double top_water, double theta_s1) {
  if (d <= 1e-16) return 1.0;
  const double layer = d > l1 ? l1 : d;
  if (!(layer > 0.0) || !(theta_s1 > 0.0)) return 1.0;
  return top_water / layer / theta_s1;
}

std::string optimization_line(int event, double peak, double volume, const double* location_peaks,
                              const double* location_volumes, int locations, bool cfs, bool sediment) {
  char buf[128];
  std::string line;
  const char* head = sediment ? "%d %9.6lf %13.3lf" : cfs ? "%d %8.2lf %13.1lf" : "%d %9.3lf %13.1lf";
  const char* each = sediment ? "%9.6lf %13.3lf" : cfs ? "%8.2lf %13.1lf" : "%9.3lf %13.1lf";
  const double f = cfs && !sediment ? optim_cfs_factor : 1.0;
  std::snprintf(buf, sizeof buf, head, event, peak * f, volume * f);
  line += buf;
  if (location_peaks != nullptr && location_volumes != nullptr)
    for (int i = 1; i <= locations; ++i) {
      std::snprintf(buf, sizeof buf, each, location_peaks[i] * f, location_volumes[i] * f);
      line += buf;
    }
  line += "\n";
  return line;
}

void end_event(model_state& ms) {
  if (!ms.event_ended) return;
  ms.event_ended = 0;
  ms.vol_infiltrated = any_infiltration(ms) ? soil_infiltrated_volume(ms) : 0.0;
  if (ms.chan_lakes) {
    chan_lake_extent(ms);
    const double inflow = take_lake_inflow(ms);
    ms.ov_to_lakes_total += inflow;
    ms.vol_ov_to_lakes += inflow;
  }
  ms.vol_remaining_surface = remaining_surface_volume(ms);
  ms.final_soil_water = 0.0;
  if (ms.infil_redist || ms.infil_layered || ms.infil_richards) end_soil_event(ms);
  ms.vol_exfiltrated = ms.exfil_total - ms.exfil_at_event_start;
  if (ms.chan_lakes) ms.vol_remaining_lakes = chan_lake_volume_total(ms);
  if (ms.long_term) ms.vol_final_snow += snow_water_volume(ms);
  take_event_shares(ms);
  compute_event_balance(ms);
  if (ms.project.soil_erosion || ms.ov_con_trans || ms.chan_con_trans) end_constituent_event(ms);

  write_event_summary(ms);
  if (!global_quiet && !ms.super_quiet) std::printf("finished event \n");
  if (ms.summary_file.stream) std::fflush(ms.summary_file.stream);
  ms.events_ended += 1;

  if (!ms.optimize) return;
  write_optimization_output(ms);
  if (ms.calib != nullptr) fill_calib_record(ms);
}
