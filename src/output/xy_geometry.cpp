/*
 * Works out how boundary outputs lie on a grid. A point gets up to four neighbour cells with
 * inverse-square weights, from which xy_weighted_value later makes one value out of a per-cell
 * array. For streams, the active rim cells of an inset mask give its outer edges, a channel
 * segment is tested against them, and crossings are gathered with one entry per link. Rows and
 * columns count from 1 at the north-west corner, and neighbour reads rely on a ring of zeros
 * around both grids.
 */
#include "output/xy_geometry.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr double same_place = 1e-5;  // m
// Floor for the weighting distance: a point on a cell centre has distance 0, and its weight then
// stays at 1e8 instead of dividing by zero.
constexpr double least_distance = 1e-4;

double distance_to_centre(const xy_outer_grid& g, double x, double y, int row, int col) {
  const double cx = g.west + (col - 0.5) * g.cell_size;
  const double cy = g.north - (row - 0.5) * g.cell_size;
  const double dx = x - cx, dy = y - cy;
  if (std::fabs(dx) < same_place && std::fabs(dy) < same_place) return 0.0;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// Uses the point's offset within its cell. With 10 m cells, 27 m from the west edge leaves 0.7 of
// a cell and sets bit 1; 12 m from the north edge leaves 0.2 and sets nothing, so the result is 1,
// the north-east quarter.
int point_quadrant(const xy_outer_grid& g, double x, double y) {
  int q = 0;
  if (std::fmod(x - g.west, g.cell_size) / g.cell_size >= 0.5) q |= 1;
  if (std::fmod(g.north - y, g.cell_size) / g.cell_size >= 0.5) q |= 2;
  return q;
}

void find_xy_neighbours(const xy_outer_grid& g, xy_output_point& p, double dist[4], std::string& warning) {
  warning.clear();
  p.num_neighbours = 0;
  const double fr = std::trunc((g.north - p.y) / g.cell_size) + 1.0;
  const double fc = std::trunc((p.x - g.west) / g.cell_size) + 1.0;
  // The range is tested on the doubles, so a far-off point is not cast to an int that cannot hold
  // it.
  const bool inside = fr >= 1.0 && fr <= g.rows && fc >= 1.0 && fc <= g.cols;
  const int row = inside ? static_cast<int>(fr) : 0, col = inside ? static_cast<int>(fc) : 0;
  if (inside && g.at(row, col) > 0) {
    const int q = point_quadrant(g, p.x, p.y);
    // One of the four offsets is (0, 0), the point's own active cell, so at least one neighbour is
    // found. On the grid's rim the others may reach one row or column outside, into the ring of
    // zeros.
    const int dr[4] = {q & 2 ? 0 : -1, q & 2 ? 0 : -1, q & 2 ? 1 : 0, q & 2 ? 1 : 0};
    const int dc[4] = {q & 1 ? 0 : -1, q & 1 ? 1 : 0, q & 1 ? 0 : -1, q & 1 ? 1 : 0};
    for (int k = 0; k < 4; ++k) {
      const int cell = g.at(row + dr[k], col + dc[k]);
      if (cell <= 0) continue;
      p.cells[p.num_neighbours] = cell;
      dist[p.num_neighbours] = distance_to_centre(g, p.x, p.y, row + dr[k], col + dc[k]);
      ++p.num_neighbours;
    }
    return;
  }
  char text[400];
  std::snprintf(text, sizeof text,
                "Warning... an XY output point (x=%8.2lf, y=%8.2lf) is not located in an active cell. \n    The "
                "result will be the value of the single nearest neighbor.\n",
                p.x, p.y);
  warning = text;
  double best = std::numeric_limits<double>::infinity();
  for (int r = 1; r <= g.rows; ++r)
    for (int c = 1; c <= g.cols; ++c) {
      const int cell = g.at(r, c);
      if (cell <= 0) continue;
      const double d = distance_to_centre(g, p.x, p.y, r, c);
      // The strict comparison keeps the first cell in row order when two are equally near.
      if (d < best) {
        best = d;
        p.cells[0] = cell;
        dist[0] = d;
        p.num_neighbours = 1;
      }
    }
  if (p.num_neighbours == 0) {
    warning +=
        "Error: unable to find nearest neighbor for out-of-bound x/y value. Something is really messed up with your "
        "input. Reverting to cell id 1.\n";
    p.cells[0] = 1;
    dist[0] = 1.0;
    p.num_neighbours = 1;
  }
}

void weight_xy_output_points(const xy_outer_grid& g, std::vector<xy_output_point>& points,
                             std::vector<std::string>& warnings) {
  for (xy_output_point& p : points) {
    double dist[4] = {0.0, 0.0, 0.0, 0.0};
    std::string warning;
    find_xy_neighbours(g, p, dist, warning);
    if (!warning.empty()) warnings.push_back(warning);
    p.weight_sum = 0.0;
    for (int k = 0; k < p.num_neighbours; ++k) {
      const double d = std::max(dist[k], least_distance);
      // Distances 5 and 10 give weights 0.04 and 0.01, so after division by the sum 0.05 the cells
      // count for 0.8 and 0.2.
      p.weights[k] = 1.0 / (d * d);
      p.weight_sum += p.weights[k];
    }
    if (p.num_neighbours < 2) p.weights[0] = p.weight_sum = 1.0;
  }
}

double xy_weighted_value(const xy_output_point& p, const double* values) {
  double sum = 0.0;
  for (int k = 0; k < p.num_neighbours; ++k) sum += p.weights[k] * values[p.cells[k]];
  return p.weight_sum > 0.0 ? sum / p.weight_sum : 0.0;
}

bool is_mask_boundary_cell(const xy_inset_mask& m, int row, int col) {
  if (row == 1 || row == m.rows || col == 1 || col == m.cols) return true;
  return m.at(row - 1, col) == 0 || m.at(row + 1, col) == 0 || m.at(row, col - 1) == 0 || m.at(row, col + 1) == 0;
}

boundary_edge init_boundary_edge(double x0, double y0, double x1, double y1) {
  boundary_edge e;
  e.x0 = x0;
  e.y0 = y0;
  e.x1 = x1;
  e.y1 = y1;
  set_edge_direction(e);
  return e;
}

void set_edge_direction(boundary_edge& e) {
  const double dx = e.x1 - e.x0, dy = e.y1 - e.y0;
  // A segment without length gets a zero direction, which avoids dividing by zero below.
  if (std::fabs(dx) < same_place && std::fabs(dy) < same_place) {
    e.length = e.ux = e.uy = 0.0;
    return;
  }
  e.length = std::sqrt(dx * dx + dy * dy);
  e.ux = dx / e.length;
  e.uy = dy / e.length;
}

void cell_boundary_edges(const xy_inset_mask& m, int row, int col, std::vector<boundary_edge>& edges) {
  const double left = m.west + (col - 1) * m.cell_size, right = left + m.cell_size;
  const double top = m.north - (row - 1) * m.cell_size, bottom = top - m.cell_size;
  if (m.at(row - 1, col) == 0) edges.push_back(init_boundary_edge(left, top, right, top));
  if (m.at(row, col + 1) == 0) edges.push_back(init_boundary_edge(right, top, right, bottom));
  if (m.at(row + 1, col) == 0) edges.push_back(init_boundary_edge(right, bottom, left, bottom));
  if (m.at(row, col - 1) == 0) edges.push_back(init_boundary_edge(left, bottom, left, top));
}

void build_boundary_edges(xy_inset_mask& m) {
  m.edges.clear();
  if (!m.loaded) return;
  for (int r = 1; r <= m.rows; ++r)
    for (int c = 1; c <= m.cols; ++c)
      if (m.at(r, c) != 0 && is_mask_boundary_cell(m, r, c)) cell_boundary_edges(m, r, c, m.edges);
}

bool segments_cross(const boundary_edge& a, const boundary_edge& b) {
  const double px = a.x1 - a.x0, py = a.y1 - a.y0;
  const double qx = b.x1 - b.x0, qy = b.y1 - b.y0;
  const double det = px * (-qy) - py * (-qx);
  // Parallel and collinear segments both end here, before the divisions by det.
  if (det == 0.0) return false;
  const double rx = b.x0 - a.x0, ry = b.y0 - a.y0;
  const double t = (rx * (-qy) - ry * (-qx)) / det;
  const double u = (px * ry - py * rx) / det;
  // Leaving out u = 0 gives a crossing exactly at a shared channel point to the segment that ends
  // there, not also to the one that starts there.
  return t >= 0.0 && t <= 1.0 && u > 0.0 && u <= 1.0;
}

void add_stream_crossing(std::vector<stream_crossing>& crossings, double x, double y, int link, int node) {
  for (stream_crossing& c : crossings) {
    if (c.link != link) continue;
    // The entry is replaced in place, so the list keeps the order in which links were first met;
    // an equal node leaves it alone.
    if (c.node < node) c = {x, y, link, node};
    return;
  }
  crossings.push_back({x, y, link, node});
}
