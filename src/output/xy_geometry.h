// Geometry of the outer model's XY boundary outputs: the weights of a point
// over the cells of this run's grid, the boundary cells and edges of an
// inset mask, and where a channel segment crosses them.
#pragma once

#include <string>
#include <vector>

#include "base/xy_cards.h"

// Quarter of its cell a point lies in: bit 1 the east half, bit 2 the south
// half (a cell centre counts as both).
int point_quadrant(const xy_outer_grid& g, double x, double y);

// Fills the point's neighbour cells (up to four, cell numbers and distances
// in `dist`): the cells around the corner of its quarter when it lies in an
// active cell; otherwise the nearest active cell, with the warning written to
// `warning` (empty when none). A grid without active cells gives cell 1 at
// distance 1 and the error in `warning`.
void find_xy_neighbours(const xy_outer_grid& g, xy_output_point& p, double dist[4], std::string& warning);

// The 1/d^2 weights of every point (d raised to 1e-4 when smaller); with
// fewer than two neighbours the first weight and the sum are 1. The
// warnings go to `warnings`, one per point that needed one.
void weight_xy_output_points(const xy_outer_grid& g, std::vector<xy_output_point>& points,
                             std::vector<std::string>& warnings);

// The weighted value of a per-cell array (cells from index 1).
double xy_weighted_value(const xy_output_point& p, const double* values);

// True for an active inset cell on the first or last row or column of its
// grid, or with an inactive neighbour to the north, south, west or east.
bool is_mask_boundary_cell(const xy_inset_mask& m, int row, int col);

// The outer sides of one inset cell, in the order north, east, south, west.
void cell_boundary_edges(const xy_inset_mask& m, int row, int col, std::vector<boundary_edge>& edges);
// Every outer side of every boundary cell, row by row.
void build_boundary_edges(xy_inset_mask& m);
boundary_edge init_boundary_edge(double x0, double y0, double x1, double y1);
void set_edge_direction(boundary_edge& e);

// True when segment B (Q0 to Q1) meets edge A (P0 to P1) at P0 + t (P1 - P0)
// = Q0 + u (Q1 - Q0) with 0 <= t <= 1 and 0 < u <= 1; parallel ones never do.
bool segments_cross(const boundary_edge& a, const boundary_edge& b);

// Records a crossing of `link`: a link already held keeps one crossing, the
// one of its higher node.
void add_stream_crossing(std::vector<stream_crossing>& crossings, double x, double y, int link, int node);
