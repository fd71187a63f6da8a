// The overland flow laws against their closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "surface/overland_kernels.h"

namespace {

using namespace overland;

TEST(OverlandKernels, CubeRootMatchesTheLibraryOverTheWholeRange) {
  double worst = 0.0;
  for (double e = -300.0; e <= 300.0; e += 0.137) {
    const double a = std::pow(10.0, e);
    worst = std::max(worst, std::fabs(cube_root(a) / std::cbrt(a) - 1.0));
  }
  EXPECT_LT(worst, 1e-15);
  EXPECT_EQ(cube_root(0.0), 0.0);
  EXPECT_EQ(cube_root(27.0), 3.0);
  EXPECT_NEAR(cube_root(1e-310), std::cbrt(1e-310), 1e-118);  // subnormal
  EXPECT_EQ(cube_root(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

TEST(OverlandKernels, InverseCubeRootMatchesTheLibraryOverItsRange) {
  double worst = 0.0;
  for (double e = -307.0; e <= 300.0; e += 0.0137) {
    const double a = std::pow(10.0, e);
    if (!cube_root_in_range(a)) continue;
    worst = std::max(worst, std::fabs(inverse_cube_root_iterated(a) * std::cbrt(a) - 1.0));
  }
  EXPECT_LT(worst, 1e-15);
  EXPECT_NEAR(inverse_cube_root_iterated(8.0), 0.5, 4e-16);
  EXPECT_NEAR(inverse_cube_root_iterated(1e-300), 1e100, 1e85);
}

// The cube root's first guess divides the bits of its argument by three in
// 32-bit halves; the carries between the halves are where it could slip.
TEST(OverlandKernels, ThirdOfBitsIsTheIntegerDivision) {
  for (std::uint64_t u : {0ull, 1ull, 2ull, 3ull, 0xFFFFFFFFull, 0x100000000ull, 0x100000001ull, 0x1FFFFFFFFull,
                          0x2FFFFFFFFull, 0x2FFFFFFFEull, 0x200000002ull, 0x7FFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull,
                          0xFFFFFFFF00000000ull, 0x3FF0000000000000ull})
    EXPECT_EQ(third_of(u), u / 3) << u;
  std::uint64_t x = 88172645463325252ull;  // a xorshift sequence over the whole range
  for (int k = 0; k < 100000; ++k) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    ASSERT_EQ(third_of(x), x / 3) << x;
  }
}

TEST(OverlandKernels, FiveThirdsPowerMatchesPow) {
  for (double b : {0.0, 1e-9, 1e-4, 0.0123, 0.5, 1.0, 2.75, 40.0}) {
    const double expect = std::pow(b, 5.0 / 3.0);
    EXPECT_NEAR(pow_five_thirds(b), expect, 1e-14 * std::max(1.0, expect)) << b;
  }
}

TEST(OverlandKernels, FrictionSlopeTakesBedAndDepthGradient) {
  // Bed slope 0.01, water 0.2 m deeper downstream over 10 m: 0.01 - 0.02.
  EXPECT_NEAR(friction_slope(0.01, 0.1, 0.3, 0.1), -0.01, 1e-15);
  EXPECT_NEAR(friction_slope(0.0, 0.3, 0.1, 0.1), 0.02, 1e-15);
  // A flat, still face gets a tiny positive slope, never 0.
  EXPECT_EQ(friction_slope(0.0, 0.2, 0.2, 0.1), 1e-20);
  EXPECT_EQ(friction_slope(-1e-30, 0.2, 0.2, 0.1), 1e-20);
}

TEST(OverlandKernels, ManningUnitDischarge) {
  const double q = std::sqrt(0.01) / 0.05 * std::pow(0.1, 5.0 / 3.0);
  EXPECT_NEAR(manning_unit_q(0.01, 0.1, 0.05), q, 1e-15);
  EXPECT_NEAR(manning_unit_q(-0.01, 0.1, 0.05), -q, 1e-15);
  EXPECT_EQ(manning_unit_q(0.01, 0.0, 0.05), 0.0);
  EXPECT_EQ(manning_unit_q(0.01, -0.2, 0.05), 0.0);
}

TEST(OverlandKernels, PlainFaceFlowsWithTheUpwindDepthAboveRetention) {
  // Downhill (sf > 0): cell i's depth above its retention, cell i's roughness.
  EXPECT_NEAR(plain_face_q(0.01, 0.3, 0.9, 0.1, 0.2, 0.05), manning_unit_q(0.01, 0.2, 0.05), 1e-15);
  // Uphill (sf < 0): the neighbour's depth above the neighbour's retention.
  EXPECT_NEAR(plain_face_q(-0.01, 0.3, 0.9, 0.1, 0.2, 0.05), manning_unit_q(-0.01, 0.7, 0.05), 1e-15);
  // The upwind cell exactly at its retention depth carries nothing.
  EXPECT_EQ(plain_face_q(0.01, 0.1, 0.9, 0.1, 0.2, 0.05), 0.0);
}

struct wetland_case {
  const char* name;
  double sf, h_i, h_j;
  bool j_wetland;
  double expect;
};

class WetlandFace : public ::testing::TestWithParam<wetland_case> {};

// Dw 0.1 m, Kw 0.5/s, Ds 0.3 m, Ks 0.2/s, nw 0.1; neighbour: retention 0.05, n 0.04.
const wetland_law law{0.1, 0.5, 0.3, 0.2, 0.1};

double manning(double sf, double b, double n) {
  const double q = std::sqrt(std::fabs(sf)) / n * std::pow(b, 5.0 / 3.0);
  return sf < 0 ? -q : q;
}

TEST_P(WetlandFace, FollowsItsRegime) {
  const wetland_case& c = GetParam();
  EXPECT_NEAR(wetland_face_q(c.sf, c.h_i, c.h_j, c.j_wetland, 0.05, 0.04, law), c.expect, 1e-14) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Regimes, WetlandFace,
    ::testing::Values(
        // At or below the threshold: linear in the upwind depth.
        wetland_case{"below Dw downhill", 0.02, 0.08, 0.0, true, 0.02 * 0.08 * 0.5},
        wetland_case{"exactly Dw downhill", 0.02, 0.1, 0.0, false, 0.02 * 0.1 * 0.5},
        wetland_case{"below Dw from a wetland", -0.02, 0.0, 0.08, true, -0.02 * 0.08 * 0.5},
        wetland_case{"below retention from a plain cell", -0.02, 0.0, 0.04, false, 0.0},
        // Above Ds: Manning flow plus the linear flow of the threshold depth.
        wetland_case{"above Ds", 0.02, 0.5, 0.0, true, 0.02 * 0.1 * 0.5 + manning(0.02, 0.4, 0.1)},
        // Exactly Ds: the blend reduces to the same sum.
        wetland_case{"exactly Ds", 0.02, 0.4, 0.0, true, 0.02 * 0.1 * 0.5 + manning(0.02, 0.3, 0.1)},
        // Between: linear and Manning terms weighted by b / Ds.
        wetland_case{"blend", 0.02, 0.25, 0.0, true,
                     0.02 * 0.1 * 0.5 + (1.0 - 0.15 / 0.3) * 0.15 * 0.02 * 0.2 + manning(0.02, 0.15, 0.1) * 0.5},
        // A plain neighbour: Manning flow with the neighbour's roughness,
        // either way.
        wetland_case{"out to a plain cell", 0.02, 0.25, 0.0, false, manning(0.02, 0.15, 0.04)},
        wetland_case{"in from a plain cell", -0.02, 0.0, 0.25, false, manning(-0.02, 0.2, 0.04)}),
    [](const auto& info) {
      std::string s = info.param.name;
      for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

TEST(OverlandKernels, FaceStabilityTest) {
  // 0.06 m moved in one sub-step fails; just below passes (s / dx = 1).
  EXPECT_TRUE(face_fails(0.06, 1.0, 1.0));
  EXPECT_FALSE(face_fails(0.0599, 1.0, 1.0));
  EXPECT_TRUE(face_fails(-0.06, 1.0, 1.0));
  // Draining the cell past -1e-4 m fails (s / dx = 0.1).
  EXPECT_TRUE(face_fails(0.05, 0.1, 0.0048));
  EXPECT_FALSE(face_fails(0.05, 0.1, 0.0050));
}

TEST(OverlandKernels, OutletDischargeUsesTheRoundedExponent) {
  const double q = std::pow(0.1, 1.666667) * 0.1 * 30.0 / 0.05;
  EXPECT_DOUBLE_EQ(normal_depth_discharge(0.1, 0.01, 30.0, 0.05), q);
  EXPECT_NE(normal_depth_discharge(0.1, 0.01, 30.0, 0.05), std::pow(0.1, 5.0 / 3.0) * 0.1 * 30.0 / 0.05);
  // Nothing from a dry or negative depth (a fractional power of a negative
  // number is not a number), a flat or negative slope or a bad roughness.
  EXPECT_EQ(normal_depth_discharge(0.0, 0.01, 30.0, 0.05), 0.0);
  EXPECT_EQ(normal_depth_discharge(-0.01, 0.01, 30.0, 0.05), 0.0);
  EXPECT_EQ(normal_depth_discharge(0.1, -0.01, 30.0, 0.05), 0.0);
  EXPECT_EQ(normal_depth_discharge(0.1, 0.01, 30.0, 0.0), 0.0);
}

TEST(OverlandKernels, DrainVolumeNeverExceedsWhatTheCellHolds) {
  const double q = normal_depth_discharge(0.1, 0.01, 30.0, 0.05);
  EXPECT_DOUBLE_EQ(normal_depth_drain_volume(0.1, 0.01, 30.0, 0.05, 30.0, 1), q * 30.0);
  EXPECT_DOUBLE_EQ(normal_depth_drain_volume(0.1, 0.01, 30.0, 0.05, 30.0, 2), 2.0 * q * 30.0);
  // A long interval would take more than the 90 m3 there: capped.
  EXPECT_DOUBLE_EQ(normal_depth_drain_volume(0.1, 0.01, 30.0, 0.05, 3600.0, 2), 0.1 * 900.0);
  EXPECT_EQ(normal_depth_drain_volume(0.1, 0.01, 30.0, 0.05, 60.0, 0), 0.0);
  EXPECT_EQ(normal_depth_drain_volume(-0.1, 0.01, 30.0, 0.05, 60.0, 1), 0.0);
}

TEST(OverlandKernels, LowSpotWeir) {
  // e_c 10.30, e_n 10.20, crest 10.25, width 0.5 dx, dx 30, dt 60: H = 0.05.
  const weir_flow f = low_spot_flow(10.30, 10.20, 0.3, 0.2, 10.25, 0.5, 30.0, 60.0);
  const double d = 1.48 * std::pow(0.05, 1.5) * 60.0 * 0.5 / 30.0;
  EXPECT_NEAR(f.depth, d, 1e-12);
  EXPECT_TRUE(f.from_c);
  EXPECT_NEAR(f.rate, 0.5 * 1.48 * std::pow(0.05, 1.5) * 30.0, 1e-12);

  // The same the other way round.
  const weir_flow back = low_spot_flow(10.20, 10.30, 0.2, 0.3, 10.25, 0.5, 30.0, 60.0);
  EXPECT_NEAR(back.depth, d, 1e-12);
  EXPECT_FALSE(back.from_c);
}

TEST(OverlandKernels, LowSpotWeirIsCapped) {
  // A long interval: the free weir would move far more than the surfaces
  // can give; at most half their difference moves (0.25 m).
  const weir_flow half = low_spot_flow(11.0, 10.5, 1.0, 0.5, 10.2, 1.0, 10.0, 3600.0);
  EXPECT_NEAR(half.depth, 0.25, 1e-12);
  EXPECT_NEAR(half.rate, 0.25 * 100.0 / 3600.0, 1e-12);
  // At most the water above the crest on the higher side (0.1 m) ...
  const weir_flow crest = low_spot_flow(10.3, 9.0, 1.0, 0.5, 10.2, 1.0, 10.0, 3600.0);
  EXPECT_NEAR(crest.depth, 0.1, 1e-12);
  // ... and never more than that side holds.
  const weir_flow held = low_spot_flow(10.3, 9.0, 0.04, 0.5, 10.2, 1.0, 10.0, 3600.0);
  EXPECT_NEAR(held.depth, 0.04, 1e-12);
}

TEST(OverlandKernels, LowSpotWithoutFlow) {
  // Surfaces exactly 0.001 m apart.
  EXPECT_EQ(low_spot_flow(0.001, 0.0, 0.5, 0.5, -1.0, 1.0, 10.0, 60.0).depth, 0.0);
  // Both below the crest.
  EXPECT_EQ(low_spot_flow(10.1, 10.0, 0.5, 0.5, 10.2, 1.0, 10.0, 60.0).depth, 0.0);
  // No time.
  EXPECT_EQ(low_spot_flow(10.3, 10.0, 0.5, 0.5, 10.2, 1.0, 10.0, 0.0).depth, 0.0);
}

}  // namespace
