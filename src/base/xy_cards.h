// The XY boundary records that the project cards fill: the boundary input of
// an inset model and the boundary output of an outer model. Their readers and
// writers are in output/xy_records.h.
#pragma once

#include <string>
#include <vector>

#include "base/file_handle.h"

struct time_series;

// An overland or groundwater boundary point of an inset model: its cell
// (the inset's own numbering) and the series of its values.
struct xy_cell_point {
  int cell = 0;
  const time_series* series = nullptr;
};

// A stream boundary point: its place, the series of its flows and the link
// and node it falls on (has_link once they are known).
struct xy_stream_point {
  int link = 0;
  int node = 0;
  double x = 0.0;
  double y = 0.0;
  const time_series* series = nullptr;
  int has_link = 0;
};

struct xy_input {
  int ov_count = 0;  // overland points
  int gw_count = 0;  // groundwater points
  int st_count = 0;  // stream points
  // The first series of each kind (the series belong to the run's series list).
  const time_series* ov_first = nullptr;
  const time_series* gw_first = nullptr;
  const time_series* st_first = nullptr;
  // Points from index 1; index 0 is unused.
  std::vector<xy_cell_point> ovpts, gwpts;
  std::vector<xy_stream_point> stpts;
  // The files they came from, for the set-up checks' messages.
  std::string ov_file, gw_file;
};

// A point whose value the outer model writes: the 1/d^2-weighted mean of up
// to four cells of the outer grid.
struct xy_output_point {
  double x = 0.0;
  double y = 0.0;
  int id = 0;
  int num_neighbours = 0;
  int cells[4] = {0, 0, 0, 0};
  double weights[4] = {0.0, 0.0, 0.0, 0.0};
  double weight_sum = 0.0;
};

// One side of a boundary cell of the inset mask, from (x0, y0) to (x1, y1).
struct boundary_edge {
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  double ux = 0.0, uy = 0.0;  // unit direction
  double length = 0.0;
};

// Where a channel link crosses the inset mask's boundary.
struct stream_crossing {
  double x = 0.0;
  double y = 0.0;
  int link = 0;
  int node = 0;
};

// The inset model's mask as read: a 0/1 grid over [0..rows + 1][0..cols + 1]
// (the border stays 0), row 1 north.
struct xy_inset_mask {
  double north = 0.0, south = 0.0, east = 0.0, west = 0.0, cell_size = 0.0;
  int rows = 0, cols = 0;
  std::vector<int> grid;
  bool loaded = false;
  std::vector<boundary_edge> edges;
  int at(int row, int col) const {
    if (row < 1 || row > rows || col < 1 || col > cols) return 0;
    return grid[static_cast<std::size_t>(row) * (cols + 2) + col];
  }
};

// This run's grid as the weights see it; the mask is copied at set-up.
struct xy_outer_grid {
  double north = 0.0, west = 0.0, cell_size = 0.0;
  int rows = 0, cols = 0;
  std::vector<int> cells;  // cell number of [row][col] over [0..rows + 1][0..cols + 1]
  int at(int row, int col) const {
    if (row < 1 || row > rows || col < 1 || col > cols) return 0;
    return cells[static_cast<std::size_t>(row) * (cols + 2) + col];
  }
};

// What the cards fill, then the writers' state.
struct xy_output {
  int output_on = 0;     // cards xybdyoutput_pts, xybdyoutput_mask
  int source_kind = -1;  // -1 none, 0 point file, 1 inset mask
  std::string source_file;     // the point file or the inset mask
  std::string ov_output_name;  // card xybdyoutput_ovdep
  std::string gw_output_name;  // card xybdyoutput_gwhead
  std::string st_output_name;  // card xybdyoutput_stflow
  int ov_on = 0, gw_on = 0, st_on = 0;
  xy_outer_grid outer_grid;
  std::vector<xy_output_point> points;  // in reading order
  xy_inset_mask smaller_mask;
  std::vector<stream_crossing> crossings;
  file_handle gw_file, ov_file, st_file;
};
