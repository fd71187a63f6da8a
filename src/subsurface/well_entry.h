// One groundwater well, or one row of the well table.
#pragma once

// A well of the run (cell number in the first field) or a row of the
// WELL_TABLE table (well id in the first field).
struct well_entry {
  int cell_or_id = 0;    // cell number of a well; the well id of a table row
  int series_flag = 0;   // 0 constant rate, otherwise a time series gives the rate
  double rate = 0.0;     // constant rate, m3/s, positive out of the aquifer
  int series_index = 0;  // id of the TIME_SERIES_INDEX table
};
