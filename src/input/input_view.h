// input_view: what the shared set-up readers of the mapping table file and
// its index maps work on. The driver builds it (run/input_view_of.h); a
// process's set-up that reads tables binds it from its own view, which
// names the same members.
#pragma once

#include <vector>

#include "input/grid_record.h"
#include "input/input_record.h"
#include "input/setup_notice.h"

struct input_view {
  // Every map read leaves its header here (the grid's map_header).
  raster_header& map_header;
  // The time-series index, read with the first table that needs it.
  std::vector<time_series_index_entry>& time_series_index;
  int& time_series_index_loaded;
  const grid_record& grid;
  const input_record& input;
  notice_target notices;  // the console unless quiet, and the summary file
};
