// The files the end of a run owes: the optimisation line, the flood grid and
// flood stream, the end records of the data sets, the hot starts, the
// adjusted elevation and saturated-source maps, the KEP hydrograph file, the
// channel bed elevation and sediment inflow tables, and
// the closing of the Q5 inflow file and the hot-start inputs.
#pragma once

#include <cstdio>
#include <string>

struct output_view;
struct summary_view;
struct channel_record;
struct channel_network;
struct channel_state;

// Writes them in their order. A file that cannot be opened is named on the
// console and in the summary; the failures that end a run store their error
// (the run exits non-zero) and the remaining files are still written.
void write_end_run_files(const summary_view& v, const output_view& w);

// The channel hot-start pair: "node link surface" (depth file) and "node
// link discharge" (discharge file) for every node of the listed links.
// Without channel lakes the links without a structure; with lakes those a
// channel volume counts.
void write_chan_hotstart_pair(std::FILE* depth, std::FILE* discharge, const channel_network& net,
                              const channel_state& st);

// True when the channel hot start to write names a file of the one the run
// reads: the pair is then opened at the end of the run, not at set-up.
bool chan_hotstart_overwrites_input(const channel_record& channel);
