// The Green-Ampt kernels against closed forms and hand-computed cases.
#include <gtest/gtest.h>

#include <cmath>

#include "subsurface/green_ampt.h"
#include "subsurface/green_ampt_redist.h"

namespace {

using namespace green_ampt;

// A loam: K = 1e-6 m/s (0.36 cm/h), capillary head 0.1 m, deficit 0.3.
constexpr double K = 1e-6, Hc = 0.1, deficit = 0.3, G = deficit * Hc;

// Time (s) the ponded Green-Ampt soil takes from F = 0 to F: the closed form
// K t = F - G ln(1 + F / G).
double ponded_time(double F) { return (F - G * std::log(1.0 + F / G)) / K; }

// F after time t of the ponded solution, by bisection on the closed form.
double ponded_depth(double t) {
  double lo = 0.0, hi = 1.0;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (ponded_time(mid) < t ? lo : hi) = mid;
  }
  return lo;
}

TEST(GreenAmptNewton, SolvesTheImplicitEquationOfTheClosedForm) {
  struct row {
    double F0, F;
  } rows[] = {{0.0, 0.002}, {0.0, 0.05}, {0.01, 0.0105}, {0.2, 0.35}};
  for (const row& r : rows) {
    const double K_dt = K * (ponded_time(r.F) - ponded_time(r.F0));
    for (stop_test test : {stop_test::before_update, stop_test::after_update}) {
      const newton_result n = solve_cumulative(r.F0, G, K_dt, 0.001, 1e-12, test);
      EXPECT_TRUE(n.converged);
      EXPECT_NEAR(n.F, r.F, 1e-10) << r.F0 << " to " << r.F;
    }
  }
  // No deficit: the conductivity alone, exactly.
  EXPECT_DOUBLE_EQ(solve_cumulative(0.01, 0.0, 0.004, 0.001, 1e-6, stop_test::before_update).F, 0.014);
}

TEST(GreenAmptNewton, StopsAtTheIterationLimitWithItsLastIterate) {
  const double K_dt = K * ponded_time(0.05);
  const newton_result n = solve_cumulative(0.0, G, K_dt, 0.001, 1e-12, stop_test::after_update, 2);
  EXPECT_FALSE(n.converged);
  EXPECT_EQ(n.iterations, 2);
  EXPECT_GT(n.F, 0.001);
  EXPECT_NE(n.F, 0.05);
  // A residual that is not a number ends the iteration at once, as a
  // failure, and keeps the start's cumulative infiltration.
  for (stop_test test : {stop_test::before_update, stop_test::after_update}) {
    const newton_result nan = solve_cumulative(0.01, G, std::nan(""), 0.001, 1e-6, test);
    EXPECT_FALSE(nan.converged);
    EXPECT_EQ(nan.iterations, 0);
    EXPECT_EQ(nan.F, 0.01);
  }
}

// The front fills the deficit down to the table; the rest passes into the
// aquifer, and the layer's content carries what is held.
TEST(GreenAmptOverTable, PassedWaterAndHeldContentByHand) {
  struct row {
    double F, deficit, to_table, passed;
  } rows[] = {
      {0.05, 0.25, 1.0, 0.0},     // the front 0.2 m down, the table 1 m
      {0.30, 0.25, 1.0, 0.05},    // the front would stand 1.2 m down
      {0.30, 0.25, 0.0, 0.30},    // the table at the ground: all passes
      {0.30, 0.25, -0.5, 0.30},   // above the ground
      {0.30, 0.0, 1.0, 0.30},     // a saturated soil holds nothing more
      {0.0, 0.25, 1.0, 0.0},
  };
  for (const row& r : rows)
    EXPECT_NEAR(passed_front(r.F, r.deficit, r.to_table), r.passed, 1e-15) << r.F << " " << r.to_table;
  EXPECT_NEAR(wetted_content(0.15, 0.4, 0.04, 0.4), 0.25, 1e-15);  // 4 cm over 40 cm
  EXPECT_NEAR(wetted_content(0.15, 0.4, 0.20, 0.4), 0.4, 1e-15);   // at most the porosity
  EXPECT_EQ(wetted_content(0.15, 0.4, 0.04, 0.0), 0.15);          // no layer
}

