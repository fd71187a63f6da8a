/*
 * Solves a three-diagonal system in one sweep down and one back up, testing each pivot before
 * anything is divided by it.
 */
#include "subsurface/solve_tridiag.h"

#include <cmath>

namespace {

bool usable_pivot(double p) { return p != 0.0 && std::isfinite(p); }

}  // namespace

bool solve_tridiag(int first, int last, double* a, double* b, double* c, double* d) {
  // An empty range counts as solved.
  if (last < first) return true;
  if (!usable_pivot(b[first])) return false;
  for (int i = first + 1; i <= last; ++i) {
    const double m = c[i] / b[i - 1];
    b[i] -= m * a[i - 1];
    d[i] -= m * d[i - 1];
    if (!usable_pivot(b[i])) return false;
  }
  d[last] /= b[last];
  for (int i = last - 1; i >= first; --i) d[i] = (d[i] - a[i] * d[i + 1]) / b[i];
  return true;
}
