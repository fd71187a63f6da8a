// The start of an event: clocks back in step with the overland clock, the
// event's totals cleared, snapshots of the run totals, the initial volumes.
// The step itself, start_event, is declared in run/run_steps.h.
#pragma once

struct model_state;
struct precip_record;
struct run_clock;

// Initial surface water below this volume (m3) does not count as the first rain.
inline constexpr double first_rain_volume_floor = 1e-6;

// Time at which the current event starts: the first record of the event
// just read, or for uniform rain the first pass of the run. start_event acts
// on the first pass at or after it, once per event.
double event_start_time(const precip_record& rainfall, const run_clock& clock);

// Snow water on the cells (swe x cell area), leaving out cells under a
// channel lake (m3).
double snow_water_volume(const model_state& ms);
