// event_record: event control, shared by the precipitation reader, the event
// start and end, the end tests and the overland step: the event list, the
// state of the current event, its outlet peak and its mass balance. Volumes
// in m3, discharges in m3/s, times in Julian days. The event's other lines
// live with their processes.
#pragma once

#include <array>

inline constexpr int max_events = 1999;

struct event_record {
  std::array<double, max_events> event_start_times{};
  int events_ended = 0;  // events closed by end_event in this run
  // event_state: 0 no event loaded, 1 loaded, 2 no further event, 3 rain of
  // the last event over.
  int event_state = 0;
  int event_number = 0;       // events loaded so far; entry event_number of event_start_times is the next
  int num_events = 0;
  double next_record_time = 0.0;  // clock of the precipitation input
  int record_index = 0;       // next precipitation record to apply
  int record_count = 0;       // records of the current event (uniform rain: rain steps)
  int uniform_rain_steps = 0; // uniform rain applications so far, plus 1
  double uniform_rain_start = 0.0;  // Julian time the uniform storm starts (the start of the first overland interval)
  int rain_falling = 0;
  int event_in_progress = 0;
  // The event an END_TIME end found in progress (its number in the
  // precipitation file), which the end closed; 0: none.
  int event_cut_by_end = 0;
  int event_ended = 0;
  int exchange_due = 0;
  double event_min_q = 0.0;     // outlet discharge that ends an event
  double event_end_time = 0.0;  // end of a run without long_term and rux
  double event_started_at = -1.0;  // start time of the event start_event started last
  int progress_lines = 0;       // progress lines since the console was last flushed
  // Peak outlet discharge of the event, its time and date (year, month, day,
  // hour, minute, whole second).
  double peak_q = 0.0;
  double peak_time = 0.0;
  std::array<int, 6> peak_date{};
  double event_peak_q = 0.0;         // peak_q at the event's end
  double event_discharge_vol = 0.0;  // event_outlet_vol at the event's end
  // The event balance.
  double mass_in_total = 0.0, mass_out_total = 0.0;
  double mass_moved_total = 0.0;  // inputs + outputs of the event, the stores left out
  double mass_con_error = 0.0;       // (in - out) / moved
  int mass_balanced = 0;             // the event had water to balance (else the totals and error are 0)
};

// The event the run was in when it ended (its number in the precipitation
// file), which a long-term run hot-started from its end goes on with: the
// one an END_TIME end closed, or the one still open when the weather data
// ended; 0 when it ended between events or after its last one. (An event
// run's end closes its one event; the next run goes on with it all the same.)
inline int event_open_at_run_end(const event_record& e) {
  return e.event_in_progress ? e.event_number : e.event_cut_by_end;
}
