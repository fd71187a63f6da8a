// The optimisation output's line of one event.
#include <gtest/gtest.h>

#include "calibration/calibration_steps.h"

// Checks the text of one event: the first switch alone multiplies both values by 35.32 (2.0 gives
// 70.64), while with the second switch on they stay unscaled with more decimals.
TEST(OptimizationLine, Formats) {
  const double peaks[] = {0.0, 1.0, 0.5};
  const double volumes[] = {0.0, 10.0, 20.0};
  EXPECT_EQ(optimization_line(1, 2.0, 100.0, nullptr, nullptr, 0, true, false), "1    70.64        3532.0\n");
  EXPECT_EQ(optimization_line(2, 2.0, 100.0, peaks, volumes, 2, false, false),
            "2     2.000         100.0    1.000          10.0    0.500          20.0\n");
  EXPECT_EQ(optimization_line(3, 0.25, 1.5, nullptr, nullptr, 0, true, true), "3  0.250000         1.500\n");
}
