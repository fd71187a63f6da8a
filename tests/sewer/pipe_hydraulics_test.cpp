// Pipe sections and control depths against closed forms and hand values.
#include "sewer/pipe_hydraulics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "test_support.h"

using torva_test::stdout_capture;

namespace {

constexpr double pi = 3.14159265358979;

// Manning discharge of a section at depth y, from its geometry.
double manning_q(int type, double dia, double w, double n, double S, double y) {
  pipe_geometry g;
  pipe_section(dia, y, w, type, g);
  return g.area * std::pow(g.area / g.wet_per, 2.0 / 3.0) * std::sqrt(S) / n;
}

TEST(PipeSection, CircleAndBoxAgainstClosedForms) {
  struct row {
    int type;
    double dia, w, y;
    double area, wet_per, top_width;
  } rows[] = {
      // Half full circle: theta = pi/2.
      {pipe_circular, 1.2, 0.0, 0.6, pi * 1.44 / 8, pi * 1.2 / 2, 1.2},
      // A quarter of the diameter: theta = acos(1/2) = pi/3.
      {pipe_circular, 2.0, 0.0, 0.5, pi / 3 - 0.5 * std::sin(pi / 3), 2 * pi / 3, 2 * std::sin(pi / 3)},
      // Full and above: no top width, the full area.
      {pipe_circular, 1.0, 0.0, 1.0, 3.1415926 / 4, 3.1415926, 0.0},
      {pipe_circular, 1.0, 0.0, 7.0, 3.1415926 / 4, 3.1415926, 0.0},
      {pipe_circular, 1.0, 0.0, -0.1, 0.0, 0.0, 0.0},
      // Box: open below the top, closed at and above it.
      {pipe_box, 1.5, 2.0, 1.5, 3.0, 7.0, 0.0},
      {pipe_box, 1.5, 2.0, 1.4999, 2.9998, 4.9998, 2.0},
      {pipe_box, 1.5, 2.0, -0.2, 0.0, 2.0, 2.0},
  };
  for (const row& r : rows) {
    pipe_geometry g;
    pipe_section(r.dia, r.y, r.w, r.type, g);
    EXPECT_NEAR(g.area, r.area, 1e-9) << r.type << " y=" << r.y;
    EXPECT_NEAR(g.wet_per, r.wet_per, 1e-9) << r.type << " y=" << r.y;
    EXPECT_NEAR(g.top_width, r.top_width, 1e-9) << r.type << " y=" << r.y;
    if (r.type == pipe_circular || r.type == pipe_box) {
      EXPECT_NEAR(pipe_flow_area(r.type, r.dia, r.w, std::clamp(r.y, 0.0, r.dia)), r.area, 1e-6);
    }
  }
}

// A circle's section at depth e D from the invert and from the crown. With
// sin(theta/2) = sqrt(e): top width 2 D sqrt(e (1 - e)), wetted perimeter
// theta D, area D^2/8 (2 theta - sin 2 theta), the last by its series where
// theta is small; from the crown, pi - theta and the full area less the
// film's. Widths and perimeters hold to the last digits at every depth; the
// area of a thin film is a difference of two near numbers in the section's
// formula, which keeps 7 digits of it at a film of 1e-9 of the height.
TEST(PipeSection, CircleAtTheInvertHalfFullAndAtTheCrown) {
  const double d = 0.9;
  const auto film_area = [d](double theta) {
    // 2 theta - sin(2 theta) = sum over k >= 1 of (-1)^(k+1) (2 theta)^(2k+1) / (2k+1)!
    const double u = 2.0 * theta;
    double term = u * u * u / 6.0, sum = 0.0;
    for (int k = 1; k < 12; ++k) {
      sum += term;
      term *= -u * u / ((2.0 * k + 2.0) * (2.0 * k + 3.0));
    }
    return d * d / 8.0 * sum;
  };
  // The film's angle and top width for a film of depth e d.
  const auto angle = [](double e) { return 2.0 * std::asin(std::sqrt(e)); };
  const auto top = [d](double e) { return 2.0 * d * std::sqrt(e * (1.0 - e)); };
  for (const double share : {1e-9, 1e-6, 1e-3}) {
    SCOPED_TRACE(share);
    // The depths as passed, and the shares they stand for exactly (near
    // the crown the angle turns fast with the depth's last bit).
    const double y_low = share * d, y_high = d - share * d;
    const double e_low = y_low / d, e_high = (d - y_high) / d;
    pipe_geometry low, high;
    pipe_section(d, y_low, 0.0, pipe_circular, low);
    pipe_section(d, y_high, 0.0, pipe_circular, high);
    EXPECT_NEAR(low.top_width, top(e_low), 1e-14 * top(e_low));
    EXPECT_NEAR(low.wet_per, angle(e_low) * d, 1e-14 * angle(e_low) * d);
    EXPECT_NEAR(low.area, film_area(angle(e_low)), 1e-6 * film_area(angle(e_low)));
    EXPECT_NEAR(pipe_flow_area(pipe_circular, d, 0.0, y_low), low.area, 1e-6 * low.area);
    EXPECT_NEAR(high.top_width, top(e_high), 1e-14 * top(e_high));
    EXPECT_NEAR(high.wet_per, (pi - angle(e_high)) * d, 1e-14);
    EXPECT_NEAR(high.area, pi * d * d / 4.0 - film_area(angle(e_high)), 1e-14);
    EXPECT_NEAR(pipe_flow_area(pipe_circular, d, 0.0, y_high), high.area, 1e-15);
  }
  pipe_geometry half;
  pipe_section(d, 0.5 * d, 0.0, pipe_circular, half);
  EXPECT_NEAR(half.area, pi * d * d / 8.0, 1e-14);
  EXPECT_NEAR(half.wet_per, pi * d / 2.0, 1e-14);
  EXPECT_EQ(half.top_width, d);
  // At the invert nothing; at the crown the full pipe, no top width.
  pipe_geometry dry, full;
  pipe_section(d, 0.0, 0.0, pipe_circular, dry);
  pipe_section(d, d, 0.0, pipe_circular, full);
  EXPECT_EQ(dry.area, 0.0);
  EXPECT_EQ(dry.wet_per, 0.0);
  EXPECT_EQ(dry.top_width, 0.0);
  EXPECT_NEAR(full.area, pi * d * d / 4.0, 1e-7);
  EXPECT_NEAR(full.wet_per, pi * d, 1e-6);
  EXPECT_EQ(full.top_width, 0.0);
}

TEST(PipeSection, ArchFitsAndOtherTypes) {
  pipe_geometry half, full, above;
  pipe_section(1.0, 0.5, 1.0, pipe_arch, half);
  pipe_section(1.0, 1.0, 1.0, pipe_arch, full);
  pipe_section(1.0, 3.0, 1.0, pipe_arch, above);
  EXPECT_NEAR(half.area, 0.45, 0.01);
  EXPECT_NEAR(half.area / half.wet_per, 0.31, 0.01);
  EXPECT_NEAR(half.top_width, 0.93, 0.01);
  EXPECT_NEAR(full.area, 0.79, 0.01);
  EXPECT_NEAR(full.area / full.wet_per, 0.32, 0.01);
  EXPECT_NEAR(full.top_width, 0.16, 0.01);
  EXPECT_DOUBLE_EQ(above.area, full.area);
  // An unknown type leaves the results as they were.
  pipe_geometry kept{1.0, 2.0, 3.0};
  pipe_section(1.0, 0.5, 1.0, 7, kept);
  EXPECT_EQ(kept.area, 1.0);
  EXPECT_EQ(kept.wet_per, 2.0);
  EXPECT_EQ(kept.top_width, 3.0);
  EXPECT_EQ(pipe_flow_area(pipe_arch, 1.0, 1.0, 0.5), 0.0);
}

TEST(CriticalDepth, BoxClosedFormAndCircleCriticalRelation) {
  double yc = -1.0;
  ASSERT_TRUE(superlink_crit_calc(pipe_box, 1.0, 1.0, 1.0, yc));
  EXPECT_NEAR(yc, 0.46714, 1e-5);  // (1 / 9.81)^(1/3)
  ASSERT_TRUE(superlink_crit_calc(pipe_box, 2.0, 2.5, 3.0, yc));
  EXPECT_NEAR(yc, std::cbrt(1.2 * 1.2 / 9.81), 1e-9);
  // Circle: Q^2 / g = A^3 / B at the depth found, over a range of flows.
  for (const double q : {0.01, 0.1, 0.5, 1.0}) {
    ASSERT_TRUE(superlink_crit_calc(pipe_circular, 1.0, 0.0, q, yc)) << q;
    pipe_geometry g;
    pipe_section(1.0, yc, 0.0, pipe_circular, g);
    EXPECT_NEAR(q * q / 9.81, g.area * g.area * g.area / g.top_width, 1e-6 * (1 + q * q)) << q;
  }
  // Critical depth back from the discharge it belongs to, from a film to
  // near the crown, in small and large pipes.
  for (const double dia : {0.3, 1.0, 2.4})
    for (const double share : {0.005, 0.05, 0.3, 0.5, 0.7, 0.9}) {
      pipe_geometry g;
      pipe_section(dia, share * dia, 0.0, pipe_circular, g);
      const double q = std::sqrt(9.81 * g.area * g.area * g.area / g.top_width);
      ASSERT_TRUE(superlink_crit_calc(pipe_circular, dia, 0.0, q, yc)) << dia << " " << share;
      EXPECT_NEAR(yc, share * dia, 1e-7 * dia) << dia << " " << share;
    }
  // No flow comes down to the invert; a flow no part-full section carries
  // critically stops 1 mm below the crown.
  ASSERT_TRUE(superlink_crit_calc(pipe_circular, 1.0, 0.0, 0.0, yc));
  EXPECT_GE(yc, 0.0);
  EXPECT_LT(yc, 0.001);
  ASSERT_TRUE(superlink_crit_calc(pipe_circular, 1.0, 0.0, 50.0, yc));
  EXPECT_NEAR(yc, 0.999, 1e-12);
}

TEST(CriticalDepth, TheSideOfADepthAgreesWithTheSearch) {
  // Over small and large pipes, films to near-full flows and depths from
  // just above the invert to just below the crown, the section at a depth
  // tells what the search finds.
  int told = 0;
  for (const double dia : {0.3, 1.0, 2.4})
    for (const double q : {1e-4, 0.01, 0.1, 0.5, 2.0, 20.0}) {
      double yc = 0.0;
      ASSERT_TRUE(superlink_crit_calc(pipe_circular, dia, 0.0, q, yc));
      for (int i = 1; i < 200; ++i) {
        const double y = 0.0011 * dia / 0.3 + (dia - 0.0022 * dia / 0.3) * i / 200.0;
        if (std::fabs(yc - y) < 1e-9) continue;
        EXPECT_EQ(critical_depth_side(pipe_circular, dia, q, y), yc > y ? 1 : -1) << dia << " " << q << " " << y;
        ++told;
      }
      // The depth found itself, a hair on either side.
      if (yc > 0.002 && yc < dia - 0.002) {
        EXPECT_EQ(critical_depth_side(pipe_circular, dia, q, yc - 1e-6), 1);
        EXPECT_EQ(critical_depth_side(pipe_circular, dia, q, yc + 1e-6), -1);
      }
    }
  EXPECT_GT(told, 3000);
  // What it leaves to the search: other sections, depths within 1 mm of the
  // invert or the crown or outside the pipe, a discharge that is no number.
  EXPECT_EQ(critical_depth_side(pipe_box, 1.0, 0.5, 0.3), 0);
  EXPECT_EQ(critical_depth_side(pipe_arch, 1.0, 0.5, 0.3), 0);
  for (const double y : {-0.1, 0.0, 0.001, 0.999, 1.0, 1.5})
    EXPECT_EQ(critical_depth_side(pipe_circular, 1.0, 0.5, y), 0) << y;
  EXPECT_EQ(critical_depth_side(pipe_circular, 1.0, std::nan(""), 0.5), 0);
  EXPECT_EQ(critical_depth_side(pipe_circular, 1.0, HUGE_VAL, 0.5), 0);
}

TEST(NormalDepth, ManningByHandForCircleAndBox) {
  const double n = 0.013, S = 0.002;
  // Half full circle of 1 m: A = pi/8, R = 1/4, so
  // Q = (1/n) (pi/8) (1/4)^(2/3) sqrt(S).
  const double q_half = (pi / 8) * std::pow(0.25, 2.0 / 3.0) * std::sqrt(S) / n;
  double yn = -1.0;
  ASSERT_TRUE(superlink_norm_calc(pipe_circular, 1.0, 0.0, n, q_half, S, yn));
  EXPECT_NEAR(yn, 0.5, 1e-6);
  // Other depths of the circle and the box come back from their discharges.
  struct row {
    int type;
    double dia, w, y;
  } rows[] = {{pipe_circular, 0.6, 0.0, 0.05}, {pipe_circular, 0.6, 0.0, 0.45}, {pipe_circular, 2.0, 0.0, 1.5},
              // Deep in the pipe: a Newton step from a quarter of the
              // diameter overshoots the crown, yet the depth is part full.
              {pipe_circular, 1.0, 0.0, 0.9},
              {pipe_box, 1.0, 2.0, 0.3},       {pipe_box, 1.0, 2.0, 0.95},      {pipe_box, 0.5, 3.0, 0.01},
              // The box's Manning depth may stand above its top (open section formula).
              {pipe_box, 1.0, 1.0, 1.8}};
  for (const row& r : rows) {
    const double q = r.type == pipe_box ? r.y * r.w * std::pow(r.y * r.w / (2 * r.y + r.w), 2.0 / 3.0) * std::sqrt(S) / n
                                        : manning_q(r.type, r.dia, r.w, n, S, r.y);
    stdout_capture out;
    ASSERT_TRUE(superlink_norm_calc(r.type, r.dia, r.w, n, q, S, yn)) << r.type << " " << r.y;
    EXPECT_EQ(out.finish(), "");
    EXPECT_NEAR(yn, r.y, 1e-6) << r.type << " " << r.y;
  }
}

TEST(NormalDepth, NoFlowFlatPipeAndSurcharge) {
  struct row {
    int type;
    double Q, S, expected;
  } rows[] = {
      {pipe_circular, 0.0, 0.01, 0.0},  {pipe_box, 1e-10, 0.01, 0.0},  // no flow: empty
      {pipe_circular, 0.5, 0.0, 0.8},   {pipe_box, 0.5, 1e-12, 0.8},   // flat with flow: full
      {pipe_circular, 50.0, 0.01, 0.8},                                 // more than the pipe carries: full
  };
  for (const row& r : rows) {
    double yn = -1.0;
    stdout_capture out;
    EXPECT_TRUE(superlink_norm_calc(r.type, 0.8, 1.0, 0.015, r.Q, r.S, yn));
    EXPECT_EQ(out.finish(), "");
    EXPECT_EQ(yn, r.expected) << r.type << " Q=" << r.Q << " S=" << r.S;
  }
}

// A circle's Manning discharge grows past the full pipe's up to about 0.94
// of the height, 1.076 times the full-pipe flow, and falls again at the
// crown: a flow between the two runs part full at the lower of its two
// depths, and only a flow above the largest fills the pipe.
TEST(NormalDepth, APartFullCircleCarriesUpToItsManningMaximum) {
  const double d = 0.45, n = 0.013, S = 0.005;
  const double full = (pi / 4.0) * d * d * std::pow(d / 4.0, 2.0 / 3.0) * std::sqrt(S) / n;
  double y_max = 0.0, q_max = 0.0;
  for (int i = 1; i < 100000; ++i) {
    const double y = d * i / 100000.0, q = manning_q(pipe_circular, d, 0.0, n, S, y);
    if (q > q_max) q_max = q, y_max = y;
  }
  EXPECT_NEAR(y_max / d, 0.938, 0.001);
  EXPECT_NEAR(q_max / full, 1.076, 0.001);
  // The lower root of Manning's discharge, by bisection below the maximum.
  const auto lower_depth = [&](double q) {
    double lo = 0.0, hi = y_max;
    for (int i = 0; i < 200; ++i) {
      const double y = 0.5 * (lo + hi);
      (manning_q(pipe_circular, d, 0.0, n, S, y) < q ? lo : hi) = y;
    }
    return 0.5 * (lo + hi);
  };
  for (double share : {0.9, 1.0, 1.04, 1.07}) {
    double yn = -1.0;
    ASSERT_TRUE(superlink_norm_calc(pipe_circular, d, 0.0, n, share * full, S, yn)) << share;
    EXPECT_NEAR(yn, lower_depth(share * full), 1e-6) << share;
    EXPECT_LT(yn, y_max) << share;
  }
  // 1.04 times the full-pipe flow of a 0.45 m pipe at 0.5 % runs at 0.387 m.
  double yn = -1.0;
  ASSERT_TRUE(superlink_norm_calc(pipe_circular, d, 0.0, n, 1.04 * full, S, yn));
  EXPECT_NEAR(yn, 0.3875, 0.0005);
  ASSERT_TRUE(superlink_norm_calc(pipe_circular, d, 0.0, n, 1.001 * q_max, S, yn));
  EXPECT_EQ(yn, d);
}

TEST(ControlDepths, ArchFailsAndUnknownTypesKeepTheResult) {
  double y = 0.25;
  stdout_capture out;
  EXPECT_FALSE(superlink_crit_calc(pipe_arch, 1.0, 1.0, 0.3, y));
  EXPECT_FALSE(superlink_norm_calc(pipe_arch, 1.0, 1.0, 0.013, 0.3, 0.01, y));
  EXPECT_TRUE(superlink_crit_calc(5, 1.0, 1.0, 0.3, y));
  EXPECT_TRUE(superlink_norm_calc(0, 1.0, 1.0, 0.013, 0.3, 0.01, y));
  EXPECT_EQ(out.finish(),
            "arch culverts not yet supported in subroutine superlink_crit_calc() \nprogram terminated\n"
            "arch culverts not yet supported in subroutine superlink_norm_calc() \nprogram terminated\n");
  EXPECT_EQ(y, 0.25);
}

// A start depth (the depth last found, at another discharge) changes where
// the search begins, not where it ends: from starts near and far, at the
// film and the crown and outside the pipe, both depths are those found
// without one.
TEST(ControlDepths, AStartDepthFindsTheSameDepths) {
  const double n = 0.013, S = 0.01;
  for (const double dia : {0.45, 1.2})
    for (const double q : {1e-4, 0.02, 0.15, 0.4}) {
      double yc0 = -1.0, yn0 = -1.0;
      ASSERT_TRUE(superlink_crit_calc(pipe_circular, dia, 0.0, q, yc0));
      ASSERT_TRUE(superlink_norm_calc(pipe_circular, dia, 0.0, n, q, S, yn0));
      for (const double start : {-1.0, 0.0005, 0.01 * dia, 0.5 * yc0, yc0 * 1.001, 0.5 * dia, 0.95 * dia, dia, 3.0 * dia}) {
        double yc = -1.0, yn = -1.0;
        ASSERT_TRUE(superlink_crit_calc(pipe_circular, dia, 0.0, q, yc, start)) << dia << " " << q << " " << start;
        ASSERT_TRUE(superlink_norm_calc(pipe_circular, dia, 0.0, n, q, S, yn, start)) << dia << " " << q << " " << start;
        EXPECT_NEAR(yc, yc0, 1e-9 * dia) << dia << " " << q << " " << start;
        EXPECT_NEAR(yn, yn0, 1e-9 * dia) << dia << " " << q << " " << start;
      }
    }
  // A box's normal depth, from a start inside the bracket and beyond it.
  double yb0 = -1.0;
  ASSERT_TRUE(superlink_norm_calc(pipe_box, 0.8, 1.0, n, 0.5, S, yb0));
  for (const double start : {0.01, 0.3, 0.79, 5.0}) {
    double yb = -1.0;
    ASSERT_TRUE(superlink_norm_calc(pipe_box, 0.8, 1.0, n, 0.5, S, yb, start)) << start;
    EXPECT_NEAR(yb, yb0, 1e-9) << start;
  }
}

}  // namespace
