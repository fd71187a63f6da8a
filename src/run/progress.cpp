// The event's peak discharge, the progress line and the end tests.
#include "run/progress.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "calibration/analyzers.h"
#include "calibration/calibration_record.h"
#include "channel/channel_steps.h"
#include "base/error_record.h"
#include "run/model_state.h"
#include "run/run_steps.h"

namespace {

bool same_time(const model_state& ms, double a, double b) { return std::fabs(a - b) < ms.time_tolerance; }

// Asks the event end for the current event.
void request_event_end(model_state& ms) {
  ms.event_in_progress = 0;
  ms.exchange_due = 1;
  ms.event_ended = 1;
}

// Prints a note of the end tests on the console and in the summary file.
void end_note(const model_state& ms, const char* text) {
  if (!ms.super_quiet) std::printf("%s", text);
  if (ms.summary_file.stream) std::fprintf(ms.summary_file.stream, "%s", text);
}

// Running peak and volume tables of the calibration locations, when set up.
int calib_location_limit(const model_state& ms, int count) {
  const int held = static_cast<int>(std::min(ms.optim_location_peak.size(), ms.optim_location_volume.size())) - 1;
  return std::max(0, std::min({count, max_calib_locations, held}));
}

// While the last event is held for the water on its surface: true as long
// as that water has fallen within the last routing interval. Water that no
// longer moves (held in depressions, with nothing to drain it) cannot keep
// the event going for ever.
bool surface_still_draining(model_state& ms, double volume) {
  double window = std::max(ms.overland_clock.interval_days, ms.time_step_days);
  if (ms.infiltration_clock.next >= 0.0) window = std::max(window, ms.infiltration_clock.interval_days);
  const double t = ms.current_time;
  if (ms.surface_hold_volume < 0.0 || volume < ms.surface_hold_volume * (1.0 - 1e-9)) {
    ms.surface_hold_volume = volume;
    ms.surface_hold_time = t;
    return true;
  }
  return t - ms.surface_hold_time < window - ms.time_tolerance;
}

// The dry time between events is skipped only when nothing runs in it: a
// soil that keeps its water between events (a zone or a column) goes on
// draining, evaporating and returning water to the surface, and the
// Sacramento outflow enters the streams every channel step, rain or not.
bool dry_skip_allowed(const model_state& ms) {
  return !(ms.infil->keeps_soil_water || ms.gw_simulation || ms.project.ov_point_source_on || ms.chan_lake_start ||
           ms.sacramento);
}

// The event cutoff of long-term and RUX-driven runs (outlet discharge below
// event_min_q once the rain is over). True when it ended the event.
bool cutoff_test(model_state& ms) {
  const bool last_event = ms.event_number == ms.num_events;
  if (ms.outlet_discharge < ms.event_min_q) {
    bool still_surface = false;
    if (last_event) {
      ms.vol_remaining_surface = surface_water_volume(ms);
      const bool held = ms.rain_volume > 0.0 &&
                        ms.vol_remaining_surface - ms.vol_init_ov >= surface_hold_fraction * ms.rain_volume &&
                        !ms.water_table && !ms.sacramento;
      if (held) {
        if (surface_still_draining(ms, ms.vol_remaining_surface)) return false;
        end_note(ms, "water left on the surface no longer drains; ending the last event.\n");
        still_surface = true;
      }
    }
    const bool below_cutoff = ms.peak_q < ms.event_min_q;
    if (below_cutoff && ms.chan_explicit && chan_flow_above(ms, ms.event_min_q)) return false;
    request_event_end(ms);
    if (last_event) {
      ms.running = 0;
      ms.end_cause = still_surface ? run_end_cause::surface_still : run_end_cause::event_min_q;
      if (!ms.super_quiet)
        std::printf(below_cutoff ? "simulation ended normally; peak flow after last event fell below cutoff value.\n"
                                 : "simulation ended normally; end of data for last event reached\n");
    }
    if (dry_skip_allowed(ms)) skip_to_next_event(ms, below_cutoff);
    return true;
  }
  // The discharge is still above the cutoff: the last event of a run driven
  // by the weather data ends with those data.
  const bool weather_ended = std::fabs(ms.hmet_clock.next - clock_stopped) < 0.5;
  if (last_event && (ms.water_table || ms.sacramento) && weather_ended) {
    request_event_end(ms);
    ms.running = 0;
    ms.end_cause = run_end_cause::weather_during_last_event;
    return true;
  }
  return false;
}

// The run can no longer end as its cards say: it stops on an error naming why.
void stop_unending_run(model_state& ms) {
  const char* why = ms.project.rux ? "a run with the card RUX ends only at the end of an event"
                                   : "a run with the card LONG_TERM ends only at the end of an event or of its "
                                     "weather data";
  print_message(summary_log, std::string("Error: this run can no longer end: ") + why +
                                 ", and no event is in progress or still to come (card END_TIME would end it).\n");
  ms.running = 0;
  error_record.set(own_message_code);
  error_record.stop = 1;
}

}  // namespace

