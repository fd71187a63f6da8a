// Run timing: the timing check of set-up, the start of every process clock
// at the end of set-up, and the clock advance at the start of every pass.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "channel/channel_steps.h"
#include "run/clock.h"
#include "run/error_record.h"
#include "run/model_state.h"
#include "run/run_record.h"
#include "run/run_steps.h"
#include "subsurface/subsurface_steps.h"

namespace {

constexpr double one_hour_s = 3600.0;
constexpr double default_hyd_minutes = 60.0;
constexpr double default_map_minutes = 360.0;

// Stores a code that stops the run.
void stop_with(int code) {
  error_record.set(code);
  error_record.stop = 1;
}

// Start of event `index` (0-based, in file order), or `fallback` when the
// scan found no such event (its entry was never set).
double event_start(const model_state& ms, int index, double fallback) {
  if (index < 0 || index >= max_events) return fallback;
  const double t = ms.event_start_times[static_cast<std::size_t>(index)];
  return t > 0.0 ? t : fallback;
}

void set_clock(process_clock& c, double last, double next) {
  c.last = last;
  c.next = next;
}

bool any_infiltration(const model_state& ms) {
  return ms.infil_green_ampt || ms.infil_redist || ms.infil_layered || ms.infil_richards;
}

// The start and end of the run, and the current time.
void set_run_period(model_state& ms, bool rux_event) {
  const general_cards& g = ms.general;
  if (ms.long_term) {
    const hmet_record& first = ms.hmet_values;
    const hmet_date& last = ms.hmet_last_date;
    ms.run_start = julian_date(first.year, first.month, first.day, first.hour, 0, 0.0);
    ms.run_end = julian_date(last.year, last.month, last.day, last.hour, 0, 0.0);
    if (g.start_date[0] != 0) {
      ms.start_date_given = 1;
      ms.current_date = {g.start_date[0], g.start_date[1], g.start_date[2], g.start_time[0], g.start_time[1], 0.0};
      ms.current_time = julian_date(g.start_date[0], g.start_date[1], g.start_date[2], g.start_time[0],
                                    g.start_time[1], 0.0);
      int before = 0;
      for (int k = 0; k < std::min(ms.num_events, max_events); ++k)
        if (ms.event_start_times[static_cast<std::size_t>(k)] < ms.current_time - clock_tolerance_days) ++before;
      ms.first_event = before;
    }
  } else if (!ms.uniform_rain) {
    ms.run_start = ms.event_start_times[0];
  }
  // With uniform rain the run's start was set from start_date and start_time
  // when the run parameters were read.

  if (!ms.start_date_given) ms.current_time = ms.run_start;
  if (ms.project.rux)
    ms.current_time = rux_event ? event_start(ms, ms.project.rux_event_num - 1, ms.current_time)
                                : event_start(ms, 0, ms.current_time);
}

// Uniform rain needs a start date; prints why the run cannot go on.
bool uniform_rain_without_date(const model_state& ms) {
  if (!ms.uniform_rain || ms.current_date.year != 0) return false;
  std::printf("You did not specify the starting date and time in the\n");
  std::printf("project file.  You must do this for simulations with\n");
  std::printf("uniform precipitation using the START_DATE and START_TIME\n");
  std::printf("cards.  Edit the project file.   Program terminated.\n");
  return true;
}

}  // namespace

void check_run_timing(model_state& ms) {
  general_cards& g = ms.general;

  if (g.st_time_step < 0.01) {
    g.st_time_step = g.timestep;
    ms.time_step = g.timestep;
  } else {
    ms.time_step = g.st_time_step < g.timestep ? g.st_time_step : g.timestep;
  }
  if (!(ms.time_step > 0.001)) {
    stop_with(52);
    return;
  }
  ms.tot_time = g.tot_time;

  double hyd_minutes = g.hyd_freq;
  if (!(hyd_minutes > 0.0)) {
    error_record.set(55);
    report_error(error_record);
    hyd_minutes = default_hyd_minutes;
  }
  ms.hyd_steps = passes_per_interval(hyd_minutes, ms.time_step);

  double map_minutes = g.map_freq;
  if (!(map_minutes > 0.0)) {
    map_minutes = default_map_minutes;
    if (!ms.super_quiet && run_record.msg_process == 0)
      std::printf("Warning: Write solution time step not specified, defaulting to 6 hours.\n");
  }
  ms.map_steps = passes_per_interval(map_minutes, ms.time_step);

  ms.outlet_slope = g.outslope;
  ms.outlet_row = g.outrow;
  ms.outlet_col = g.outcol;
  if (!(g.outslope >= 1e-9)) {
    stop_with(56);
    return;
  }

  ms.latitude = g.latitude;
  ms.longitude = g.longitude;
  ms.gridsize = g.gridsize;
  if (ms.long_term && (!(g.latitude >= 0.01) || !(g.longitude >= 0.01))) {
    stop_with(57);
    return;
  }

  ms.gmt_offset = g.gmt;
  ms.gmt_given = g.gmt_given;
  ms.qout_cfs = g.qout_cfs;
  ms.quiet = g.quiet;
  if (ms.long_term && !g.gmt_given) {
    stop_with(58);
    return;
  }
}

