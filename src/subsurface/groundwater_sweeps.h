// Line successive over-relaxation of the groundwater equations: each sweep
// solves every row (or every column) of the grid exactly, with the heads of
// the neighbouring lines held at their current values, and relaxes the
// heads toward that solution. Pure functions: no state of their own.
#pragma once

#include <span>

#include "base/alloc.h"

// The five-point equations of the cells 1..N: for cell c,
// above*h(previous row) + left*h(previous column) + diag*h(c)
//   + right*h(next column) + below*h(next row) = rhs.
struct gw_equations {
  std::span<const double> above, left, diag, right, below, rhs;
};

// Work space of one line: at least max(rows, cols) + 1 entries each.
struct gw_line_work {
  std::span<double> super, diag, sub, rhs;
};

// How the sweeps went.
struct gw_sweep_result {
  int sweeps = 0;             // sweeps done
  double last_change = 0.0;   // the largest change of the last sweep, m
  bool converged = false;     // stopped because the change fell below the tolerance
};

inline constexpr int gw_max_sweeps = 10000;

// Sweeps over the grid of cell numbers `mask` ([0..rows+1][0..cols+1], 0
// outside the watershed) until the largest change of a sweep falls below
// `tolerance`, at most `max_sweeps` times. Lines are rows when lsor_dir is
// 1, columns otherwise; lsor_order 1 walks them first to last, any other
// value last to first. The heads (cells 1..N) are updated in place; entry 0
// is read as the head of a missing neighbour, whose coefficient is 0.
gw_sweep_result gw_lsor_sweeps(std::span<double> head, double relax, int rows, int cols, const gw_equations& eq,
                               double tolerance, const gw_line_work& work, int lsor_order, int lsor_dir,
                               const array2d<int>& mask, int max_sweeps = gw_max_sweeps);
