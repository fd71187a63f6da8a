// grid_record: the watershed grid built by the grid set-up: its size, the
// header of the last raster map read, the cell numbering and the neighbour
// tables.
#pragma once

#include <string>

#include "base/alloc.h"

// The header of a raster map: its bounds and its size.
struct raster_header {
  double north = 0.0;
  double south = 0.0;
  double east = 0.0;
  double west = 0.0;
  int rows = 0;
  int cols = 0;
};

struct grid_record {
  int rows = 0;  // grid size, from the cards rows and cols
  int cols = 0;
  // Header of the raster map read last; every map read overwrites it (a
  // reader of another folder is handed this member alone).
  raster_header map_header;
  // Header and file name of the watershed mask, kept once the mask is read:
  // every later map of the grid must lie on the same cells (raster_map.h).
  raster_header mask_header;
  std::string mask_name;
  // Cell numbers over [0..rows+1][0..cols+1]: 1..N at the active positions,
  // row 1 (north) first and west to east, 0 outside the watershed and on the
  // border rows and columns.
  array2d<int> mask;
  array2d<int> data;        // same shape; zeroed scratch grid of the soil maps
  int num_cells = 0;        // N, the active cells
  int outlet_cell = 0;      // cell at (outlet_row, outlet_col); 0 outside the watershed
  double watershed_area = 0.0;  // gridsize^2 x N, m2
  // Neighbour tables [0..N]: the cell on each side, 0 for none.
  array1d<int> rightcon, leftcon, belowcon, abovecon;
};
