// run_clock: the model time of the run (calendar, step counters, output
// intervals) and the copies of the timing cards made by the timing check.
// Each process keeps its own process_clock in its record.
#pragma once

#include "base/clock.h"

// Where the passes of a run count from. A run counts from its own start; a
// run that goes on from a hot start, starting where the run that wrote it
// ended, counts on from that run's origin and passes, so that each pass's
// time, and each step's length taken as a difference of times, is the one
// the chain's runs would have reached as one run, bit for bit.
struct pass_origin {
  double time = 0.0;         // Julian days of pass 0
  long long passes = 0;      // passes before this run's first
  double time_step_s = 0.0;  // the model time step the passes are counted in, s
};

struct run_clock {
  double current_time = 0.0;  // Julian days
  double time_step = 0.0;       // model time step, s: the smaller of timestep and st_time_step
  double time_step_days = 0.0;  // the same in days
  double time_tolerance = 0.0;  // clock tolerance in days (0.01 s), set by the clock set-up
  double run_start = 0.0;       // Julian dates of the start and end of the run
  double run_end = 0.0;
  double base_time = 0.0;       // current time at the end of set-up, the run's start
  pass_origin origin;           // current_time = (origin.passes + step_counter) x time_step_days + origin.time
  int step_counter = 0;         // passes since set-up (0 on the first pass)
  int pass_started = 0;         // passes begun; 0 until the first pass
  int event_step_counter = 0;   // passes since the event started (1 on its first pass)
  double elapsed_minutes = 0.0; // step_counter x time_step / 60
  calendar_fields current_date; // calendar date and time of current_time
  int current_whole_second = 0;
  int day_of_year = 0;
  int hyd_steps = 0;            // hydrograph and map write intervals in passes (at least 1)
  int map_steps = 0;
  int start_date_given = 0;     // a long-term run whose start_date card is given
  int first_event = 0;          // events that start before that start date
  // Copies of the outlet, location and duration cards made by the timing check.
  int tot_time = 0;             // minutes
  int outlet_row = 0;
  int outlet_col = 0;
  double outlet_slope = 0.0;
  double latitude = 0.0;
  double longitude = 0.0;
  double gridsize = 0.0;
  double gmt_offset = 0.0;      // hours
  int gmt_given = 0;
  int end_time_set = 0;   // card end_time given
  double end_time = 0.0;  // its Julian date
};
