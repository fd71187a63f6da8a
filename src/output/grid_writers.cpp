/*
 * Prints per-cell values as text rasters, one line per grid row below a short header. Both writers
 * hand their formatting to one shared walk, which asks the mask about each position and draws the
 * next value only for active ones, so the order of the values must match the walk. The stream is
 * borrowed from the caller, and a null one means nothing is written.
 */
#include "output/grid_writers.h"

#include <cstdio>

#include "input/grid_record.h"

bool grid_position_active(const grid_geometry& grid, int r, int c) {
  const array2d<int>* mask = grid.mask;
  if (mask == nullptr || !*mask || r < 0 || c < 0) return false;
  if (static_cast<std::size_t>(r) >= mask->rows() || static_cast<std::size_t>(c) >= mask->cols()) return false;
  return (*mask)[static_cast<std::size_t>(r)][c] != 0;
}

namespace {

// Walks the grid north to south, west to east, calling cell(value) for an
// active entry (the next element of values) and outside() otherwise, and
// row_end() after each row.
template <class Cell, class Outside, class RowEnd>
void walk_grid(const grid_geometry& grid, std::span<const double> values, Cell cell, Outside outside,
               RowEnd row_end) {
  // The mask's number only switches a cell on; it does not pick the element. A 2 by 2 mask of 5,
  // 0, 7, 7 prints values[1], outside, values[2], values[3].
  std::size_t next = 1;
  for (int r = 1; r <= grid.rows; ++r) {
    for (int c = 1; c <= grid.cols; ++c) {
      bool active = grid_position_active(grid, r, c);
      if (active && next < values.size())
        cell(values[next++]);
      else
        outside();
    }
    row_end();
  }
}

}  // namespace

void write_ascii_grid(file_handle& file, const grid_geometry& grid, std::span<const double> values,
                      double cell_size) {
  std::FILE* f = file.stream;
  if (f == nullptr) return;
  // Taking the smaller bound gives the lower-left corner even if the bounds come swapped. The
  // header wants that cell's centre, so west 1000 with cell size 30 gives 1015.
  double west = grid.east < grid.west ? grid.east : grid.west;
  double south = grid.north < grid.south ? grid.north : grid.south;
  std::fprintf(f, "ncols \t%d\n", grid.cols);
  std::fprintf(f, "nrows \t%d\n", grid.rows);
  std::fprintf(f, "xllcenter %9.2lf\n", west + 0.5 * cell_size);
  std::fprintf(f, "yllcenter %9.2lf\n", south + 0.5 * cell_size);
  std::fprintf(f, "cellsize %9.2lf\n", cell_size);
  std::fprintf(f, "NODATA_value -9999.99\n");
  walk_grid(
      grid, values, [f](double v) { std::fprintf(f, "%6.4lf ", v); },
      [f] { std::fprintf(f, "%6.4lf ", -9999.99); }, [f] { std::fprintf(f, "\n"); });
}

void write_grid_map(file_handle& file, const grid_geometry& grid, std::span<const double> values) {
  std::FILE* f = file.stream;
  if (f == nullptr) return;
  std::fprintf(f, "north: %9.2lf\n", grid.north);
  std::fprintf(f, "south: %9.2lf\n", grid.south);
  std::fprintf(f, "east: %9.2lf\n", grid.east);
  std::fprintf(f, "west: %9.2lf\n", grid.west);
  std::fprintf(f, "rows: %5d\n", grid.rows);
  std::fprintf(f, "cols: %5d\n", grid.cols);
  // Here entries outside the mask print as 0.000000, not as the -9999.99 marker.
  walk_grid(
      grid, values, [f](double v) { std::fprintf(f, "%lf ", v); }, [f] { std::fprintf(f, "%lf ", 0.0); },
      [f] { std::fprintf(f, "\n"); });
}

grid_geometry run_grid_geometry(const grid_record& grid) {
  const raster_header& h = grid.map_header;
  // The result points at the record's own mask, so the record must outlive it.
  return grid_geometry{&grid.mask, h.north, h.south, h.east, h.west, grid.rows, grid.cols};
}
