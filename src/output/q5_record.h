// q5_data: the segment-flux record of the downstream water-quality model
// (card q5_fluxes), created by its set-up and owned by the output record.
#pragma once

#include "base/alloc.h"
#include "base/file_handle.h"

struct q5_data {
  int highest = -1;            // largest segment number of the map; -1 or 0 for none
  array1d<int> seg_map;        // [0..N] segment of every cell
  array1d<int> active_array;   // [0..highest] 1 for each segment present in the map
  array1d<double> flux_sums;   // [0..highest] m3/s summed over the calls since the last report
  int call_count = 0;          // accumulation calls since the last report
  file_handle output;          // open from set-up to the end of the run
  int pair_count = 0;
  array1d<int> link, node, segment;  // the pairs, from position 0
  bool first_write = true;     // the next report is the first
  double first_time = 0.0;     // day value of the first report
};
