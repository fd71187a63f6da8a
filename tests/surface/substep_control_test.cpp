// The stability control's kernels against hand-computed cases: the sub-step
// a face asks for, the equal split of an interval, and the outflow limiter
// on a 3 x 3 grid of 10 m cells (one cell draining into four, a cell on a
// ridge, a flat face, the outlet).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "surface/substep_control.h"

namespace {

using overland::no_limit;

// ---- Stability criterion ----

TEST(StabilityCriterion, TheFaceCelerityGivesTheSubStep) {
  // dx 10 m. A face of unit discharge q over the flowing depth b moves at
  // 5/3 q / b; a face steeper than 1e-3 adds the rate whose Courant
  // sub-step is `share` times its crossing time.
  struct row {
    const char* name;
    double q, b, cross, slope, share;
    double celerity;  // m/s
    double substep;   // s, 0.7 dx / celerity
  } rows[] = {
      {"dry face", 0.0, 0.0, no_limit, 0.01, 3.0, 0.0, no_limit},
      {"flat face: kinematic only", 0.3, 0.1, 2.0, 5e-4, 3.0, 5.0, 1.4},
      {"steep face without crossing", 0.3, 0.1, no_limit, 0.01, 3.0, 5.0, 1.4},
      {"steep face: the rates add", 0.3, 0.1, 7.0 / 15.0, 0.01, 3.0, 10.0, 0.7},
      {"one-direction share", 0.3, 0.1, 0.7, 0.01, 2.0, 10.0, 0.7},
  };
  for (const row& r : rows) {
    const double c = overland::face_celerity(overland::kinematic_celerity(r.q, r.b), r.cross, r.slope, 10.0, r.share);
    EXPECT_NEAR(c, r.celerity, 1e-12) << r.name;
    if (r.substep == no_limit)
      EXPECT_EQ(overland::stable_substep(c, 10.0), no_limit) << r.name;
    else
      EXPECT_NEAR(overland::stable_substep(c, 10.0), r.substep, 1e-12) << r.name;
  }
}

TEST(StabilityCriterion, AnIntervalSplitsIntoEqualSubStepsNoneLongerThanTheStableOne) {
  struct row {
    double span, stable;
    bool even;
    int count;
  } rows[] = {{30.0, 40.0, false, 1}, {30.0, 30.0, false, 1}, {30.0, 7.0, false, 5},
              {30.0, 7.0, true, 6},   {30.0, 40.0, true, 2},  {30.0, 29.999, false, 2}};
  for (const row& r : rows) {
    int count = 0;
    const double s = overland::equal_substep(r.span, r.stable, r.even, count);
    EXPECT_EQ(count, r.count) << r.span << " / " << r.stable;
    EXPECT_DOUBLE_EQ(s * count, r.span);
    EXPECT_LE(s, r.stable);
  }
}

TEST(StabilityCriterion, TheTestsWithoutDivisionGiveTheRatiosOfTheQuotients) {
  // Around the sub-step s the short cuts hand back the exact quotient; far
  // above it no_limit, for which face_ratio gives the same 1.
  const double s = 0.37;
  const double out = 0.3;
  for (double held : {0.0, 1e-9, 0.5 * s * out, std::nextafter(s * out, 0.0), s * out, std::nextafter(s * out, 1.0),
                      s * out * (1.0 + 1e-12), 2.0 * s * out, 1e6}) {
    for (double cross : {0.1, s, 10.0, no_limit}) {
      const double exact = overland::face_ratio(overland::drain_time(held, out), cross, s);
      EXPECT_EQ(overland::face_ratio(overland::drain_time_within(held, out, s), cross, s), exact) << held;
      const double volume = cross == no_limit ? no_limit : cross * out;
      const double q_exact = overland::face_ratio(held / out, cross == no_limit ? no_limit : volume / out, s);
      EXPECT_EQ(overland::face_ratio(held / out, overland::crossing_time_within(volume, -out, s), s), q_exact) << cross;
    }
  }
  EXPECT_EQ(overland::drain_time_within(1.0, 0.0, s), no_limit);  // nothing goes out
  EXPECT_EQ(overland::drain_time_within(0.0, 1.0, s), 0.0);       // nothing to give
  EXPECT_EQ(overland::crossing_time_within(1.0, 0.0, s), no_limit);
}

// ---- Outflow limiter ----

// A 3 x 3 grid of 10 m cells numbered row by row (5 in the middle), its
// faces in unit discharges (m2/s, width 10).
struct three_by_three {
  std::vector<int> right = std::vector<int>(10, 0), below = right, left = right, above = right;
  std::vector<double> depth = std::vector<double>(10, 0.0), qx = depth, qy = depth, drain = depth;
  std::vector<double> cross_x = std::vector<double>(10, no_limit), cross_y = cross_x;
  three_by_three() {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        const int i = 1 + 3 * r + c;
        right[i] = c < 2 ? i + 1 : 0;
        left[i] = c > 0 ? i - 1 : 0;
        below[i] = r < 2 ? i + 3 : 0;
        above[i] = r > 0 ? i - 3 : 0;
      }
  }
  overland::face_set faces(int outlet = 0, double outlet_q = 0.0) {
    overland::face_set f;
    f.cells = 9;
    f.dx = 10.0;
    f.width = 10.0;
    f.rightcon = right.data();
    f.belowcon = below.data();
    f.leftcon = left.data();
    f.abovecon = above.data();
    f.depth = depth.data();
    f.qx = qx.data();
    f.qy = qy.data();
    f.cross_x = cross_x.data();
    f.cross_y = cross_y.data();
    f.outlet = outlet;
    f.outlet_q = outlet_q;
    return f;
  }
  // What cell i holds after the limited faces ran for s seconds (m3).
  double held_after(int i, double s) const {
    const double in = qx[left[i]] - qx[i] + qy[above[i]] - qy[i];
    return depth[i] * 100.0 + in * 10.0 * s;
  }
};

