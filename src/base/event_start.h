// The start of an event: clocks back in step with the overland clock, the
// event's totals cleared, snapshots of the run totals, the initial volumes.
// The step itself, start_event, is declared in run/run_steps.h.
#pragma once

// Initial surface water below this volume (m3) does not count as the first rain.
inline constexpr double first_rain_volume_floor = 1e-6;

// Time at which the current event starts: the first record of the event
// just read, or for uniform rain the first pass of the run. start_event acts
// on the first pass at or after it, once per event.
// (A template on the two records, so that the ground floor needs neither:
// precip_record is the rainfall's, run_clock the run's.)
template <class Rainfall, class Clock>
double event_start_time(const Rainfall& rainfall, const Clock& clock) {
  return rainfall.uniform_rain ? clock.base_time : rainfall.first_record_time;
}
