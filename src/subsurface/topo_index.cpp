/*
 * Computes a wetness index for each cell of the watershed by letting cells hand their collected
 * area downhill. The elevations and cell numbers are first laid out on row and column work grids,
 * where each position starts with its own cell area. The positions are then visited from the
 * highest down, and each visit both yields an index and adds to the areas of the lower neighbours,
 * so the visiting order is part of the calculation. Results go back to cell numbering at the end,
 * and one negative index refuses the whole grid.
 */
#include "subsurface/topo_index.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "input/mapping_table_file.h"
#include "base/error_record.h"
#include "base/file_handle.h"

namespace {

// Entry k of both arrays together names one of the eight neighbours.
constexpr int row_step[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int col_step[8] = {-1, 0, 1, -1, 1, -1, 0, 1};

bool corner(int k) { return row_step[k] != 0 && col_step[k] != 0; }

void error_lines(const std::string& text) { print_error_lines(summary_log, text); }

// Work grids over the positions (row - 1) x cols + (col - 1).
struct topo_grid {
  int rows, cols;
  std::vector<double> elev, area;
  std::vector<int> cell;
  // Rows and columns count from 1 but positions from 0: with 5 columns, row 2, column 3 is
  // position 7, and 7 / 5 + 1 and 7 % 5 + 1 give them back.
  int at(int r, int c) const { return (r - 1) * cols + (c - 1); }
  bool inside(int r, int c) const { return r >= 1 && r <= rows && c >= 1 && c <= cols; }
};

// The index of one position once every higher neighbour has passed its area on.
double position_index(topo_grid& g, int r, int c, double b) {
  const int p = g.at(r, c);
  const double z = g.elev[static_cast<std::size_t>(p)];
  const double root2 = std::sqrt(2.0);
  double weights[8] = {};
  double sum = 0.0, slope_sum = 0.0;
  int active = 0;
  for (int k = 0; k < 8; ++k) {
    const int rr = r + row_step[k], cc = c + col_step[k];
    // The bounds test must come first, since a position outside the grid has no valid entry in
    // cell.
    if (!g.inside(rr, cc) || g.cell[static_cast<std::size_t>(g.at(rr, cc))] <= 0) continue;
    const double zn = g.elev[static_cast<std::size_t>(g.at(rr, cc))];
    ++active;
    slope_sum += (zn - z) / (corner(k) ? root2 * b : b);
    if (zn < z) {
      const double drop = z - zn;
      // The cell size cancels: a drop of 1 m weighs 0.5 toward a side neighbour and 0.25 toward a
      // corner one. Equal heights get no weight, so flat neighbours exchange no area.
      weights[k] = corner(k) ? (root2 * 0.25 * b) * (drop / (root2 * b)) : 0.5 * b * (drop / b);
      sum += weights[k];
    }
  }
  const double area = g.area[static_cast<std::size_t>(p)];
  if (sum > 0.0) {
    // The shares add up to the whole area. With 10 m cells, an area of 100 m2 and one side
    // neighbour 1 m lower, the ratio is 200, the index ln 200 = 5.30, and the neighbour gains 200
    // x 0.5 = 100 m2.
    const double ratio = area / sum;
    for (int k = 0; k < 8; ++k)
      if (weights[k] > 0.0) g.area[static_cast<std::size_t>(g.at(r + row_step[k], c + col_step[k]))] += ratio * weights[k];
    return std::log(ratio);
  }
  // A pit or a flat: the mean slope up to the active neighbours.
  const double s = active > 0 ? slope_sum / active : 0.0;
  // No neighbour is lower here, so the area stays in this cell. With 10 m cells, 100 m2 and a mean
  // slope of 0.01 the index is ln(100 / 0.2) = 6.21. Slopes under 1e-6 are reported but still
  // used.
  if (s > 1e-8) {
    if (s < 1e-6) error_lines(format_text("sslope<1.0e-6 in read_sacramento.c : %.10lf\n", s));
    return std::log(area / (2.0 * b * s));
  }
  // Fixed index for a slope too small to divide by, and for a cell with no active neighbour.
  return 0.333;
}

}  // namespace

bool topodex(const double* elevation, const array2d<int>& mask, double* topo_dex, int rows, int cols,
             double cell_size) {
  const double b = cell_size;
  topo_grid g{rows, cols, {}, {}, {}};
  const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  g.elev.assign(count, 0.0);
  g.area.assign(count, b * b);
  g.cell.assign(count, 0);
  std::vector<int> order;
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) {
      const int cell = mask[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      const int p = g.at(r, c);
      g.cell[static_cast<std::size_t>(p)] = cell;
      g.elev[static_cast<std::size_t>(p)] = elevation[cell > 0 ? cell : 0];
      if (cell > 0) order.push_back(p);
    }
  // A position takes its index when no higher neighbour is left: taking the
  // positions from the highest down meets that for every one of them, in
  // column order among equal heights. An elevation that is not a number
  // sorts last.
  auto key = [&](int p) {
    const double z = g.elev[static_cast<std::size_t>(p)];
    // A NaN compares false with everything, which would break the consistent ordering the sort
    // requires.
    return std::isnan(z) ? -std::numeric_limits<double>::infinity() : z;
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int c) { return key(a) > key(c); });
  std::vector<double> index(count, 0.0);
  // Each call changes the areas that later calls read, so this loop can't be reordered or run in
  // parallel.
  for (int p : order) index[static_cast<std::size_t>(p)] = position_index(g, p / cols + 1, p % cols + 1, b);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      const int cell = mask[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      if (cell > 0) topo_dex[cell] = index[static_cast<std::size_t>(g.at(r, c))];
    }
  // The scan stops at the first negative index in row order; topo_dex is already filled by then.
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      const int cell = mask[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      if (cell <= 0 || !(topo_dex[cell] < 0.0)) continue;
      error_lines(format_text(
          "Warning: topodex routine has computed a negative topodex value\n"
          "  (cell %d, row %d, column %d: %lf)\n"
          "Check your input elevation file for large flat areas with\n"
          "either the exact same elevation or nearly so (~0.0000x)\n"
          "If you do not want to do this, you can remove the TOPO_INDEX card from your\n"
          "TORVA project file, and the TORVA Sacramento Routine will the\n"
          "simply put its output into the channels uniformly.\n"
          "Program terminated.\n",
          cell, r, c, topo_dex[cell]));
      error_record.set(own_message_code);
      report_error(error_record);
      return false;
    }
  return true;
}
