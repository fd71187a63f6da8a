// Control steps that read the outlet discharge after the routing of a pass:
// the event's peak, the console progress line and the end tests. The steps
// themselves (track_peak_flow, print_progress, check_end) are declared in
// run/run_steps.h.
#pragma once

#include <string>

struct model_state;

// Share of the event's rain that, still on the surface above the initial
// volume at the last event, keeps that event going.
inline constexpr double surface_hold_fraction = 0.05;

// Water on the overland cells: depth x cell area over cells 1..N (m3).
double surface_water_volume(const model_state& ms);

// True while an end test can still end the run: an end date, the duration
// of an event run, an event in progress, just ended or still to be loaded
// (a RUX event run loads only its own), or the weather data of a long-term
// run. When it turns false, check_end stops the run on an error naming why.
bool run_end_reachable(const model_state& ms);

// The share of the run done (0 to 1) at its current time: from the end of
// set-up to the end the run's cards give (END_TIME, the duration of an event
// run, the end of a long-term run's weather data); -1 when no end is known.
double run_share_done(const model_state& ms);
// What the progress line adds for a run `share` done after `wall_s` seconds
// of time steps: "  (45% done, about 12 s left)"; no estimate before there
// is any; empty when the share is unknown (below 0).
std::string progress_note(double share, double wall_s);
// A quiet run reports its progress every this share of the run.
inline constexpr double progress_share_step = 0.05;
// Wall clock (s) of the steady clock, for the time left.
double steady_seconds();

// Moves the clocks over the dry time to the start of the next event; after
// the last event they stay. `channel_stops` also stops the channel.
void skip_to_next_event(model_state& ms, bool channel_stops);
