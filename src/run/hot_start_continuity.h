// Whether a run goes on where the run that wrote its soil hot start ended:
// its start against the state file's `ended_at`, said at set-up (console
// and summary) where they differ, refused where the run would take water
// again; and the start cards an event run with a precipitation file does
// not use.
#pragma once

struct model_state;

// Before the clocks start, with the run's start set. A run that starts
// before the state file's end by more than the clock tolerance takes the
// time between again: refused in an event run (the rain it starts with is
// the storm's the run before took) and in a long-term run by more than one
// time step (the weather hours and the rain again); a long-term run within
// one step (a chunk started at the minute its predecessor printed) and a
// run that starts after the end (the time between simulated by neither)
// are warned. False when refused (the run stops).
bool hot_start_start_agrees(model_state& ms);

// Before the clocks start: the hot starts read that carry the moment their
// run ended (the soil's state file, the channel pair's first lines, the
// constituent state) carry one moment; two moments are refused naming both
// files and both times (the run stops). True when they agree or none
// carries one.
bool hot_starts_of_one_moment(model_state& ms);

// An event run whose start is its precipitation file's first record: where
// START_DATE / START_TIME are given and say another time, says that they are
// not used and when the run starts instead.
void say_unused_start_cards(const model_state& ms);
