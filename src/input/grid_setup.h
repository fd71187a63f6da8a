// Grid set-up (build_grid, declared in input_steps.h): the watershed mask is
// read and its active cells numbered 1..N row by row from the north-west and
// written back as "maskmap"; the elevations are read and the outlet cell
// found; the per-cell arrays are allocated (cell_arrays.h). The processes
// read their inputs onto the grid at the set-up phases that follow.
//
// A grid without rows or columns, a mask that cannot be read or whose header
// disagrees with the grid (checked before the grid is reserved), a cell size
// that disagrees with the mask header, a watershed without an active cell, an
// elevation map that cannot be read or holds an elevation beyond any terrain,
// an outlet outside the watershed (without explicit channel routing) and an
// array that cannot be allocated all stop the run before any process reads
// its inputs. "maskmap" is written only once both maps have been accepted.
#pragma once

#include <string>

#include "input/grid_neighbours.h"
#include "run/alloc.h"

struct grid_record;
struct model_state;

// Reads the open mask file into ms.mask, checks the cell size against its
// header and numbers the cells.
void read_watershed_mask(model_state& ms);
// Reads the open elevation file into ms.elevation, refuses an elevation beyond
// 1,000,000 m (naming its row and column) and finds the outlet cell.
void read_elevation(model_state& ms);

// Replaces every non-zero entry of mask[0..rows+1][0..cols+1] (negative ones
// too) by its rank in row order, 1, 2, ...; returns the count.
int number_mask_cells(array2d<int>& mask, int rows, int cols);

// The key the cell-size check compares: (size + 0.001) x 10 truncated toward
// zero, so 30.004 and 30.02 both give 300 and 29.99 gives 299.
double cell_size_key(double size);

// The neighbour tables of the grid.
grid_neighbours neighbours_of(const grid_record& grid);
// Grid row and column of cell number `cell`; false (and 0, 0) when no position
// of the mask carries it.
bool cell_position(const grid_record& grid, int cell, int& row, int& col);
// "grid cell 12 (row 3, column 4)": how every message names a cell.
std::string cell_label(const grid_record& grid, int cell);

// The text of "maskmap": the header of the map read last, then one line per
// grid row with "%d " for every column.
std::string mask_map_text(const model_state& ms);
