// The section a pipe's momentum sees and the coefficient of its depth
// difference, against closed forms: a half-full circle, a box, a full pipe;
// the share of the free surface's inertia kept at each Froude number.
#include "sewer/pipe_momentum.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sewer/pipe_hydraulics.h"

namespace {

constexpr double pi = 3.14159265358979;
constexpr double g = 9.81;

TEST(PipeMomentum, InertiaIsKeptWholeInSlowFlowAndDroppedAtCritical) {
  const struct {
    double fr, share;
  } rows[] = {{0.0, 1.0}, {0.5, 1.0}, {0.8, 1.0}, {0.9, 0.5}, {0.95, 0.25}, {1.0, 0.0}, {2.5, 0.0}};
  for (const auto& r : rows) EXPECT_NEAR(inertia_share(r.fr), r.share, 1e-12) << r.fr;
  // The depth difference keeps a hold on the discharge at every Froude
  // number: 1 - share Fr^2 never falls below 0.36.
  for (double fr = 0.0; fr <= 3.0; fr += 0.001) EXPECT_GE(1.0 - inertia_share(fr) * fr * fr, 0.36 - 1e-12) << fr;
}

struct section_case {
  const char* name;
  int type;
  double dia, w, y_from, y_to, q;
  double depth, area, top, wet_per;  // closed forms
};

TEST(PipeMomentum, SectionAtTheMeanDepthButNoDeeperThanTheWaterComesFrom) {
  const double half = pi / 8.0, full = pi / 4.0;
  const section_case cases[] = {
      // Draining towards a shallower node: the mean depth, a half-full circle.
      {"circle draining", pipe_circular, 1.0, 0.0, 0.6, 0.4, 0.3, 0.5, half, 1.0, pi / 2.0},
      // Filling towards a deeper node: the depth the water comes from.
      {"circle filling", pipe_circular, 1.0, 0.0, 0.5, 0.9, 0.3, 0.5, half, 1.0, pi / 2.0},
      // Both nodes above the crown: the full section, no free surface.
      {"circle full", pipe_circular, 1.0, 0.0, 1.6, 1.2, 0.3, 1.4, full, 0.0, pi},
      {"box level, slow", pipe_box, 1.0, 2.0, 0.5, 0.5, 1.0, 0.5, 1.0, 2.0, 3.0},
      {"box level, near critical", pipe_box, 1.0, 2.0, 0.5, 0.5, 2.0, 0.5, 1.0, 2.0, 3.0},
      {"box level, fast", pipe_box, 1.0, 2.0, 0.5, 0.5, 4.0, 0.5, 1.0, 2.0, 3.0},
      // Water running back up the pipe: its source is the pipe's lower node.
      {"box, reverse flow", pipe_box, 1.0, 2.0, 0.25, 0.75, -1.0, 0.25, 0.5, 2.0, 2.5},
  };
  for (const section_case& c : cases) {
    SCOPED_TRACE(c.name);
    const momentum_section m = pipe_momentum_section(c.dia, c.w, c.type, c.y_from, c.y_to, c.q);
    EXPECT_NEAR(m.depth, c.depth, 1e-12);
    EXPECT_NEAR(m.area, c.area, 1e-6);
    EXPECT_NEAR(m.top_width, c.top, 1e-6);
    EXPECT_NEAR(m.wet_per, c.wet_per, 1e-6);
    EXPECT_NEAR(m.hyd_R, c.area / c.wet_per, 1e-6);
    // Fr^2 = Q^2 B / (g A^3); the depth term g A (1 - share Fr^2).
    const double fr2 = c.q * c.q * c.top / (g * c.area * c.area * c.area);
    EXPECT_NEAR(m.froude2, fr2, 1e-6 * (1.0 + fr2));
    EXPECT_NEAR(m.depth_coef, g * c.area * (1.0 - inertia_share(std::sqrt(fr2)) * fr2), 1e-5);
  }
}

// In steady flow a pipe's momentum balances the depth difference against
// friction and slope, (1 - Fr^2) dy = (Sf - S0) dx: the depth coefficient is
// g A (1 - Fr^2) below Fr 0.8, so the depth falls faster towards critical
// than friction alone would have it.
TEST(PipeMomentum, SlowFlowKeepsTheWholeGraduallyVariedProfile) {
  for (double q : {0.02, 0.05, 0.1}) {
    const momentum_section m = pipe_momentum_section(0.45, 0.0, pipe_circular, 0.3, 0.28, q);
    ASSERT_LT(m.froude2, 0.64);
    EXPECT_NEAR(m.depth_coef / (g * m.area), 1.0 - m.froude2, 1e-12) << q;
  }
}

}  // namespace

