// Structure elements against hand computations: weirs free and submerged,
// the sag weir's parabolic law, culvert sections, critical depths against an
// independent bisection, and the culvert flow forms.
#include <gtest/gtest.h>

#include <cmath>

#include "channel/structure_flows.h"

namespace {

struct_elem_t weir() {
  struct_elem_t e;
  e.type = struct_weir;
  e.invert_up = 10.0;
  e.length = 2.0;
  e.coef_forward = 0.6;
  e.coef_reverse = 0.5;
  return e;
}

TEST(WeirFlow, FreeSubmergedReverseAndDryByHand) {
  struct row {
    const char* what;
    double H1, H2, q;
  };
  const row rows[] = {
      // 2/3 x 0.6 x 2 x sqrt(19.62 x 0.5^3 / 3)
      {"free", 10.5, 10.1, 0.7233256528010049},
      // 0.6 x 2 x 0.45 x sqrt(19.62 x 0.05)
      {"submerged", 10.5, 10.45, 0.5348453982227014},
      // sqrt(1962) x 0.6 x 2 x 0.495 x 0.005: the linear form below 0.01 m
      {"submerged, 5 mm apart", 10.5, 10.495, 0.1315545734666796},
      // reverse coefficient 0.5, negative
      {"free, reverse", 10.1, 10.5, -0.6027713773341707},
      {"both below the crest", 9.0, 9.5, 0.0},
      {"one level on the crest, the other below", 10.0, 9.5, 0.0},
      {"equal levels above the crest", 10.3, 10.3, 0.0},
  };
  for (const row& r : rows) EXPECT_NEAR(weir_flow(weir(), r.H1, r.H2), r.q, 1e-12) << r.what;
}

TEST(WeirFlow, TheTwoSubmergedFormsMeetAtOneCentimetre) {
  const double below = weir_flow(weir(), 10.5, 10.49 + 1e-10);
  const double above = weir_flow(weir(), 10.5, 10.49 - 1e-10);
  EXPECT_NEAR(below, above, 1e-8);
  EXPECT_NEAR(above, 0.6 * 2.0 * 0.49 * std::sqrt(19.62 * 0.01), 1e-8);
}

TEST(SagWeirFlow, ParabolicCrestByHand) {
  // Crest z0 + s1 x + k x^2 with k = (s2 - s1) / 2L = 0.04: the flow over a
  // parabola of head H is C sqrt(2g / k) H^2, free or submerged.
  struct_elem_t e;
  e.type = struct_sag_weir;
  e.invert_up = 100.0;
  e.length = 10.0;
  e.size_a = -0.2;
  e.size_b = 0.6;
  e.coef_forward = 0.6;
  e.coef_reverse = 0.4;
  const double law = std::sqrt(19.62 / 0.04) * 0.25;  // H = 0.5
  EXPECT_NEAR(sag_weir_flow(e, 100.5, 99.0), 0.6 * law, 1e-10);
  EXPECT_NEAR(sag_weir_flow(e, 100.5, 100.4), 0.6 * law, 1e-10);
  EXPECT_NEAR(sag_weir_flow(e, 100.2, 100.5), -0.4 * law, 1e-10);
  EXPECT_EQ(sag_weir_flow(e, 100.0, 99.5), 0.0);
  EXPECT_TRUE(structure_element_problem(e).empty());
  // A crest that does not open upward has no flow form: refused, never NaN.
  e.size_b = -0.3;
  EXPECT_FALSE(structure_element_problem(e).empty());
  EXPECT_EQ(sag_weir_flow(e, 100.5, 99.0), 0.0);
}

TEST(CulvertSection, CircleAndBoxByHand) {
  const double pi = 3.1415926;
  const culvert_section half = culv_section(2.0, 1.0, 0.0, culvert_round);
  EXPECT_NEAR(half.area, pi / 2.0, 1e-6);
  EXPECT_NEAR(half.perimeter, pi, 1e-6);
  EXPECT_NEAR(half.top_width, 2.0, 1e-12);
  const culvert_section full = culv_section(2.0, 2.5, 0.0, culvert_round);
  EXPECT_DOUBLE_EQ(full.area, pi);
  EXPECT_DOUBLE_EQ(full.top_width, 0.0);
  EXPECT_EQ(culv_section(2.0, -0.1, 0.0, culvert_round).area, 0.0);
  const culvert_section box = culv_section(1.0, 0.4, 3.0, culvert_box);
  EXPECT_DOUBLE_EQ(box.area, 1.2);
  EXPECT_DOUBLE_EQ(box.perimeter, 3.8);
  EXPECT_DOUBLE_EQ(culv_section(1.0, 1.5, 3.0, culvert_box).perimeter, 8.0);
  EXPECT_DOUBLE_EQ(culv_area(culvert_box, 1.0, 3.0, -0.2), 0.0);
}

// Critical depth of a circle by bisection on Q^2 T = g A^3, with its own
// segment geometry.
double bisect_critical(double D, double Q) {
  const double r = 0.5 * D;
  double lo = 0.0, hi = D;
  for (int i = 0; i < 200; ++i) {
    const double y = 0.5 * (lo + hi);
    const double a = std::acos((r - y) / r);
    const double A = r * r * (a - std::sin(a) * std::cos(a));
    const double T = 2.0 * std::sqrt(y * (D - y));
    (A * A * A * 9.81 < Q * Q * T ? lo : hi) = y;
  }
  return 0.5 * (lo + hi);
}

TEST(CriticalDepth, BoxClosedFormAndCircleAgainstBisection) {
  EXPECT_NEAR(crit_calc(culvert_box, 1.0, 1.5, 2.0).depth, std::cbrt((2.0 / 1.5) * (2.0 / 1.5) / 9.81), 1e-12);
  struct row {
    double D, Q;
  };
  const row rows[] = {{1.0, 1e-4}, {1.0, 0.1}, {1.0, 0.5}, {1.0, 1.5}, {1.0, 3.0}, {0.3, 0.05}, {2.5, 8.0}};
  for (const row& r : rows) {
    const critical_depth yc = crit_calc(culvert_round, r.D, 0.0, r.Q);
    EXPECT_EQ(yc.code, 0) << "D " << r.D << " Q " << r.Q;
    EXPECT_NEAR(yc.depth, bisect_critical(r.D, r.Q), 1e-6) << "D " << r.D << " Q " << r.Q;
  }
  EXPECT_EQ(crit_calc(culvert_arch, 1.0, 1.0, 1.0).code, 123);
}

struct_elem_t culvert(int shape, double up, double down, double length, double D, double W) {
  struct_elem_t e;
  e.type = shape;
  e.invert_up = up;
  e.invert_down = down;
  e.length = length;
  e.size_a = D;
  e.size_b = W;
  e.coef_forward = 0.8;
  e.coef_reverse = 0.7;
  e.rough_coeff = 0.015;
  return e;
}

TEST(CulvertFlow, FormsByHand) {
  struct row {
    const char* what;
    struct_elem_t e;
    double H1, H2, q;
    int regime;
  };
  struct_elem_t full = culvert(culvert_round, 10.0, 9.4, 30.0, 1.0, 0.0);
  full.coef_forward = 0.9;
  full.rough_coeff = 0.013;
  struct_elem_t slope_only = culvert(culvert_box, 10.0, 0.0, 20.0, 1.0, 2.0);
  slope_only.slope = 0.02;
  struct_elem_t below_datum = culvert(culvert_box, -2.0, -2.4, 20.0, 1.0, 2.0);
  below_datum.slope = 0.5;  // not used: the outlet invert is given
  struct_elem_t long_mild = culvert(culvert_round, 10.0, 9.9, 100.0, 1.0, 0.0);
  long_mild.rough_coeff = 0.013;
  const row rows[] = {
      {"both inverts above the upstream level", culvert(culvert_round, 10.0, 9.5, 20.0, 1.0, 0.0), 9.4, 9.0, 0.0, 0},
      {"both inverts above, reverse", culvert(culvert_round, 10.0, 9.5, 20.0, 1.0, 0.0), 9.0, 9.4, 0.0, 0},
      // Full barrel under a drowned outlet: M = 1 + 19.62 C^2 n^2 L / R^(4/3),
      // Q = C A sqrt(19.62 dH / M) with C 0.9, n 0.013, L 30, R 0.25, dH 0.9.
      {"full flow", full, 11.5, 10.6, 2.415924328441317, 4},
      // Reverse: inverts exchanged, outlet control over the former inlet:
      // 0.7 x pi/4 x sqrt(19.62 x (11.5 - 10 - 1)).
      {"full section, reverse", full, 10.6, 11.5, -1.7219574576815737, -6},
      // DOWNINVERT 0: outlet at 10 - 20 x 0.02 = 9.6; tailwater 0.7 m over a
      // 2 m wide box: 0.8 x 1.4 x sqrt(19.62 x 0.5).
      {"outlet invert from the slope", slope_only, 10.8, 10.3, 3.5079429869939447, 3},
      {"outlet invert below datum", below_datum, -1.2, -1.7, 3.5079429869939447, 3},
      // Long mild barrel with a drowned outlet: full barrel,
      // pi/4 x sqrt(0.3 / (n^2 L / (D/4)^(4/3) + 1/19.62)).
      {"long mild barrel, drowned outlet", long_mild, 11.3, 11.0, 1.0812886237240016, 4},
      // Steep box, inlet below its crown, outlet drowned: full barrel with
      // friction, 0.8 x 2 x sqrt(19.62 x 0.5 / M), R = 1/3.
      {"steep barrel, drowned outlet", culvert(culvert_box, 10.0, 9.0, 20.0, 1.0, 2.0), 10.8, 10.3,
       4.492204932281887, 4},
  };
  for (const row& r : rows) {
    const culvert_flow f = culv_flow(r.e, r.H1, r.H2);
    EXPECT_EQ(f.fault, culvert_fine) << r.what;
    EXPECT_NEAR(f.q, r.q, 1e-9) << r.what;
    EXPECT_EQ(f.regime, r.regime) << r.what;
  }
}

TEST(CulvertFlow, ShortCircularInletControlSolvesItsResidual) {
  struct_elem_t e = culvert(culvert_round, 10.0, 9.0, 20.0, 1.0, 0.0);  // slope 0.05
  for (double head : {0.2, 0.6, 1.2}) {
    const culvert_flow f = culv_flow(e, 10.0 + head, 8.0);
    ASSERT_EQ(f.fault, culvert_fine) << head;
    EXPECT_EQ(f.regime, 1) << head;
    EXPECT_GT(f.q, 0.0) << head;
    // Q = C A(yc) sqrt(19.62 (HW - yc)) at its own critical depth.
    const double yc = crit_calc(culvert_round, 1.0, 0.0, f.q).depth;
    EXPECT_NEAR(f.q, 0.8 * culv_area(culvert_round, 1.0, 0.0, yc) * std::sqrt(19.62 * (head - yc)), 2e-4) << head;
    EXPECT_NEAR(f.critical, yc, 1e-12) << head;
  }
}

TEST(CulvertFlow, ZeroBarrelLengthIsAFault) {
  const culvert_flow f = culv_flow(culvert(culvert_round, 10.0, 9.5, 0.0, 1.0, 0.0), 11.0, 9.0);
  EXPECT_EQ(f.fault, culvert_zero_length);
  EXPECT_EQ(f.q, 0.0);
  EXPECT_NE(culvert_fault_lines(f.fault, 7).find("in culvert number 7 is 0.0"), std::string::npos);
  EXPECT_EQ(culvert_working_coef(culvert(culvert_round, 10.0, 9.5, 0.0, 1.0, 0.0)).evaluation, 1);
}

TEST(CulvertFlow, WorkingCoefficientDoesNotHangOnTheDatum) {
  // The calibration runs against a free outfall, so a barrel 60 m lower gets
  // the same coefficient, and never a negative one below elevation 0.
  for (int shape : {culvert_round, culvert_box}) {
    const culvert_coefficient high = culvert_working_coef(culvert(shape, 10.0, 9.0, 20.0, 1.0, 2.0));
    const culvert_coefficient low = culvert_working_coef(culvert(shape, -50.0, -51.0, 20.0, 1.0, 2.0));
    ASSERT_EQ(high.fault, culvert_fine);
    EXPECT_GT(high.coef, 0.0) << shape;
    EXPECT_LE(high.coef, 0.99) << shape;
    EXPECT_NEAR(low.coef, high.coef, 1e-9) << shape;
  }
}

}  // namespace