TEST(GreenAmptPonding, MeinLarsonTimeByHand) {
  // r = 10 K: Fp = K G / (r - K) = 3.333 mm, tp = Fp / r = 333.3 s.
  EXPECT_NEAR(ponding_time(G, K, 1e-5), 1000.0 / 3.0, 1e-9);
  EXPECT_TRUE(std::isinf(ponding_time(G, K, K)));
}

// Constant rain of 10 K on one cell in 10 s steps: all rain enters until the
// Mein-Larson ponding time; afterwards the rate follows the ponded solution
// whose time origin is shifted so that it holds Fp at tp.
TEST(GreenAmptPlain, ConstantRainAboveConductivityPondsAtTheHandTime) {
  const double r = 1e-5, dt = 10.0;
  const double tp = ponding_time(G, K, r);
  const double Fp = r * tp;
  const double shift = tp - ponded_time(Fp);  // ponded solution at t: ponded_depth(t - shift)
  double depth = 0.0, F = 0.0;
  int ponded_step = 0;
  for (int step = 1; step <= 360; ++step) {
    depth += r * dt;
    const cell_update u = plain_cell(depth, K, G, F, dt, 1.0);
    EXPECT_TRUE(u.converged);
    depth = u.depth;
    F = u.cum_inf;
    const double t = step * dt;
    if (depth > 0.0 && ponded_step == 0) ponded_step = step;
    if (ponded_step == 0) {
      EXPECT_NEAR(F, r * t, 1e-15) << "all rain enters before ponding, step " << step;
      EXPECT_NEAR(u.rate_cm_h, r * 360000.0, 1e-9);
    } else if (step >= ponded_step + 2) {
      const double exact = ponded_depth(t - shift);
      EXPECT_NEAR(F / exact, 1.0, 5e-3) << "step " << step;
      EXPECT_NEAR(u.rate_cm_h / (K * (1.0 + G / exact) * 360000.0), 1.0, 5e-3) << "step " << step;
    }
  }
  // Ponding begins in the step that holds tp = 333.3 s.
  EXPECT_EQ(ponded_step, static_cast<int>(std::ceil(tp / dt)));
  // After one hour the hand value of the ponded solution is 16.74 mm.
  EXPECT_NEAR(ponded_depth(3600.0 - shift), 0.016744, 1e-6);
  EXPECT_NEAR(F, 0.016744, 0.005 * 0.016744);
}

TEST(GreenAmptPlain, EdgeCases) {
  // Less water than the capacity empties the cell; the rate is depth / dt.
  const cell_update small = plain_cell(1e-6, K, G, 0.0, 10.0, 1.0);
  EXPECT_EQ(small.depth, 0.0);
  EXPECT_DOUBLE_EQ(small.cum_inf, 1e-6);
  EXPECT_DOUBLE_EQ(small.rate_cm_h, 1e-7 * 360000.0);
  // Below 1e-16 nothing enters and the depth becomes exactly 0.
  const cell_update dry = plain_cell(5e-17, K, G, 0.002, 10.0, 1.0);
  EXPECT_EQ(dry.depth, 0.0);
  EXPECT_EQ(dry.cum_inf, 0.002);
  EXPECT_EQ(dry.rate_cm_h, 0.0);
  // Saturated soil under heavy rain: the conductivity scaled by the area factor.
  const cell_update wet = plain_cell(0.01, 1e-5, 0.0, 0.0, 10.0, 0.75);
  EXPECT_DOUBLE_EQ(wet.rate_cm_h, 0.75 * 3.6);
  EXPECT_DOUBLE_EQ(wet.depth, 0.01 - 0.75e-4);
}