double surface_water_volume(const model_state& ms) {
  const int n = std::min<int>(ms.num_cells, static_cast<int>(ms.ov_depth.size()) - 1);
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) sum += ms.ov_depth[i];
  return sum * ms.gridsize * ms.gridsize;
}

void skip_to_next_event(model_state& ms, bool channel_stops) {
  if (ms.chan_explicit && channel_stops) ms.chan_has_water = 0;
  const int known = std::min(ms.num_events, max_events);
  // No further event in the file: the clocks wait for one it does not hold.
  const double next = ms.event_number >= 0 && ms.event_number < known
                          ? ms.event_start_times[static_cast<std::size_t>(ms.event_number)]
                          : clock_awaits_event;
  process_clock& ov = ms.overland_clock;
  ov.next = next;
  ov.last = next - ov.interval_days;
  if (ms.chan_explicit) ms.channel_clock.next = next;
  if (ms.ov_con_trans) {
    auto& pairs = ms.ov_contam_clocks;
    const double inf_next = ms.infiltration_clock.next;
    // A clock that never runs (negative next time) does not hold pair 1 back.
    pairs[1].next = inf_next >= 0.0 ? std::min(ov.next, inf_next) : ov.next;
    pairs[1].last = ov.last;
    pairs[4].next = inf_next;
    pairs[3].next = ov.next;
    if (ms.contaminants) pairs[5].next = pairs[6].next = ov.next;
    pairs[ms.chan_explicit ? 8 : 7].next = ov.next;
  }
  if (ms.chan_con_trans) {
    const process_clock& ch = ms.channel_clock;
    // Decay, kinetics, groundwater exchange, transport, outlet.
    const bool on[6] = {false, ms.contaminants != 0, ms.nutrients != 0, ms.stream_loss || ms.lake_loss_on, true, true};
    for (std::size_t k = 1; k < ms.chan_contam_clocks.size(); ++k)
      if (on[k]) {
        ms.chan_contam_clocks[k].next = ch.next;
        ms.chan_contam_clocks[k].last = ch.last;
      }
  }
}

bool run_end_reachable(const model_state& ms) {
  if (ms.end_time_set) return true;
  if (!ms.long_term && !ms.project.rux) return true;  // the duration test
  // An event that ended in this pass is still handed to the exchange step,
  // which ends a RUX event run.
  if (ms.event_in_progress || ms.exchange_due) return true;
  // A RUX event run loads only the event it was asked for.
  const bool loads_more = !(ms.project.rux_event_num_on && ms.precip_in.events_read > 0);
  const bool event_to_come = !ms.uniform_rain && ms.event_state == 0 && loads_more &&
                             ms.event_number < std::min(ms.num_events, max_events);
  if (event_to_come) return true;
  // The weather step ends a long-term run with its data.
  return ms.long_term && ms.run_end > 0.0 && ms.current_time <= ms.run_end + 1.0 / 24.0 + ms.time_tolerance;
}

void track_peak_flow(model_state& ms) {
  if (ms.outlet_discharge > ms.peak_q) {
    ms.peak_q = ms.outlet_discharge;
    const calendar_fields& d = ms.current_date;
    ms.peak_date = {d.year, d.month, d.day, d.hour, d.minute, ms.current_whole_second};
    ms.peak_time = ms.current_time;
  }
  if (!(ms.optimize && ms.project.in_hyd_location_on && ms.chan_explicit && !ms.optimize_sed)) return;
  int n = calib_location_limit(ms, ms.nhyd);
  n = std::min({n, static_cast<int>(ms.hlink.size()) - 1, static_cast<int>(ms.hnode.size()) - 1});
  for (int i = 1; i <= n; ++i) {
    const double q = chan_node_discharge(ms, ms.hlink[i], ms.hnode[i]);
    if (q >= ms.optim_location_peak[i]) ms.optim_location_peak[i] = q;
  }
}

double run_share_done(const model_state& ms) {
  double end = -1.0;
  if (ms.end_time_set)
    end = ms.end_time;
  else if (!ms.long_term && !ms.project.rux)
    end = ms.event_end_time;
  else if (ms.long_term && ms.run_end > 0.0)
    end = ms.run_end;
  if (end < 0.0 || !(end - ms.base_time > ms.time_tolerance)) return -1.0;
  // Both spans in seconds to the clock's 0.01 s, free of the rounding of Julian dates.
  const auto seconds = [&ms](double t) { return std::round((t - ms.base_time) * 8640000.0) / 100.0; };
  return std::clamp(seconds(ms.current_time) / seconds(end), 0.0, 1.0);
}

