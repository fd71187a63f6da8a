// The convergence tests of the iterative solvers: a measure of change or a
// residual that is not a number is a failure, never a convergence.
#pragma once

#include <cmath>

// True only when `measure` is a number whose size is within `tolerance`.
inline bool within_tolerance(double measure, double tolerance) {
  return std::isfinite(measure) && std::fabs(measure) <= tolerance;
}

// The larger of a running measure and a new value; a value that is not a
// number takes over and stays (std::max would drop it when it comes second).
inline double worst_of(double running, double value) {
  return std::isnan(running) || !(value <= running) ? (std::isnan(running) ? running : value) : running;
}