void init_run_clocks(model_state& ms) {
  const project_cards& p = ms.project;
  const bool rux_event = p.rux_event_num_on && p.rux_event_num > 0;

  // Every clock starts never due; the processes that are on start theirs below.
  for (process_clock* c : {&ms.overland_clock, &ms.infiltration_clock, &ms.channel_clock, &ms.hmet_clock,
                           &ms.et_clock, &ms.groundwater_clock, &ms.sacramento_clock, &ms.superlink_clock,
                           &ms.soil_contam_clock})
    *c = process_clock{0.0, 0.0, 0.0, clock_never};
  for (process_clock& c : ms.ov_contam_clocks) c = process_clock{0.0, 0.0, 0.0, clock_never};
  for (process_clock& c : ms.chan_contam_clocks) c = process_clock{0.0, 0.0, 0.0, clock_never};

  set_run_period(ms, rux_event);

  ms.outlet_q = 0.0;
  clear_soil_run_totals(ms);
  ms.event_in_progress = 0;
  ms.time_step_days = ms.time_step / seconds_per_day;
  ms.time_tolerance = clock_tolerance_days;

  const double t = ms.current_time;
  const bool long_term = ms.long_term != 0;
  const bool dated = ms.start_date_given != 0;
  // A long-term run that starts dry waits for the first event.
  const bool dry_start = long_term && !ms.gw_at_surface && !ms.ov_active;
  const double first_start = event_start(ms, 0, t);
  const double dated_start = event_start(ms, ms.first_event, t);

  // Overland flow runs at the interval of the timestep card.
  process_clock& ov = ms.overland_clock;
  clock_set_interval(ov, ms.general.timestep);
  if (dry_start)
    set_clock(ov, first_start - ov.interval_days, first_start);
  else
    set_clock(ov, t - ov.interval_days, t);
  if (long_term && dated) set_clock(ov, dated_start, dated_start + ov.interval_days);
  if (rux_event) set_clock(ov, t - ov.interval_days, t);
  if (p.nutrients)
    for (int pair : {2, 9, 10}) ms.ov_contam_clocks[pair] = ov;

  process_clock& hmet = ms.hmet_clock;
  if (long_term) {
    clock_set_interval(hmet, one_hour_s);
    set_clock(hmet, t - hmet.interval_days, t);
  }

  process_clock& gw = ms.groundwater_clock;
  if (ms.gw_simulation) {
    clock_set_interval(gw, ms.gw_timestep);
    set_clock(gw, t, t + gw.interval_days);
  }

  if (ms.sacramento) {
    process_clock& sac = ms.sacramento_clock;
    clock_set_interval(sac, one_hour_s);
    set_clock(sac, t - sac.interval_days, t);
  }

  process_clock& inf = ms.infiltration_clock;
  if (any_infiltration(ms)) {
    double interval = ov.interval_s;
    if (ms.infil_richards && dry_start) {
      interval = hmet.interval_s;
      if (ms.gw_simulation) interval = std::min(interval, gw.interval_s);
    }
    clock_set_interval(inf, interval);
    if (dry_start && !ms.infil_richards) {
      const double start = dated ? dated_start : first_start;
      set_clock(inf, start, start + inf.interval_days);
    } else {
      set_clock(inf, t, t + inf.interval_days);
      if (ms.infil_redist) ms.redist_restart = 1;
    }
    if (rux_event) set_clock(inf, t, t + ms.time_step_days);
    if (ms.gw_simulation && !ms.evapotranspiration && gw.interval_s > inf.interval_s) {
      clock_set_interval(gw, inf.interval_s);
      set_clock(gw, t, t + gw.interval_days);
    }
  }

  process_clock& et = ms.et_clock;
  if (ms.evapotranspiration) {
    if (dry_start) {
      clock_set_interval(et, hmet.interval_s);
      set_clock(et, hmet.next, hmet.next + 1.0 / 24.0);
    } else {
      et = inf;  // a clock never started stays never due
    }
    if (dated) set_clock(et, t - ms.time_step_days, t);
  }

  if (uniform_rain_without_date(ms)) {
    error_record.set(own_message_code);
    report_error(error_record);
    return;
  }
  if (ms.uniform_rain) {
    ms.uniform_rain_steps = 1;
    ms.event_number = 1;
    ms.event_state = 1;
    ms.event_in_progress = 1;
    const double steps = std::floor(ms.precip.rain_duration * 60.0 / ov.interval_s);
    ms.record_count = steps >= 1.0 ? static_cast<int>(std::min(steps, 1.0e9)) : 0;
    ms.next_record_time = t;
  } else {
    ms.event_state = 0;
    int next_event = 0;
    if (rux_event)
      next_event = p.rux_event_num - 1;
    else if (dated)
      next_event = ms.first_event;
    ms.next_record_time = event_start(ms, next_event, clock_never);
    if (dated) ms.event_number = ms.first_event;
  }

  process_clock& ch = ms.channel_clock;
  if (ms.chan_explicit) {
    ms.chan_time_step = ms.time_step;
    clock_set_interval(ch, ms.chan_time_step);
    ms.chan_time_step /= 60.0;  // the channel routing keeps its step in minutes
    if (long_term && !ms.channel_flowing)
      set_clock(ch, first_start, first_start + ch.interval_days);
    else
      set_clock(ch, ms.run_start, ms.run_start + ch.interval_days);
    if (dated) set_clock(ch, dated_start, dated_start + ch.interval_days);
    if (chan_lake_above_min(ms)) {
      clock_set_interval(ch, std::max(ms.time_step, 60.0));
      ms.channel_flowing = 1;
      ms.chan_lake_start = 1;
      set_clock(ch, t, t + ch.interval_days);
    }
    if (rux_event) {
      ms.channel_flowing = 1;
      set_clock(ch, t, t + ms.time_step_days);
    }
    for (std::size_t k = 1; k < ms.chan_contam_clocks.size(); ++k)
      set_clock(ms.chan_contam_clocks[k], ch.last, ch.next);
  }

  if (p.storm_sewer_on) {
    process_clock& sl = ms.superlink_clock;
    clock_set_interval(sl, ov.interval_s);
    double last = t;
    if (long_term) {
      if (ms.gw_at_surface || (ms.superlink_gw_exchange && ms.gw_simulation))
        last = t;
      else
        last = first_start;
      if (dated) last = dated_start;
    }
    set_clock(sl, last, last + ov.interval_days);
  }

  if (ms.ov_con_trans) {
    for (std::size_t k = 1; k < ms.ov_contam_clocks.size(); ++k) ms.ov_contam_clocks[k] = ov;
    // The soil-exchange clocks follow infiltration, or evapotranspiration
    // with soil constituent transport.
    const process_clock& soil = p.soil_con_trans ? et : inf;
    ms.ov_contam_clocks[4] = soil;
    ms.soil_contam_clock = soil;
  }
  if (p.ov_point_source_on) {
    ov.last = t;
    inf.last = t;
    if (ms.ov_con_trans) ms.ov_contam_clocks[1].next = t + ov.interval_days;
  }

  ms.event_step_counter = 0;
  ms.step_counter = 0;
  ms.pass_started = 0;
  ms.running = 1;
  ms.base_time = ms.current_time;
}

void advance_clock(model_state& ms) {
  if (ms.pass_started != 0) {
    ms.step_counter += 1;
    ms.event_step_counter += 1;
    ms.current_time = ms.step_counter * ms.time_step_days + ms.base_time;
    ms.elapsed_minutes = ms.step_counter * ms.time_step / 60.0;
  }
  if (ms.pass_started < INT_MAX) ms.pass_started += 1;

  ms.current_date = calendar_date(ms.current_time);
  ms.current_whole_second = static_cast<int>(ms.current_date.second);
  ms.day_of_year = day_of_year(ms.current_date.year, ms.current_date.month, ms.current_date.day);
}
