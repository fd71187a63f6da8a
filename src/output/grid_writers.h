// The two whole-grid text writers: the ASCII grid of the separate-grid map
// output and the program's own raster map form (hot starts, exchange maps).
// Both write into a file the caller opened for writing and closes; neither
// opens, closes or checks the file.
#pragma once

#include <span>

#include "output/output_parts.h"
#include "base/alloc.h"
#include "base/file_handle.h"

// True for a non-zero mask entry at row r, column c; positions past the
// mask's extent are outside.
bool grid_position_active(const grid_geometry& grid, int r, int c);

// Values are taken one per non-zero mask entry in row-major order, starting
// at element 1 (element 0 is never read). A values span shorter than the
// active cells is a caller fault: the missing cells are written as no data.
void write_ascii_grid(file_handle& file, const grid_geometry& grid, std::span<const double> values,
                      double cell_size);
void write_grid_map(file_handle& file, const grid_geometry& grid, std::span<const double> values);

// The geometry of the run's grid (mask, bounds of the last map read, size).
struct grid_record;
grid_geometry run_grid_geometry(const grid_record& grid);
