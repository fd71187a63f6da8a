// The water an aquifer cell holds for its head against hand sums over the
// bands of a profile, the inverse as a round trip, and the coefficient a
// table sees at each depth.
#include <gtest/gtest.h>

#include "subsurface/aquifer_storage.h"

namespace {

// Ground at 10 m, bottom at 0; soil zone 1 m deep with an upper part of
// 0.3 m; porosities 0.45 and 0.40 in the zone, 0.2 below, 1 above the ground.
storage_profile zoned() {
  storage_profile p;
  p.ground = 10.0;
  p.bottom = 0.0;
  p.upper_depth = 0.3;
  p.zone_depth = 1.0;
  p.above = 1.0;
  p.upper = 0.45;
  p.lower = 0.40;
  p.aquifer = 0.2;
  return p;
}

TEST(AquiferStorage, WaterHeldIsTheCoefficientSummedFromTheBottomUp) {
  const struct {
    double head, water, coefficient;
  } cases[] = {
      {5.0, 1.0, 0.2},                            // below the zone
      {9.0, 1.8, 0.40},                           // at the zone's base (the zone's)
      {9.5, 1.8 + 0.4 * 0.5, 0.40},               // in the lower part
      {9.75, 1.8 + 0.4 * 0.7 + 0.45 * 0.05, 0.45}, // in the upper part
      {10.0, 1.8 + 0.28 + 0.45 * 0.3, 1.0},       // at the ground
      {10.5, 1.8 + 0.28 + 0.135 + 0.5, 1.0},      // above it
      {-1.0, -0.2, 0.2},                          // below the bottom
  };
  const storage_profile p = zoned();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    EXPECT_NEAR(water_held(p, c.head), c.water, 1e-12);
    EXPECT_NEAR(head_holding(p, c.water), c.head, 1e-12);
    EXPECT_DOUBLE_EQ(storage_at(p, c.head), c.coefficient);
  }
}

TEST(AquiferStorage, ABottomInsideTheZoneCountsOnlyTheBandsAboveIt) {
  storage_profile p = zoned();
  p.bottom = 9.5;
  EXPECT_NEAR(water_held(p, 9.8), 0.4 * 0.2 + 0.45 * 0.1, 1e-12);
  EXPECT_NEAR(water_held(p, 9.5), 0.0, 1e-12);
  for (double h = 8.0; h <= 11.0; h += 0.0625) EXPECT_NEAR(head_holding(p, water_held(p, h)), h, 1e-12) << h;
}

TEST(AquiferStorage, OneCoefficientThroughoutIsThePorosityTimesTheThickness) {
  storage_profile p;
  p.ground = 10.0;
  p.bottom = -20.0;
  p.above = p.upper = p.lower = p.aquifer = 0.3;
  for (double h : {-25.0, -20.0, 0.0, 9.99, 10.0, 12.0}) {
    EXPECT_NEAR(water_held(p, h), 0.3 * (h + 20.0), 1e-12) << h;
    EXPECT_NEAR(head_holding(p, 0.3 * (h + 20.0)), h, 1e-12) << h;
  }
}

}  // namespace
