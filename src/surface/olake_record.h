// olake_record: the overland lakes: the lake of every cell, each lake's
// level and the volumes that entered and left the lakes.
#pragma once

#include <vector>

#include "base/alloc.h"

// One overland lake.
struct olake_data {
  double wse = 0.0;             // water-surface elevation, m
  double min_wse = 0.0;         // minimum water-surface elevation (the initial one), m
  double pending_change = 0.0;  // volume change not yet spread over the lake, m3
  int cell_count = 0;
  int file_line = 0;            // line of its LAKE card in the lake file (for messages)
};

struct olake_record {
  array1d<int> oland_lake_mask, oland_lake_new;  // card overland_lake_map: lake of each cell, 0 none
  // Set by the rain application and the overland step, cleared by olake_step.
  int olake_step_needed = 0;
  // Overland lakes 1..count (entry 0 unused), numbered as in oland_lake_mask.
  std::vector<olake_data> olakes;
  // Volumes (m3) that entered and left the overland lakes during the run.
  double olake_inflow_total = 0.0, olake_outflow_total = 0.0;
  double olake_vol_at_event_ends = 0.0;  // overland-lake volumes summed at every event end, m3
  double olake_init_volume = 0.0, olake_final_volume = 0.0;  // all overland lakes at the run's start and end, m3
};
