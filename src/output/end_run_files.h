// The files the end of a run owes: the optimisation line, the flood grid and
// flood stream, the end records of the data sets, the hot starts, the
// adjusted elevation and saturated-source maps, the KEP hydrograph file, the
// channel bed elevation and sediment inflow tables, and
// the closing of the Q5 inflow file and the hot-start inputs.
#pragma once

struct output_view;
struct summary_view;

// Writes them in their order. A file that cannot be opened is named on the
// console and in the summary; the failures that end a run store their error
// (the run exits non-zero) and the remaining files are still written.
void write_end_run_files(const summary_view& v, const output_view& w);

