// Spreading the rain of the current interval over the grid cells: inverse
// distance squared or nearest gauge from the rain gauges, a radar grid file,
// or one uniform intensity. The kernels below are pure: they read the gauge
// data and the grid and write only per-cell arrays. update_precip (declared
// in precip_steps.h) is the time-loop step built on them.
#pragma once

struct grid_record;
struct radar_grid_record;  // surface/precip_input.h

// The model grid as the rain distribution sees it. Cell k (1..cell_count)
// sits at the row and column where mask holds k; the centre of row r
// (counted from the north) and column c (from the west) is
// (west + (c - 0.5) gridsize, north - (r - 0.5) gridsize).
struct rain_grid_view {
  int rows = 0, cols = 0;
  double north = 0.0, west = 0.0, gridsize = 0.0;
  int cell_count = 0;
  const int* const* mask = nullptr;  // [0..rows+1][0..cols+1]: cell number or 0
};

inline double cell_centre_x(const rain_grid_view& grid, int col) { return grid.west + (col - 0.5) * grid.gridsize; }
inline double cell_centre_y(const rain_grid_view& grid, int row) { return grid.north - (row - 0.5) * grid.gridsize; }

// Gauge positions and the rate (mm/h) of each gauge over one interval;
// entries 1..count, entry 0 unused.
struct gauge_set {
  int count = 0;
  const double* x = nullptr;
  const double* y = nullptr;
  const double* rate = nullptr;
};

// Distances at or beyond this are never taken as a nearest gauge, and a cell
// whose nearest gauge lies farther than nearest_gauge_limit has none.
inline constexpr double nearest_gauge_start = 1000000.0;
inline constexpr double nearest_gauge_limit = 900000.0;

// Inverse-distance-squared rate at point (x, y). One gauge gives its own
// rate; otherwise the first gauge (in gauge order) closer than gridsize gives
// its rate, else sum(rate_j / d_j^2) / sum(1 / d_j^2). Needs count >= 1.
double idw_rate(double x, double y, double gridsize, const gauge_set& gauges);

// Number of the gauge nearest to (x, y), the lowest number winning ties; 0
// when no gauge lies within nearest_gauge_limit.
int nearest_gauge(double x, double y, const gauge_set& gauges);

// rain_rate[k] := idw_rate at the centre of every cell k. Parallel over rows.
// Needs gauges.count >= 1.
void gauge_precip_to_cells(const rain_grid_view& grid, const gauge_set& gauges, double* rain_rate);

// nearest[k] := nearest_gauge of every cell k. Parallel over rows. Returns 0,
// or the lowest cell number that has no gauge near enough (its entry is 0).
int find_neighbor(const rain_grid_view& grid, const gauge_set& gauges, int* nearest);

// rain_rate[k] := rate of gauge nearest[k] for k = 1..cell_count (gauge 1
// when there is one gauge). Parallel over cells. Returns 0, or the lowest
// cell whose table entry names no gauge of the set (its rate is left as it was).
int thiessen_precip_to_cells(const gauge_set& gauges, const int* nearest, int cell_count, double* rain_rate);

// rain_rate[k] := value for k = 1..cell_count.
void set_cell_rates(double* rain_rate, int cell_count, double value);

// ---- Radar grids ----

inline constexpr double radar_inch_to_mm = 25.4;
inline constexpr double radar_rate_cap = 100.0;  // mm/h

// Rate (mm/h) of one radar value given in inch/h: the no-data value (within
// 0.01) and values of 0 or less give 0. The cap is left to the caller.
double radar_rate(double value, double nodata);

// Radar row (from the north) and column (from the west) of point (x, y):
// the whole parts of (y_top - y) / cellsize and (x - x_left) / cellsize, 0
// for a point north or west of the grid (INT_MAX for one too far to count).
// False when the point lies south or east of the grid (row or column past
// the last).
bool radar_cell(double x, double y, const radar_grid_record& radar, int& row, int& col);

// torva_to_precip[k] := row x ncols + col of the radar cell under every cell
// k (sized to cell_count + 1 here). Returns 0, or the first cell (in cell
// order) outside the radar grid with its row and column.
int map_radar_cells(const rain_grid_view& grid, radar_grid_record& radar, int& bad_row, int& bad_col);

// rain_rate[k] := the radar rate of cell k (negative values as 0) for
// k = 1..cell_count. Returns the largest rate applied. A cell whose map
// entry lies outside precip_data stops the copy: bad_cell names it (0 when
// all went well).
double copy_radar_rates(const radar_grid_record& radar, int cell_count, double* rain_rate, int& bad_cell);

// ---- The run's grid ----

// The model grid of the run (mask header bounds, grid size, mask and N).
// A mask that does not cover rows + 2 by cols + 2 gives a grid without rows.
rain_grid_view rain_grid(const grid_record& grid, double gridsize);
