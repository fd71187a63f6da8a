// The groundwater wells: the rows of the WELL_TABLE table and the wells of
// the run built from them and the well index map.
#pragma once

#include <vector>

#include "input/raster_map.h"
#include "run/alloc.h"

struct model_state;

// One well, or one row of the well table (with the well id in its first field).
struct well_entry {
  int cell_or_id = 0;    // cell number of a well; the well id of a table row
  int series_flag = 0;   // 0 constant rate, otherwise a time series gives the rate
  double rate = 0.0;     // constant rate
  int series_index = 0;  // id of the TIME_SERIES_INDEX table
};

// Makes one well per active cell whose well id (well_ids, [0..rows+1][0..cols+1],
// 0 at inactive cells and cells without a well) is not 0, from the table row of
// that id, and empties well_table. The rows stand in file order; of two rows
// with one id the later one counts.
void build_well_list(model_state& ms, std::vector<well_entry>& well_table, const array2d<int>& well_ids,
                     int_grid_ref mask, int rows, int cols);
