// input_view: what the shared set-up readers of the mapping table file and
// its index maps work on. The driver builds it (run/input_view_of.h); a
// process's set-up that reads tables binds it from its own view.
#pragma once

#include "input/grid_record.h"
#include "input/input_record.h"
#include "input/setup_notice.h"

struct input_view {
  // Every map read leaves its header in north .. header_cols.
  grid_record& grid;
  // The time-series index, read with the first table that needs it.
  input_record& input;
  notice_target notices;  // the console unless quiet, and the summary file
};
