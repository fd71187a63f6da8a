// Run timing: the timing check of set-up, the start of every process clock
// at the end of set-up, and the clock advance at the start of every pass.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "base/clock.h"
#include "base/error_record.h"
#include "base/text_format.h"
#include "input/card_catalogue.h"
#include "run/hot_start_continuity.h"
#include "run/model_state.h"
#include "run/run_end_note.h"
#include "base/process_verbs.h"
#include "base/run_record.h"
#include "run/run_steps.h"

namespace {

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

// The start and end of the run, and the current time.
void set_run_period(model_state& ms, bool rux_event) {
  const general_cards& g = ms.general;
  if (ms.long_term) {
    const hmet_date& first = ms.hmet_first_date;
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

// Where this run's passes count from: the origin a soil hot start carried
// when this run starts where the run that wrote it ended (within the clock
// tolerance) in the same time step, so its steps are the ones that run's
// passes would have taken; otherwise the run's own start.
pass_origin passes_origin(const model_state& ms) {
  const pass_origin own{ms.current_time, 0, ms.time_step};
  if (!ms.hot_state.origin_read) return own;
  const pass_origin& carried = ms.hot_state.origin;
  if (carried.time_step_s != ms.time_step) return own;
  const double reached = static_cast<double>(carried.passes) * ms.time_step_days + carried.time;
  return std::fabs(reached - ms.current_time) <= ms.time_tolerance ? carried : own;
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

// The clock of the precipitation input: the first rain step of uniform
// rain, or the start of the first event the run simulates. False when the
// run cannot go on.
bool start_event_clock(model_state& ms, const clock_setup_context& c) {
  if (uniform_rain_without_date(ms)) {
    error_record.set(own_message_code);
    report_error(error_record);
    return false;
  }
  const project_cards& p = ms.project;
  if (ms.uniform_rain) {
    ms.uniform_rain_steps = 1;
    ms.event_number = 1;
    ms.event_state = 1;
    ms.event_in_progress = 1;
    const double steps = std::floor(ms.precip.rain_duration * 60.0 / ms.overland_clock.interval_s);
    ms.record_count = steps >= 1.0 ? static_cast<int>(std::min(steps, 1.0e9)) : 0;
    ms.next_record_time = c.now;
  } else {
    ms.event_state = 0;
    int next_event = 0;
    if (c.rux_event)
      next_event = p.rux_event_num - 1;
    else if (c.dated)
      next_event = ms.first_event;
    ms.next_record_time = event_start(ms, next_event, clock_never);
    if (c.dated) ms.event_number = ms.first_event;
  }
  return true;
}

// Prints why the run cannot go on (console and summary) and stops it.
void refuse(const std::string& text) {
  print_message(summary_log, text);
  stop_with(own_message_code);
}

// An output interval below 0 is a mistake, not "not given" (0 or no card).
bool interval_allowed(const project_cards& p, const char* keyword, const char* card, double minutes, const char* what,
                      const char* fallback) {
  if (card_value_allowed(keyword, minutes)) return true;
  refuse(format_text("\nError: card %s gives %g minutes: the %s output interval cannot be negative.\n"
                     "  Give it in minutes, or leave the card out for every %s.  Correct the card in the project "
                     "file.\n",
                     card, minutes, what, fallback) +
         card_given_at(p, keyword));
  return false;
}

// An output interval is written every whole number of time steps: one that
// is not says the interval used.
// True when the project gives a card whose output is written at the map
// interval: a map card, or a nutrient map or channel series.
bool map_output_given(const project_cards& p) {
  for (const std::string& keyword : p.cards_given) {
    const card_row* row = find_card_keyword(keyword);
    if (row == nullptr) continue;
    if (file_use_of(*row) == card_file::map) return true;
    if (row->id >= card_id::first_out_ov && row->id < card_id::first_out_hyd) return true;
  }
  return false;
}

void say_interval_used(const char* card, const char* what, double minutes, int passes, double step_s) {
  const double used_minutes = passes * step_s / 60.0;
  if (std::fabs(used_minutes - minutes) * 60.0 < clock_tolerance_days * seconds_per_day) return;
  print_message(summary_log,
                format_text("Warning: %s %g min is not a whole number of %g s time steps: %s are written every %g "
                            "min (%d step%s).\n",
                            card, minutes, step_s, what, used_minutes, passes, passes == 1 ? "" : "s"));
}

// A run of TOT_TIME without long_term and rux ends at the first pass at or
// after it; a step longer than the whole run is refused, and a run that
// cannot end on TOT_TIME says where it ends.
bool run_length_fits_step(const model_state& ms) {
  if (ms.long_term || ms.project.rux || ms.tot_time <= 0) return true;
  const double run_s = ms.tot_time * 60.0;
  const double step_s = ms.time_step;
  const double tolerance_s = clock_tolerance_days * seconds_per_day;
  const char* card = ms.general.st_time_step < ms.general.timestep ? "ST_TIME_STEP" : "TIMESTEP";
  if (step_s > run_s + tolerance_s) {
    refuse(format_text("\nError: card %s gives %g s, longer than the whole run (TOT_TIME %d min = %g s): the run "
                       "would end after one step, at %g min.\n  Give a time step of at most %g s, or a longer "
                       "TOT_TIME.  Correct the card in the project file.\n",
                       card, step_s, ms.tot_time, run_s, step_s / 60.0, run_s));
    return false;
  }
  const double steps = std::ceil((run_s - tolerance_s) / step_s);
  const double end_s = steps * step_s;
  if (end_s - run_s > tolerance_s)
    print_message(summary_log,
                  format_text("Warning: TOT_TIME %d min is not a whole number of %s steps of %g s: the run ends at "
                              "%g min, after its last full step.\n",
                              ms.tot_time, card, step_s, end_s / 60.0));
  return true;
}

// Latitude and longitude: out of range in any run; left out in a long-term run.
bool location_allowed(const project_cards& p, const general_cards& g, bool long_term) {
  if (g.latitude_given && !card_value_allowed("latitude", g.latitude)) {
    refuse(format_text("\nError: card LATITUDE gives %g degrees: a latitude lies between -90 (south pole) and 90 "
                       "(north pole).  Correct the card in the project file.\n",
                       g.latitude) +
           card_given_at(p, "latitude"));
    return false;
  }
  if (g.longitude_given && !card_value_allowed("longitude", g.longitude)) {
    refuse(format_text("\nError: card LONGITUDE gives %g degrees: a longitude lies between -180 and 360 (degrees "
                       "west of Greenwich positive, east negative or 180 to 360).  Correct the card in the project "
                       "file.\n",
                       g.longitude) +
           card_given_at(p, "longitude"));
    return false;
  }
  if (long_term && (!g.latitude_given || !g.longitude_given)) {
    stop_with(err_no_latitude_longitude);
    return false;
  }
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
    stop_with(err_zero_time_step);
    return;
  }
  ms.tot_time = g.tot_time;
  if (!run_length_fits_step(ms)) return;
  if (!interval_allowed(ms.project, "hyd_freq", "HYD_FREQ", g.hyd_freq, "hydrograph", "60 minutes")) return;
  if (!interval_allowed(ms.project, "map_freq", "MAP_FREQ", g.map_freq, "map", "360 minutes")) return;

  double hyd_minutes = g.hyd_freq;
  if (!(hyd_minutes > 0.0)) {
    error_record.set(warn_no_hydrograph_step);
    report_error(error_record);
    hyd_minutes = default_hyd_minutes;
  }
  ms.hyd_steps = passes_per_interval(hyd_minutes, ms.time_step);
  say_interval_used("HYD_FREQ", "hydrographs", hyd_minutes, ms.hyd_steps, ms.time_step);

  double map_minutes = g.map_freq;
  if (!(map_minutes > 0.0)) {
    map_minutes = default_map_minutes;
    if (!ms.super_quiet && run_record.msg_process == 0 && map_output_given(ms.project))
      std::printf("Warning: Write solution time step not specified, defaulting to 6 hours.\n"
                  "  (card MAP_FREQ, in minutes, gives the map interval)\n");
  }
  ms.map_steps = passes_per_interval(map_minutes, ms.time_step);
  say_interval_used("MAP_FREQ", "maps", map_minutes, ms.map_steps, ms.time_step);

  ms.outlet_slope = g.outslope;
  ms.outlet_row = g.outrow;
  ms.outlet_col = g.outcol;
  if (!card_value_allowed("outslope", g.outslope)) {
    if (card_given_at(ms.project, "outslope").empty()) {
      stop_with(err_no_outlet_slope);
      return;
    }
    // Given, but no slope water can leave the outlet down.
    std::string text = "\nError: the outlet slope is not a slope down to the outlet.\n";
    text.append(card_range_refusal(ms.project, "outslope", format_text("%g", g.outslope)));
    print_message(summary_log, text);
    error_record.set(own_message_code);
    error_record.stop = 1;
    return;
  }

  ms.latitude = g.latitude;
  ms.longitude = g.longitude;
  ms.gridsize = g.gridsize;
  if (!location_allowed(ms.project, g, ms.long_term != 0)) return;

  ms.gmt_offset = g.gmt;
  ms.gmt_given = g.gmt_given;
  ms.qout_cfs = g.qout_cfs;
  ms.quiet = g.quiet;
  if (ms.long_term && !g.gmt_given) {
    stop_with(err_no_gmt_offset);
    return;
  }
}

namespace {

// A long-term run hot-started from a run that ended in an event goes on
// with that event from its start date (the end of the run that wrote it):
// its rain from there, its fronts as they were. False when the run cannot.
bool go_on_with_open_event(model_state& ms) {
  const int open = ms.hot_state.open_event;
  if (!ms.long_term || open <= 0) return true;
  const std::string where = format_text("The soil-moisture hot start's state file %s was written by a run that ended "
                                        "in event %d of its precipitation file",
                                        ms.hot_state.file.c_str(), open);
  if (!ms.start_date_given) {
    refuse("\nError: " + where +
           ", which this run goes on with from where that run ended; give that time with START_DATE and "
           "START_TIME (the summary of that run states it: \"The run ended at ...\").\n");
    return false;
  }
  const int known = std::min(ms.num_events, max_events);
  if (open > known) {
    refuse("\nError: " + where + format_text(", and this run's precipitation file holds %d event%s. Give the same "
                                             "precipitation file.\n",
                                             known, known == 1 ? "" : "s"));
    return false;
  }
  const double start = ms.event_start_times[static_cast<std::size_t>(open - 1)];
  if (ms.current_time < start - clock_tolerance_days) {
    refuse("\nError: " + where + ", which starts at " + date_text(start) + "; this run starts before it, at " +
           date_text(ms.current_time) + ". Start it where that run ended (START_DATE, START_TIME).\n");
    return false;
  }
  ms.first_event = open - 1;
  return true;
}

}  // namespace

// A long-term run started where the run that wrote its soil hot start ended
// goes on with that run's process clocks, as one long run would.
void resume_carried_clocks(model_state& ms) {
  const soil_hot_state& h = ms.hot_state;
  if (!ms.long_term || !h.clocks_read) return;
  const auto carried = [&h](carried_clock c) { return h.clocks[static_cast<std::size_t>(c)]; };
  // The weather hour in force is read again for its rates; the hour the run
  // before took last gives no volume twice, wherever within it this run
  // starts (a chunk started at the printed minute too).
  if (h.weather_clock_read) ms.hour_taken_before = carried(carried_clock::weather).last;
  if (std::fabs(h.ended_at - ms.current_time) > clock_tolerance_days) return;
  // A run that ended after the last event of its precipitation file left
  // the clocks that wait for the next one waiting for an event it did not
  // hold: they wait for this run's next event, as one long run's would. A
  // run that goes on with the event the writer ended in waits for the one
  // after it (the event it goes on with started before this run).
  double next_event = ms.next_record_time;
  if (h.open_event > 0) {
    const auto after = static_cast<std::size_t>(h.open_event);
    next_event = after < static_cast<std::size_t>(std::min(ms.num_events, max_events)) ? ms.event_start_times[after]
                                                                                       : -1.0;
  }
  const auto resumed = [&](carried_clock c) {
    process_clock k = carried(c);
    if (next_event >= 0.0) clock_set_times(k, time_at_event(k.last, next_event), time_at_event(k.next, next_event));
    return k;
  };
  ms.overland_clock = resumed(carried_clock::overland);
  ms.infiltration_clock = resumed(carried_clock::infiltration);
  ms.et_clock = resumed(carried_clock::evapotranspiration);
  ms.groundwater_clock = resumed(carried_clock::groundwater);
  if (h.channel_clock_read && ms.chan_explicit) ms.channel_clock = resumed(carried_clock::channel);
}

void init_run_clocks(model_state& ms) {
  const project_cards& p = ms.project;
  const bool rux_event = p.rux_event_num_on && p.rux_event_num > 0;
  set_run_period(ms, rux_event);
  say_unused_start_cards(ms);
  if (!go_on_with_open_event(ms) || !hot_starts_of_one_moment(ms) || !hot_start_start_agrees(ms)) return;

  ms.event_in_progress = 0;
  ms.time_step_days = ms.time_step / seconds_per_day;
  ms.time_tolerance = clock_tolerance_days;
  ms.origin = passes_origin(ms);
  ms.current_time = static_cast<double>(ms.origin.passes) * ms.time_step_days + ms.origin.time;

  clock_setup_context c;
  c.now = ms.current_time;
  c.long_term = ms.long_term != 0;
  c.dated = ms.start_date_given != 0;
  // A long-term run that starts dry waits for the first event.
  c.dry_start = c.long_term && !ms.gw_at_surface && !ms.ov_active;
  c.rux_event = rux_event;
  c.first_start = event_start(ms, 0, c.now);
  c.dated_start = event_start(ms, ms.first_event, c.now);

  // Every process starts its clocks never due and starts those it runs.
  for (const process_verbs* row : ms.processes)
    if (row->clock_setup != nullptr) row->clock_setup(ms, c);

  if (!start_event_clock(ms, c)) return;
  resume_carried_clocks(ms);

  // Overland point sources run from now on.
  const double t = c.now;
  process_clock& ov = ms.overland_clock;
  if (p.ov_point_source_on) {
    ov.last = t;
    ms.infiltration_clock.last = t;
    if (ms.ov_con_trans) ms.ov_contam_clocks[ov_contam_overland].next = t + ov.interval_days;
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
    ms.current_time = static_cast<double>(ms.origin.passes + ms.step_counter) * ms.time_step_days + ms.origin.time;
    ms.elapsed_minutes = ms.step_counter * ms.time_step / 60.0;
  }
  if (ms.pass_started < INT_MAX) ms.pass_started += 1;

  ms.current_date = calendar_date(ms.current_time);
  ms.current_whole_second = static_cast<int>(ms.current_date.second);
  ms.day_of_year = day_of_year(ms.current_date.year, ms.current_date.month, ms.current_date.day);
}
