// The groundwater wells: the rows of the WELL_TABLE table and the wells of
// the run built from them and the well index map, and the pumping rates the
// wells give the aquifer cells at a time.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "input/raster_map.h"
#include "base/alloc.h"
#include "subsurface/well_entry.h"

struct groundwater_record;
struct input_record;

// False, naming the map, the row and column of the first well and the
// cells allowed, when the well index map (`map_name`) puts a well outside
// the watershed mask; `own_message_code` stored and reported.
bool wells_inside_mask(const array2d<int>& well_ids, int_grid_cref mask, int rows, int cols,
                       const std::string& map_name);

// Makes one well per active cell whose well id (well_ids, [0..rows+1][0..cols+1],
// 0 at inactive cells and cells without a well) is not 0, from the table row of
// that id, and empties well_table. The rows stand in file order; of two rows
// with one id the later one counts. The wells go to gw.well_list, the last
// cell scanned (south, then east) first. An id the table lacks prints its
// message naming the row and column, stores and reports `own_message_code`, and the
// other cells are still made.
void build_well_list(groundwater_record& gw, std::vector<well_entry>& well_table, const array2d<int>& well_ids,
                     int_grid_cref mask, int rows, int cols);

// Sets rate[cell] of every well of gw.well_list to its pumping rate at time
// t (Julian days) divided by the cell area, m/s. Cells without a well keep
// their value. A series index missing from the TIME_SERIES_INDEX table of
// input prints its message, stores and reports `own_message_code` and gives
// that cell 0.
void apply_well_rates(const groundwater_record& gw, const input_record& input, std::span<double> rate, double t,
                      double gridsize);
