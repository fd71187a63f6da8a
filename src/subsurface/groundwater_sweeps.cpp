/*
 * Solves the linear head equations by successive line over-relaxation. Each sweep visits the
 * grid's rows or columns one by one, gathers the active cells of a line into a tridiagonal system,
 * solves it directly and relaxes the heads in place. Lines visited later thus see the new heads of
 * those before them. Sweeps repeat until the largest change falls below the tolerance or the sweep
 * limit is reached. The work arrays are shared by the lines and refilled for each one.
 */
#include "subsurface/groundwater_sweeps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

bool gw_solve_line(std::span<double> super, std::span<double> diag, std::span<double> sub, std::span<double> rhs,
                   int m) {
  // Forward elimination, then back substitution (super is overwritten).
  for (int i = 1; i <= m; ++i) {
    // For diagonals 4, off-diagonals 1 and right sides 5 with m = 2, the first row becomes super
    // 0.25 and rhs 1.25, the second rhs (5 - 1.25) / 3.75 = 1, and back substitution gives 1.25 -
    // 0.25 = 1.
    const auto k = static_cast<std::size_t>(i);
    double pivot = diag[k];
    if (i > 1) {
      pivot -= sub[k] * super[k - 1];
      rhs[k] -= sub[k] * rhs[k - 1];
    }
    if (pivot == 0.0 || !std::isfinite(pivot)) {
      for (int j = i; j <= m; ++j) rhs[static_cast<std::size_t>(j)] = 0.0;
      return false;
    }
    super[k] = i < m ? super[k] / pivot : 0.0;
    rhs[k] /= pivot;
  }
  for (int i = m - 1; i >= 1; --i) {
    const auto k = static_cast<std::size_t>(i);
    rhs[k] -= super[k] * rhs[k + 1];
  }
  return true;
}

namespace {

// One line: the cells along it (row r, or column r when !rows_are_lines),
// numbered 1..m in grid order, solved and relaxed. Returns the largest change.
double sweep_line(std::span<double> head, double relax, int r, int length, bool rows_are_lines,
                  const gw_equations& eq, const gw_line_work& w, const array2d<int>& mask) {
  int m = 0;
  for (int s = 1; s <= length; ++s) {
    const int row = rows_are_lines ? r : s, col = rows_are_lines ? s : r;
    const int c = mask[row][col];
    // Inactive cells are closed up, so coefficients towards them must be 0, or the cells on either
    // side of a gap would be coupled.
    if (c == 0) continue;
    const auto k = static_cast<std::size_t>(c);
    ++m;
    const auto j = static_cast<std::size_t>(m);
    w.diag[j] = eq.diag[k];
    if (rows_are_lines) {
      w.sub[j] = eq.left[k];
      w.super[j] = eq.right[k];
      // Neighbours across the line go to the right side with their current heads. The mask needs a
      // border around the grid, and head an entry 0 for inactive neighbours.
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
  gw_solve_line(w.super, w.diag, w.sub, w.rhs, m);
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
    // The change is measured before relaxation: from 10 to a solution of 12 with relax 1.5 the
    // head becomes 13, but the change is 2.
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
    // The tiny start value lets a grid without active cells converge in one sweep under any larger
    // tolerance.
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