TEST(OutflowLimiter, OneCellDrainingIntoFourGivesWhatItHolds) {
  // Cell 5 holds 1 m3 and sends 0.1 m3/s over each of its four faces: it
  // drains in 2.5 s, so over a 5 s sub-step every face carries half.
  three_by_three g;
  g.depth[5] = 0.01;
  g.qx[5] = 0.01;   // 5 -> 6
  g.qx[4] = -0.01;  // 5 -> 4
  g.qy[5] = 0.01;   // 5 -> 8
  g.qy[2] = -0.01;  // 5 -> 2
  const overland::face_set f = g.faces();
  overland::cell_drain_times(f, g.drain.data());
  EXPECT_DOUBLE_EQ(g.drain[5], 2.5);
  EXPECT_EQ(g.drain[1], no_limit);  // nothing goes out
  EXPECT_EQ(overland::limit_faces(f, g.drain.data(), 5.0), 1.0);
  EXPECT_DOUBLE_EQ(g.qx[5], 0.005);
  EXPECT_DOUBLE_EQ(g.qx[4], -0.005);
  EXPECT_DOUBLE_EQ(g.qy[5], 0.005);
  EXPECT_DOUBLE_EQ(g.qy[2], -0.005);
  EXPECT_NEAR(g.held_after(5, 5.0), 0.0, 1e-15);
}

TEST(OutflowLimiter, ACellOnARidgeScalesBothSidesTogetherAndNotWhatItGets) {
  // Cell 5 holds 0.3 m3 and sends 0.2 m3/s left and 0.1 m3/s right: it
  // drains in 1 s. Cell 2 above, 1 m deep, sends it 0.1 m3/s: limited by
  // cell 2's own drain time (1000 s), so it passes whole.
  three_by_three g;
  g.depth[5] = 0.003;
  g.depth[2] = 1.0;
  g.qx[4] = -0.02;
  g.qx[5] = 0.01;
  g.qy[2] = 0.01;
  const overland::face_set f = g.faces();
  overland::cell_drain_times(f, g.drain.data());
  EXPECT_DOUBLE_EQ(g.drain[5], 1.0);
  EXPECT_DOUBLE_EQ(g.drain[2], 1000.0);
  overland::limit_faces(f, g.drain.data(), 2.0);
  EXPECT_DOUBLE_EQ(g.qx[4], -0.01);
  EXPECT_DOUBLE_EQ(g.qx[5], 0.005);
  EXPECT_DOUBLE_EQ(g.qy[2], 0.01);
  // It gives what it held and keeps what came in over the sub-step.
  EXPECT_NEAR(g.held_after(5, 2.0), 0.1 * 2.0, 1e-15);
  EXPECT_GE(g.held_after(2, 2.0), 0.0);
}

TEST(OutflowLimiter, AFlatFaceStopsAtItsCrossingTimeAndTheOutletSharesTheCell) {
  // Face 1 -> 2 on the flat: its crossing time 0.5 s caps it over a 2 s
  // sub-step although cell 1 holds plenty. Cell 9 is the outlet: 0.4 m3
  // with 0.1 m3/s over its face to 8 and 0.3 m3/s through the outlet
  // drains in 1 s, so the faces and the outlet all carry half.
  three_by_three g;
  g.depth[1] = 0.09;
  g.depth[2] = 0.05;
  g.qx[1] = 0.02;
  g.cross_x[1] = 0.5;
  g.depth[9] = 0.004;
  g.qx[8] = -0.01;
  const overland::face_set f = g.faces(9, 0.3);
  overland::cell_drain_times(f, g.drain.data());
  EXPECT_DOUBLE_EQ(g.drain[9], 1.0);
  EXPECT_DOUBLE_EQ(overland::limit_faces(f, g.drain.data(), 2.0), 0.5);
  EXPECT_DOUBLE_EQ(g.qx[1], 0.005);
  EXPECT_DOUBLE_EQ(g.qx[8], -0.005);
  EXPECT_NEAR(g.held_after(9, 2.0) - 0.3 * 0.5 * 2.0, 0.0, 1e-15);
}

}  // namespace
