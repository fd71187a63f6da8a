// The Sacramento accounting against hand figures: the lower-zone recession
// without input, the upper zone evaporation, the increments of the input,
// the percolation a full supplementary store passes on, and a balance that
// closes over wet and dry extremes.
#include <gtest/gtest.h>

#include <cmath>

#include "subsurface/sacramento_account.h"

namespace {

// Capacities of a small basin (mm) with the given contents and coefficients.
sac_data basin(double uztwc, double uzfwc, double lztwc, double lzfsc, double lzfpc) {
  sac_data s;
  s.uztwm = 50.0;
  s.uzfwm = 40.0;
  s.lztwm = 100.0;
  s.lzfsm = 25.0;
  s.lzfpm = 60.0;
  s.uzk = 0.3;
  s.lzsk = 0.04;
  s.lzpk = 0.004;
  s.zperc = 40.0;
  s.rexp = 2.0;
  s.pfree = 0.1;
  s.uztwc = uztwc;
  s.uzfwc = uzfwc;
  s.lztwc = lztwc;
  s.lzfsc = lzfsc;
  s.lzfpc = lzfpc;
  s.lz_coef = s.lzsk * s.lzfsm + s.lzpk * s.lzfpm;
  return s;
}

TEST(SacramentoAccount, WithoutInputTheOutflowIsTheLowerZoneRecession) {
  // Empty upper free water and a full lower tension zone: only the two free
  // stores drain, each by its own coefficient per hour.
  sac_data s = basin(20.0, 0.0, 100.0, 20.0, 50.0);
  for (int k = 1; k <= 200; ++k) {
    double et = 0.0;
    sacramento_account(s, et, 0.0);
    const double by_hand = 50.0 * 0.004 * std::pow(0.996, k - 1) + 20.0 * 0.04 * std::pow(0.96, k - 1);
    ASSERT_NEAR(s.outflow, by_hand, 1e-13) << "hour " << k;
  }
  EXPECT_NEAR(s.lzfpc, 50.0 * std::pow(0.996, 200), 1e-12);
  EXPECT_NEAR(s.lzfsc, 20.0 * std::pow(0.96, 200), 1e-12);
  EXPECT_DOUBLE_EQ(s.uztwc, 20.0);
  EXPECT_LT(std::fabs(s.balance_error), 1e-12);
}

TEST(SacramentoAccount, UpperZoneEvaporationByHand) {
  struct evap_case {
    double uztwc, uzfwc, demand, taken, uztwc_after, uzfwc_after;
  } cases[] = {
      {1.0, 0.0, 3.0, 0.06, 0.94, 0.0},   // in proportion to the tension zone's fill
      {40.0, 0.0, 3.0, 2.4, 37.6, 0.0},
      {10.0, 8.0, 60.0, 18.0, 0.0, 0.0},  // above the capacity: all the tension water, then the free water
      {10.0, 8.0, -1.0, 0.0, 10.0, 8.0},  // a negative demand takes nothing
  };
  for (const evap_case& c : cases) {
    sac_data s = basin(c.uztwc, c.uzfwc, 100.0, 0.0, 0.0);
    s.lzsk = s.lzpk = s.lz_coef = 0.0;  // no baseflow or percolation to blur the figures
    s.uzk = 0.0;
    double et = c.demand;
    sacramento_account(s, et, 0.0);
    EXPECT_NEAR(et, c.taken, 1e-12) << c.demand;
    EXPECT_NEAR(s.uztwc, c.uztwc_after, 1e-12) << c.demand;
    EXPECT_NEAR(s.uzfwc, c.uzfwc_after, 1e-12) << c.demand;
    EXPECT_LT(std::fabs(s.balance_error), 1e-12);
  }
}

TEST(SacramentoAccount, InputBeyondTheTensionZoneComesInIncrementsOfAtMostFiveMillimetres) {
  // 12 mm above a full tension zone and 4 mm of free water: (12 + 4) / 5 + 1
  // gives 4 increments of 3 mm, each draining the free water by
  // 1 - (1 - uzk)^(1/4) before its 3 mm arrive. No percolation (no lower
  // zone coefficients), so the interflow is what the free water lost.
  sac_data s = basin(50.0, 4.0, 100.0, 0.0, 0.0);
  s.lzsk = s.lzpk = s.lz_coef = 0.0;
  s.uzk = 0.5;
  double et = 0.0;
  sacramento_account(s, et, 12.0);
  const double q = std::pow(0.5, 0.25);
  const double free_after = 4.0 * std::pow(q, 4) + 3.0 * (1.0 + q + q * q + q * q * q);
  EXPECT_NEAR(s.uzfwc, free_after, 1e-12);
  EXPECT_NEAR(s.outflow, 4.0 + 12.0 - free_after, 1e-12);
  EXPECT_DOUBLE_EQ(s.uztwc, 50.0);
}

TEST(SacramentoAccount, AFullSupplementaryStorePassesItsShareToThePrimary) {
  // Full tension zones and a full supplementary store four times the
  // primary's size, no supplementary depletion: the supplementary share of
  // every increment's percolation (1 - 2 x 0.2 x 1 / (1 + 0)) overflows, so
  // all of it ends in the primary store.
  sac_data s = basin(50.0, 30.0, 100.0, 80.0, 10.0);
  s.lzfsm = 80.0;
  s.lzfpm = 20.0;
  s.pfree = 1.0;
  s.lzsk = 0.0;
  s.lz_coef = s.lzpk * s.lzfpm;
  double et = 0.0;
  sacramento_account(s, et, 0.0);
  EXPECT_DOUBLE_EQ(s.lzfsc, 80.0);
  EXPECT_GT(s.lzfpc, 10.0);
  EXPECT_LT(std::fabs(s.balance_error), 1e-12);
}

TEST(SacramentoAccount, TheBalanceClosesAndNoStoreGoesNegativeOverExtremes) {
  struct extreme {
    const char* name;
    sac_data s;
    double input, demand;
  };
  sac_data wet = basin(50.0, 40.0, 100.0, 25.0, 60.0);
  wet.uzk = wet.lzsk = wet.lzpk = 0.5;
  wet.zperc = 5.0;
  wet.rexp = 1.5;  // a fractional power of the lower zone's deficiency
  wet.pfree = 0.5;
  wet.lz_coef = wet.lzsk * wet.lzfsm + wet.lzpk * wet.lzfpm;
  // A percolation demand many times the upper free store: all of it drops
  // at once, past the lower zone's capacity (the primary store has no
  // upper limit).
  sac_data overfilled = basin(10.0, 25.0, 10.0, 100.0, 100.0);
  overfilled.uztwm = overfilled.lztwm = 10.0;
  overfilled.uzfwm = 25.0;
  overfilled.lzfsm = overfilled.lzfpm = 100.0;
  overfilled.lzsk = overfilled.lzpk = 0.5;
  overfilled.zperc = 250.0;
  overfilled.rexp = 1.5;
  overfilled.pfree = 0.0;
  overfilled.lz_coef = overfilled.lzsk * overfilled.lzfsm + overfilled.lzpk * overfilled.lzfpm;
  sac_data dry = basin(0.0, 0.0, 0.0, 0.0, 0.0);
  dry.rexp = 1.5;
  const extreme cases[] = {
      {"wet, heavy input", wet, 80.0, 0.0},
      {"wet, input and demand", wet, 20.0, 5.0},
      {"lower zone overfilled", overfilled, 30.0, 0.0},
      {"dry, small input", dry, 0.3, 0.2},
      {"dry, heavy input", dry, 60.0, 0.0},
  };
  for (const extreme& c : cases) {
    sac_data s = c.s;
    const double start = sac_total_content(s);
    double in = 0.0, out = 0.0, taken = 0.0;
    for (int k = 0; k < 300; ++k) {
      double et = c.demand;
      const double input = k % 3 == 0 ? c.input : 0.0;
      sacramento_account(s, et, input);
      in += input;
      out += s.outflow;
      taken += et;
      for (double v : {s.uztwc, s.uzfwc, s.lztwc, s.lzfsc, s.lzfpc, s.outflow}) ASSERT_GE(v, -1e-12) << c.name;
      ASSERT_TRUE(std::isfinite(s.balance_error)) << c.name << " step " << k;
    }
    EXPECT_LT(std::fabs(s.balance_error), 1e-9) << c.name;
    EXPECT_NEAR(start + in - taken - out, sac_total_content(s), 1e-8) << c.name;
  }
}

}  // namespace