namespace {

TEST(CulvertFlow, EveryShapeAndRegimeGivesAFiniteFlowDownTheHead) {
  // Short steep, short mild and long mild barrels over a grid of levels from
  // below the inverts to three diameters above, with the working coefficient
  // the link flows set.
  struct barrel {
    double up, down, length;
  };
  const barrel barrels[] = {{10.0, 9.0, 20.0}, {10.0, 9.95, 20.0}, {10.0, 9.95, 100.0}};
  for (int shape : {culvert_round, culvert_arch, culvert_box}) {
    for (const barrel& b : barrels) {
      struct_elem_t e = culvert(shape, b.up, b.down, b.length, 1.0, 1.5);
      const culvert_coefficient c = culvert_working_coef(e);
      ASSERT_EQ(c.fault, culvert_fine) << shape;
      e.culvert_coef = c.coef;
      for (double H1 = 8.5; H1 <= 13.0; H1 += 0.05) {
        for (double H2 = 8.5; H2 <= 13.0; H2 += 0.25) {
          const culvert_flow f = culv_flow(e, H1, H2);
          ASSERT_EQ(f.fault, culvert_fine) << shape << " " << b.length << " " << H1 << " " << H2;
          ASSERT_TRUE(std::isfinite(f.q)) << shape << " " << b.length << " " << H1 << " " << H2;
          ASSERT_GE(f.q * (H1 - H2), 0.0) << shape << " " << b.length << " " << H1 << " " << H2;
          ASSERT_EQ(f.code, 0) << shape << " " << b.length << " " << H1 << " " << H2;
        }
      }
    }
  }
}

}  // namespace