// Three identical layers are one soil: the three-layer method in cm and
// hours gives the plain method's infiltration.
TEST(GreenAmptLayered, IdenticalLayersGiveThePlainMethod) {
  layered_soil soil;
  for (int j = 0; j < 3; ++j) {
    soil.K[j] = K * 360000.0;
    soil.Hc[j] = Hc * 100.0;
    soil.phi[j] = 0.45;
  }
  soil.D1 = 5.0;
  soil.D2 = 10.0;
  const double theta[3] = {0.15, 0.15, 0.15};
  const double r = 1e-5, dt = 10.0;
  double d1 = 0.0, F1 = 0.0, d3 = 0.0, F3 = 0.0, w = 0.0;
  for (int step = 1; step <= 360; ++step) {
    d1 += r * dt;
    d3 += r * dt;
    const cell_update a = plain_cell(d1, K, G, F1, dt, 1.0);
    const cell_update b = layered_cell(d3, soil, theta, F3, w, dt, false, 1.0);
    d1 = a.depth;
    F1 = a.cum_inf;
    d3 = b.depth;
    F3 = b.cum_inf;
    w = b.wetdep;
    // The two stop their Newton iterations by different tests of the same
    // tolerance (1e-6 m is 1e-4 cm): the results agree to that tolerance.
    EXPECT_NEAR(F3, F1, 1e-4 * F1) << "step " << step;
    EXPECT_NEAR(b.rate_cm_h, a.rate_cm_h, 5e-4 * a.rate_cm_h) << "step " << step;
  }
  // The front stands at F / deficit: 1.67 cm / 0.3 = 5.6 cm, inside layer 2.
  EXPECT_NEAR(w, F3 * 100.0 / 0.3, 0.05);
  EXPECT_GT(w, soil.D1);
}

// Layers of unequal deficits 0.3, 0.1 and 0.05 (5 cm and 10 cm thick, then
// the third): a cell whose 1 mm of water all enters within the hour, the
// front below the first layer, moves the front by 0.1 cm over the deficit
// of the layer holding it, to the depth that holds the new cumulative
// infiltration.
TEST(GreenAmptLayered, AnEmptiedSurfaceAdvancesTheFrontByItsOwnLayersDeficit) {
  layered_soil soil;
  const double phi[3] = {0.45, 0.40, 0.35};
  for (int j = 0; j < 3; ++j) soil.K[j] = 1.0, soil.Hc[j] = 10.0, soil.phi[j] = phi[j];
  soil.D1 = 5.0;
  soil.D2 = 10.0;
  const double theta[3] = {0.15, 0.30, 0.30};
  struct front_case {
    const char* layer;
    double front;   // cm
    double F;       // cm held above it: 5 x 0.3, then 10 x 0.1, then 0.05 a cm
    double after;   // cm
  } cases[] = {
      {"second", 8.0, 1.5 + 3.0 * 0.1, 8.0 + 0.1 / 0.1},
      {"third", 20.0, 1.5 + 1.0 + 5.0 * 0.05, 20.0 + 0.1 / 0.05},
  };
  for (const front_case& c : cases) {
    const cell_update u = layered_cell(0.001, soil, theta, c.F / 100.0, c.front, 3600.0, false, 1.0);
    EXPECT_EQ(u.depth, 0.0) << c.layer;
    EXPECT_NEAR(u.rate_cm_h, 0.1, 1e-12) << c.layer;
    EXPECT_NEAR(u.cum_inf, (c.F + 0.1) / 100.0, 1e-15) << c.layer;
    EXPECT_NEAR(u.wetdep, c.after, 1e-9) << c.layer;
  }
}

TEST(GreenAmptLayered, DryCellKeepsItsDepthAndAreaFactorAboveOneIsIgnored) {
  layered_soil soil;
  for (int j = 0; j < 3; ++j) soil.K[j] = 1.0, soil.Hc[j] = 10.0, soil.phi[j] = 0.4;
  soil.D1 = soil.D2 = 10.0;
  const double theta[3] = {0.4, 0.4, 0.4};  // saturated: the deficit becomes 1 % of porosity
  const cell_update dry = layered_cell(5e-17, soil, theta, 0.0, 0.0, 60.0, true, 0.5);
  EXPECT_EQ(dry.depth, 5e-17);
  EXPECT_EQ(dry.rate_cm_h, 0.0);
  const cell_update one = layered_cell(0.1, soil, theta, 0.0, 0.0, 3600.0, true, 1.5);
  const cell_update half = layered_cell(0.1, soil, theta, 0.0, 0.0, 3600.0, true, 0.5);
  EXPECT_NEAR(half.rate_cm_h, 0.5 * one.rate_cm_h, 1e-12);
}

