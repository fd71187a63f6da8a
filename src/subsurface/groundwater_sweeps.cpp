#include "subsurface/groundwater_sweeps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "subsurface/solve_tridiag.h"

namespace {

// One line: the cells along it (row r, or column r when !rows_are_lines),
// numbered 1..m in grid order, solved and relaxed. Returns the largest change.
double sweep_line(std::span<double> head, double relax, int r, int length, bool rows_are_lines,
                  const gw_equations& eq, const gw_line_work& w, const array2d<int>& mask) {
  int m = 0;
  for (int s = 1; s <= length; ++s) {
    const int row = rows_are_lines ? r : s, col = rows_are_lines ? s : r;
    const int c = mask[row][col];
    if (c == 0) continue;
    const auto k = static_cast<std::size_t>(c);
    ++m;
    const auto j = static_cast<std::size_t>(m);
    w.diag[j] = eq.diag[k];
    if (rows_are_lines) {
      w.sub[j] = eq.left[k];
      w.super[j] = eq.right[k];
      const auto up = static_cast<std::size_t>(mask[row - 1][col]), down = static_cast<std::size_t>(mask[row + 1][col]);
      w.rhs[j] = eq.rhs[k] - head[up] * eq.above[k] - head[down] * eq.below[k];
    } else {
      w.sub[j] = eq.above[k];
      w.super[j] = eq.below[k];
      const auto west = static_cast<std::size_t>(mask[row][col - 1]), east = static_cast<std::size_t>(mask[row][col + 1]);
      w.rhs[j] = eq.rhs[k] - head[west] * eq.left[k] - head[east] * eq.right[k];
    }
  }
  if (m < 1) return 0.0;
  // A singular line (no storage and no tie to a fixed head) has no solution:
  // the heads stay and the sweeps report it as not settling.
  if (!solve_tridiag(1, m, w.super.data(), w.diag.data(), w.sub.data(), w.rhs.data()))
    return std::numeric_limits<double>::quiet_NaN();
  double change = 0.0;
  int j = 0;
  for (int s = 1; s <= length; ++s) {
    const int row = rows_are_lines ? r : s, col = rows_are_lines ? s : r;
    const int c = mask[row][col];
    if (c == 0) continue;
    ++j;
    double& h = head[static_cast<std::size_t>(c)];
    const double solution = w.rhs[static_cast<std::size_t>(j)];
    const double previous = h;
    h = previous + relax * (solution - previous);
    const double diff = std::fabs(solution - previous);
    if (!(diff <= change)) change = diff;  // a change that is not a number is kept
  }
  return change;
}

}  // namespace

gw_sweep_result gw_lsor_sweeps(std::span<double> head, double relax, int rows, int cols, const gw_equations& eq,
                               double tolerance, const gw_line_work& work, int lsor_order, int lsor_dir,
                               const array2d<int>& mask, int max_sweeps) {
  gw_sweep_result res;
  const bool rows_are_lines = lsor_dir == 1;
  const int lines = rows_are_lines ? rows : cols, length = rows_are_lines ? cols : rows;
  while (res.sweeps < max_sweeps) {
    double d = 1e-20;
    for (int n = 1; n <= lines; ++n) {
      const int r = lsor_order == 1 ? n : lines + 1 - n;
      const double change = sweep_line(head, relax, r, length, rows_are_lines, eq, work, mask);
      if (!(change <= d)) d = change;
    }
    ++res.sweeps;
    res.last_change = d;
    if (d < tolerance) {
      res.converged = true;
      break;
    }
    if (std::isnan(d)) break;  // a change that is not a number never converges
  }
  return res;
}
