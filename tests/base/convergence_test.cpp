// The solvers' convergence tests: a measure that is not a number is a
// failure, never a convergence, and it survives the running maximum.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/balance_error.h"
#include "base/convergence.h"

namespace {

const double nan = std::nan("");
const double inf = std::numeric_limits<double>::infinity();

TEST(Convergence, OnlyNumbersWithinTheToleranceConverge) {
  struct row {
    double measure, tolerance;
    bool converged;
  } rows[] = {{0.0, 1e-6, true},   {1e-6, 1e-6, true}, {-1e-6, 1e-6, true}, {2e-6, 1e-6, false},
              {-2e-6, 1e-6, false}, {nan, 1e-6, false}, {inf, 1e-6, false}, {-inf, 1.0, false}};
  for (const row& r : rows) EXPECT_EQ(within_tolerance(r.measure, r.tolerance), r.converged) << r.measure;
}

TEST(Convergence, ANotANumberTakesOverTheRunningMaximumAndStays) {
  EXPECT_EQ(worst_of(0.0, 2.0), 2.0);
  EXPECT_EQ(worst_of(3.0, 2.0), 3.0);
  EXPECT_TRUE(std::isnan(worst_of(3.0, nan)));  // std::max(3.0, nan) would keep 3
  EXPECT_TRUE(std::isnan(worst_of(nan, 5.0)));
  double running = 0.0;
  for (double v : {0.1, nan, 0.2, 0.05}) running = worst_of(running, v);
  EXPECT_TRUE(std::isnan(running));
}

// Unaccounted water over the water moved; positive when water was lost.
TEST(BalanceError, TakenAgainstTheWaterMoved) {
  EXPECT_DOUBLE_EQ(balance_percent(10.0, 1090.0), 1000.0 / 1090.0);
  EXPECT_DOUBLE_EQ(balance_percent(-0.2, 1.2), -100.0 / 6.0);
  EXPECT_EQ(balance_percent(5.0, 0.0), 0.0);  // nothing moved
}

}  // namespace