// ---- Redistribution ----

const redist_soil loam{K, Hc, 0.45, 0.05, 0.3};

TEST(GreenAmptRedist, SupplyBelowConductivityEntersWhole) {
  redist_state st;
  double F = 0.0;
  for (int step = 1; step <= 100; ++step) {
    double depth = 0.5 * K * 10.0;
    redist_cell(st, loam, 0.15, depth, 10.0, step, false, 1.0);
    EXPECT_EQ(depth, 0.0);
    F += 0.5 * K * 10.0;
    EXPECT_EQ(st.iter_i_less_k, step);
  }
  EXPECT_NEAR(st.cum_inf, F, 1e-15);
  EXPECT_NEAR(st.rate_cm_h, 0.5 * K * 360000.0, 1e-12);
}

TEST(GreenAmptRedist, SupplyEqualToCapacityAtTheFirstStepIsTakenWholeThenPonds) {
  redist_state st;
  double depth = K * 10.0;
  redist_cell(st, loam, 0.15, depth, 10.0, 1, false, 1.0);
  EXPECT_EQ(depth, 0.0);
  EXPECT_EQ(st.iter_i_less_k, 1);
  // The chain broken (step 3 follows step 1), the same supply goes to the
  // ponding branch: the explicit capacity exceeds it, so it still all enters
  // but the top content moves toward saturation.
  depth = K * 10.0;
  redist_cell(st, loam, 0.15, depth, 10.0, 3, false, 1.0);
  EXPECT_EQ(depth, 0.0);
  EXPECT_EQ(st.iter_i_less_k, 1);
  // x = r - K < 1e-6: the ponding time is 1e5 s, the top moves dt / tp of the way.
  EXPECT_NEAR(st.theta_wet, 0.15 + 0.30 * 10.0 / 1e5, 1e-12);
}

TEST(GreenAmptRedist, ExfiltratingCellIsSaturatedAndTakesNothing) {
  redist_state st;
  double depth = 0.01;
  redist_cell(st, loam, 0.15, depth, 10.0, 1, true, 1.0);
  EXPECT_EQ(depth, 0.01);
  EXPECT_EQ(st.theta_wet, 0.45);
  EXPECT_EQ(st.cum_inf, 0.0);
}

TEST(GreenAmptRedist, HeavyRainPondsAtTheExplicitCapacity) {
  redist_state st;
  const double dt = 10.0, r = 1e-4;
  double depth = r * dt;
  redist_cell(st, loam, 0.15, depth, dt, 1, false, 1.0);
  // Capacity from F = 0: (A + sqrt(A^2 + 8 dt K deficit Hc)) / (2 dt), A = dt K.
  const double A = dt * K;
  const double f = (A + std::sqrt(A * A + 8.0 * dt * K * 0.3 * Hc)) / (2.0 * dt);
  ASSERT_LT(f, r);
  EXPECT_NEAR(depth, r * dt - f * dt, 1e-15);
  EXPECT_NEAR(st.cum_inf, f * dt, 1e-15);
  EXPECT_EQ(st.iter_pond_1, 1);
  EXPECT_EQ(st.theta_wet, 0.45);
  EXPECT_NEAR(st.rate_cm_h, f * 360000.0, 1e-9);
}

TEST(GreenAmptRedist, CapillaryDriveOfASaturatedStartIsTheCapillaryHead) {
  EXPECT_EQ(capillary_drive(loam, 0.45, 0.45), Hc);
  // From residual to saturation the drive is the whole capillary head.
  EXPECT_NEAR(capillary_drive(loam, 0.05, 0.45), Hc, 1e-15);
  EXPECT_NEAR(effective_saturation(0.25, 0.05, 0.45), 0.5, 1e-15);
}

}  // namespace
