// run_control: the switches of the run as a whole (running flag, console
// modes, units) that every step may read.
#pragma once

#include <span>
#include <string>

struct process_verbs;

// Why the time steps of a run ended, set by the step that ended them (the
// driver adds the ends it sees itself: an error, an interrupt). The run's
// last lines and its summary say it (run/run_end_note.h).
enum class run_end_cause {
  none,             // not ended by a step (yet)
  end_time,         // the date of card END_TIME was passed
  full_time,        // a run without long_term and rux reached TOT_TIME
  runoff_complete,  // the single-event end with channel routing: rain over, surface dry, channels empty
  event_min_q,      // the flow after the last event fell below EVENT_MIN_Q
  surface_still,    // the last event's water left on the surface no longer drains
  weather_during_last_event,  // the weather data ended while the last event ran
  weather_data,     // the weather data ended
  rux_event,        // the event a RUX run was asked for ended
};

struct run_control {
  std::string project_file_path;  // the project file as the driver named it
  std::string project_file_read;  // the file it names, made absolute when it is read
  int running = 0;  // cleared by the steps that end the run
  run_end_cause end_cause = run_end_cause::none;  // set with the running flag cleared
  int super_quiet = 0;
  int quiet = 0;
  int long_term = 0;
  int units = 0;
  int qout_cfs = 0;
  double cfs_factor = 35.314667;  // cubic feet per cubic metre (console and hydrographs)
  double steps_started_s = -1.0;  // steady wall clock (s) when the time steps began; -1 before
  int quiet_progress_shown = -1;  // the last share of the run (in progress_share_step) a quiet run reported
  // The process table the clock set-up, the event start and the event end
  // walk; the driver hands it to every model_state it creates.
  std::span<const process_verbs* const> processes;
};
