// input_record: what the input readers keep for the rest of the run: the
// tables the mapping table files offer and the time-series index.
#pragma once

#include <array>
#include <vector>

#include "input/table_records.h"

struct input_record {
  // Tables the mapping table files offer: entries 1..30 of the grid checklist
  // and 1..6 of the stream checklist.
  std::array<int, 31> mapping_table_presence{};
  std::array<int, 7> stream_table_presence{};
  // The TIME_SERIES_INDEX table of the mapping table file, in file order (a
  // look-up takes the later of two rows with one id), read once per run.
  std::vector<time_series_index_entry> time_series_index;
  int time_series_index_loaded = 0;
};
