// The bounds the soil state file's reader holds its values to, against
// closed forms and the step they must bound.
#include <gtest/gtest.h>

#include <cmath>

#include "subsurface/green_ampt.h"
#include "subsurface/soil_hot_bounds.h"
#include "subsurface/soil_record.h"

namespace {

// A loam: K = 1e-6 m/s, the largest deficit head 0.45 x 0.1 m.
constexpr double K = 1e-6, G = 0.045;

TEST(SoilHotBounds, GreenAmptMostIsThePondedClosedForm) {
  for (const double t : {1.0, 60.0, 3600.0, 86400.0, 30.0 * 86400.0}) {
    const double F = most_green_ampt_infiltration_m(K, G, t);
    // K t = F - G ln(1 + F / G).
    EXPECT_NEAR(F - G * std::log(1.0 + F / G), K * t, 1e-9 + 1e-9 * K * t) << t;
  }
  EXPECT_EQ(most_green_ampt_infiltration_m(K, G, 0.0), 0.0);
  EXPECT_NEAR(most_green_ampt_infiltration_m(K, 0.0, 100.0), K * 100.0, 1e-15);
}

// No supply, however it comes, gives the step's infiltration more than the
// bound: a cell ponded deep from the first step, in steps of 10 s to 1 h.
TEST(SoilHotBounds, GreenAmptMostBoundsTheSteppedInfiltration) {
  for (const double dt : {10.0, 60.0, 3600.0}) {
    double F = 0.0, t = 0.0;
    for (int step = 0; step < 200; ++step) {
      const green_ampt::cell_update u = green_ampt::plain_cell(10.0, K, G, F, dt, 1.0);
      F = u.cum_inf;
      t += dt;
      ASSERT_LE(F, most_green_ampt_infiltration_m(K, G, t) * (1.0 + 1e-6) + 1e-9) << dt << " " << t;
    }
  }
}

TEST(SoilHotBounds, ColumnDepthIsItsNodesAndOneMore) {
  soil_record s;
  alloc_2d_double(2, 3, s.DZ, "DZ");
  for (std::size_t j = 1; j <= 3; ++j) s.DZ[1][j] = 10.0 * static_cast<double>(j);
  EXPECT_DOUBLE_EQ(richards_column_depth_cm(s, 1), 60.0 + 30.0);
  EXPECT_DOUBLE_EQ(richards_column_depth_cm(s, 2), 0.0);
  EXPECT_DOUBLE_EQ(richards_column_depth_cm(s, 5), 0.0);
}

TEST(SoilHotBounds, TransitDepthIsTheGroundToTheAquifersBottomAtLeastAMetre) {
  EXPECT_DOUBLE_EQ(most_transit_depth_m(110.0, 100.0), 10.0);
  EXPECT_DOUBLE_EQ(most_transit_depth_m(100.2, 100.0), 1.0);
  EXPECT_DOUBLE_EQ(most_transit_depth_m(std::nan(""), 100.0), 1.0);
}

}  // namespace