std::string progress_note(double share, double wall_s) {
  if (!(share >= 0.0)) return {};
  char text[80];
  // Whole per cents, rounded down (less the rounding of Julian times): 100 only at the end.
  const int percent = static_cast<int>(std::floor(std::min(share, 1.0) * 100.0 + 1e-6));
  if (!(share > 0.0) || !(wall_s > 0.0)) {
    std::snprintf(text, sizeof text, "  (%d%% done)", percent);
    return text;
  }
  const double left = wall_s * (1.0 - share) / share;
  if (left < 99.5)
    std::snprintf(text, sizeof text, "  (%d%% done, about %.0f s left)", percent, left);
  else if (left < 5970.0)
    std::snprintf(text, sizeof text, "  (%d%% done, about %.1f min left)", percent, left / 60.0);
  else
    std::snprintf(text, sizeof text, "  (%d%% done, about %.1f h left)", percent, left / 3600.0);
  return text;
}

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {

// Seconds of time steps so far; 0 before they began.
double steps_wall_seconds(const model_state& ms) {
  return ms.steps_started_s < 0.0 ? 0.0 : steady_seconds() - ms.steps_started_s;
}

// A quiet run: one line each time another share of the run is done.
void print_quiet_progress(model_state& ms) {
  const double share = run_share_done(ms);
  if (share < 0.0) return;
  const int reached = static_cast<int>(std::floor(share / progress_share_step + 1e-6));
  if (reached <= ms.quiet_progress_shown) return;
  ms.quiet_progress_shown = reached;
  std::printf("event %2d%s\n", ms.event_number, progress_note(share, steps_wall_seconds(ms)).c_str());
  std::fflush(stdout);
}

}  // namespace

void print_progress(model_state& ms) {
  const bool routed = ms.chan_explicit || ms.chan_mesh;
  const process_clock& clock = routed ? ms.channel_clock : ms.overland_clock;
  if (!same_time(ms, ms.current_time, clock.last)) return;
  if (ms.quiet) {
    if (!ms.super_quiet) print_quiet_progress(ms);
    return;
  }
  if (!ms.super_quiet) {
    const calendar_fields& d = ms.current_date;
    const std::string note = progress_note(run_share_done(ms), steps_wall_seconds(ms));
    if (ms.qout_cfs)
      std::printf("event %2d elapsed time %8.2lf  %2d/%2.2d/%2.2d %2.2d:%2.2d:%2.2d Qout=%10.1lf cfs%s\n",
                  ms.event_number, ms.elapsed_minutes, d.month, d.day, d.year, d.hour, d.minute,
                  ms.current_whole_second, ms.outlet_discharge * ms.cfs_factor, note.c_str());
    else
      std::printf("event %2d elapsed time %8.2lf  %2d/%2.2d/%2.2d %2.2d:%2.2d:%2.2d Qout=%8.2lf cms%s\n",
                  ms.event_number, ms.elapsed_minutes, d.month, d.day, d.year, d.hour, d.minute,
                  ms.current_whole_second, ms.outlet_discharge, note.c_str());
  }
  if (ms.project.flush_buffer && ms.project.flush_buffer_value > 0) {
    if (++ms.progress_lines >= ms.project.flush_buffer_value) {
      std::fflush(stdout);
      ms.progress_lines = 0;
    }
  }
  if (ms.project.stream_info) {
    const chan_extremes e = chan_flow_extremes(ms);
    std::printf("    ==> Max Yp (N %d, L %d) = %lf\n", e.max_depth_node, e.max_depth_link, e.max_depth);
    std::printf("    ==> Min Yp (N %d, L %d) = %lf\n", e.min_depth_node, e.min_depth_link, e.min_depth);
    std::printf("    ==> Max Qp (N %d, L %d) = %lf\n", e.max_q_node, e.max_q_link, e.max_q);
    std::printf("    ==> Min Qp (N %d, L %d) = %lf\n", e.min_q_node, e.min_q_link, e.min_q);
  }
}

void check_end(model_state& ms) {
  // An end date ends the run at once, with no notice to the analyzers.
  if (ms.end_time_set && ms.current_time - ms.end_time > ms.time_tolerance) {
    ms.event_cut_by_end = ms.event_in_progress ? ms.event_number : 0;
    request_event_end(ms);
    ms.running = 0;
    ms.end_cause = run_end_cause::end_time;
    return;
  }
  bool ended = false;
  // The duration of a run without long_term and without rux.
  if (!ms.long_term && !ms.project.rux && time_due(ms.current_time, ms.event_end_time, ms.time_tolerance)) {
    if (ms.running && ms.tot_time <= 0 && !ms.end_time_set)
      end_note(ms, "No run length given (TOT_TIME 0 and no END_TIME): the run ends after its first pass.\n");
    if (ms.running) ms.end_cause = run_end_cause::full_time;
    ms.running = 0;
    request_event_end(ms);
    ended = true;
  }
  if ((ms.long_term || ms.project.rux) && ms.event_in_progress && (ms.event_state == 0 || ms.event_state == 3))
    ended = cutoff_test(ms) || ended;
  if (ms.running && !run_end_reachable(ms)) stop_unending_run(ms);
  if (ended) notify_analyzers(ms, analyzer_event_end);
}
