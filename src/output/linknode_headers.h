// The headers of a run's link/node files: each states its output interval
// in whole minutes, the number of blocks it holds and the run's start.
//
// They are written once the run's clock is set, since only then is its
// start known (from START_DATE and START_TIME, the precipitation file or the
// weather file); an interval that whole minutes cannot state stops the
// set-up naming its card. At the end of the run every header's NUM_TS is
// restated with the blocks the file received.
#pragma once

struct output_view;

// The interval of `steps` passes of `dt` seconds in minutes when it is a
// whole number of at least 1, else 0.
int whole_minutes(int steps, double dt);

// The output times a run of plain duration (TOT_TIME, no long-term, RUX or
// END_TIME) will reach: one every `steps` passes counted from pass `first`
// (0 for the hydrograph times, 1 for the map times). 0 when the duration is
// not known ahead.
int expected_output_times(const output_view& v, int steps, int first);

// Set-up, once the clock is set (`start` is the run's first time, a Julian
// date): checks the intervals and writes the header of every channel,
// superlink, contaminant and nutrient link/node file the run opened.
void write_linknode_headers(const output_view& v, double start);

// End of run: NUM_TS of every such header becomes the blocks written.
void restate_linknode_counts(const output_view& v);
