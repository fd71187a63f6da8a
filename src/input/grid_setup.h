// Grid set-up: the watershed mask is read and its active cells numbered
// 1..N row by row from the north-west; the elevations are read and the
// outlet cell found. The driver's set-up step (run/grid_steps.h) runs these
// readers in turn, allocates the per-cell arrays and writes "maskmap"; the
// processes read their inputs onto the grid at the set-up phases that follow.
//
// A grid without rows or columns, a mask that cannot be read or whose header
// disagrees with the grid (checked before the grid is reserved), a cell size
// that disagrees with the mask header, a watershed without an active cell, an
// elevation map that cannot be read or holds an elevation beyond any terrain
// and an outlet outside the watershed (without explicit channel routing) all
// stop the run before any process reads its inputs.
#pragma once

#include <span>
#include <string>

#include "input/grid_neighbours.h"
#include "input/setup_notice.h"
#include "base/alloc.h"

struct file_handle;
struct grid_record;
struct project_cards;

// Sizes the grid by the cards ROWS and COLS (grid.rows, grid.cols), checks the
// header of the open mask file against it, and reserves the mask and the
// scratch grid. False, with the run stopped, when the grid has no row or
// column (naming the mask `mask_name`), the header disagrees (the mask file is
// closed) or the grids cannot be had.
// The refusals name the cards' lines in the project file (`cards`).
bool reserve_grid(grid_record& grid, const project_cards& cards, int rows, int cols, file_handle& mask_file,
                  const std::string& mask_name);

// Reads the open mask file (closing it) into grid.mask, checks the cell size
// `gridsize` (card GRIDSIZE) against its header and numbers the cells; sets
// the cell count, the watershed area and this process's share of the grid.
void read_watershed_mask(grid_record& grid, const project_cards& cards, notice_target notices, file_handle& mask_file,
                         const std::string& mask_name, double gridsize);

// The outlet the cards name: its row and column, and whether it may lie
// outside the watershed (explicit channel routing has its own outlets).
struct outlet_cards {
  int row = 0;
  int col = 0;
  const project_cards* cards = nullptr;  // where OUTROW and OUTCOL were given, for the refusal
};

// Reads the open elevation file (closing it) into elevation[1..N], refuses an
// elevation beyond 1,000,000 m (naming its row and column) and finds the
// outlet cell (grid.outlet_cell).
void read_elevation(grid_record& grid, notice_target notices, file_handle& elevation_file,
                    const std::string& elevation_name, std::span<double> elevation, outlet_cards outlet);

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
std::string mask_map_text(const grid_record& grid);