namespace {

// The derivative of the depth term with the discharge, against central
// differences, in slow flow, within the inertia share's ramp and beyond
// critical, for a circle and a box at one section.
TEST(PipeMomentum, DepthCoefficientFollowsTheDischargeByItsDerivative) {
  const struct {
    const char* name;
    int type;
    double dia, w, y, q;
  } rows[] = {
      {"circle, slow", pipe_circular, 0.45, 0.0, 0.2, 0.02},         // Fr about 0.3
      {"circle, within the ramp", pipe_circular, 0.45, 0.0, 0.08, 0.012},  // Fr about 0.9
      {"circle, fast", pipe_circular, 0.45, 0.0, 0.05, 0.03},        // beyond critical
      {"box, slow", pipe_box, 1.0, 2.0, 0.5, 1.0},
      {"box, within the ramp", pipe_box, 1.0, 2.0, 0.5, 2.0},
      {"box, reverse within the ramp", pipe_box, 1.0, 2.0, 0.5, -2.0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const double h = 1e-6 * std::fabs(r.q);
    const auto coef = [&](double q) { return pipe_momentum_section(r.dia, r.w, r.type, r.y, r.y, q).depth_coef; };
    const momentum_section m = pipe_momentum_section(r.dia, r.w, r.type, r.y, r.y, r.q);
    const double fd = (coef(r.q + h) - coef(r.q - h)) / (2.0 * h);
    EXPECT_NEAR(m.depth_coef_dq, fd, 1e-5 * (1.0 + std::fabs(fd)));
  }
}

// The linearised terms of a pipe's momentum: only those that strengthen
// its hold on the discharge are kept, and none in a full pipe or without
// flow.
TEST(PipeMomentum, ResponseKeepsOnlyTermsThatHoldTheDischarge) {
  const struct {
    const char* name;
    double y_from, y_to, q, s0;
    bool damp, from;  // whether each term is kept
  } rows[] = {
      // Shallow water near critical filling a submerged end on 2 %: the
      // depth term grows with the discharge against the deeper end, and a
      // deeper source drives more water down the slope.
      {"near critical into a deeper end", 0.08, 0.6, 0.012, 0.02, true, true},
      // Slow water into a deeper end: the depth term falls with the
      // discharge; that would loosen the equation, so it is left out.
      {"slow into a deeper end", 0.3, 0.4, 0.02, 0.005, false, true},
      // Slow water draining towards a shallower node, down the pipe or back
      // up it (the source then the pipe's lower node): more discharge, less
      // of the depth term to drive it.
      {"slow, draining", 0.3, 0.2, 0.02, 0.005, true, true},
      {"slow, draining back up a flat pipe", 0.3, 0.2, -0.02, 0.0, true, true},
      {"no flow", 0.2, 0.1, 0.0, 0.01, false, false},
      {"full pipe", 0.8, 0.7, 0.1, 0.01, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const double dy = r.q >= 0.0 ? r.y_from - r.y_to : r.y_to - r.y_from;
    const momentum_section m = pipe_momentum_section(0.45, 0.0, pipe_circular, r.y_from, r.y_to, r.q);
    const momentum_response res =
        pipe_momentum_response(m, 0.45, 0.0, pipe_circular, r.y_from, r.y_to, r.q, dy, r.s0, 25.0, 0.013);
    EXPECT_GE(res.damp, 0.0);
    EXPECT_GE(res.from_coef, 0.0);
    EXPECT_EQ(res.damp > 0.0, r.damp);
    EXPECT_EQ(res.from_coef > 0.0, r.from);
  }
}

}  // namespace
