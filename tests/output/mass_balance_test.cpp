// A constituent's mass balance over its ledger rows: the error is taken
// against the mass in (start + inputs), a signed exchange joins the side its
// sign gives, and a mass that is not a number is not reported as closing.
#include <gtest/gtest.h>

#include <cmath>

#include "output/mass_balance.h"
#include "output/run_summary.h"

namespace {

TEST(MassBalance, ErrorAgainstTheMassInWithSignedExchanges) {
  struct mass_case {
    double start, inflow, sediment, end, outflow, floor;
    double error;  // percent
  };
  const mass_case cases[] = {
      {60.0, 40.0, 0.0, 50.0, 45.0, 0.0, 5.0},     // 5 of the 100 in lost
      {60.0, 40.0, 10.0, 50.0, 45.0, 0.0, 15.0 / 110.0 * 100.0},  // deposited mass comes in
      {60.0, 40.0, -10.0, 50.0, 45.0, 0.0, -5.0},  // eroded mass goes out: 5 made
      {0.0, 0.0, 0.0, 0.0, 3.0, 0.0, 0.0},         // nothing in: no error to speak of
      {1e-17, 0.0, 0.0, 0.0, 0.0, 1e-16, 0.0},     // in below the floor
  };
  for (const mass_case& c : cases) {
    mass_ledger l(ledger_unit::kg);
    l.add("start", ledger_side::initial_store, c.start, mass_channel);
    l.add("in", ledger_side::inflow, c.inflow, mass_channel);
    add_signed(l, "sediment", c.sediment, mass_channel);
    l.add("end", ledger_side::final_store, c.end, mass_channel);
    l.add("out", ledger_side::outflow, c.outflow, mass_channel);
    l.add("another block", ledger_side::inflow, 1000.0, mass_lakes);
    EXPECT_DOUBLE_EQ(mass_error(l, mass_channel, c.floor), c.error) << c.start << " " << c.sediment;
  }
  mass_ledger nan(ledger_unit::kg);
  nan.add("start", ledger_side::initial_store, std::nan(""), mass_soil);
  EXPECT_TRUE(std::isnan(mass_error(nan, mass_soil, 1e-6)));
}

// A run balance names only a residual worth naming: at least 0.01 m3 and
// one part in a million of the water its stores held. The same 0.0002 m3
// over 0.01 m3 moved, or 0.11 m3 beside 3.3 million m3 held, is round-off;
// 0.05 m3 of 10 m3 moved beside 100 m3 held is not.
TEST(RunBalance, ErrorsOfAResidualNotWorthNamingAreZero) {
  const struct {
    const char* name;
    double held, moved, residual;
    bool named;
  } cases[] = {{"tiny_moved", 12150.0, 0.01, 0.0002, false},
               {"large_stores", 3303550.0, 11.21, 0.11, false},
               {"worth_naming", 100.0, 10.0, 0.05, true},
               {"made_water", 100.0, 10.0, -0.05, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    water_ledger l;
    l.add("start", ledger_side::initial_store, c.held, run_overall);
    l.add("rain", ledger_side::inflow, c.moved, run_overall);
    l.add("end", ledger_side::final_store, c.held + c.moved - c.residual, run_overall);
    const ledger_balance b = judge_run_balance(l, run_overall);
    EXPECT_NEAR(b.residual, c.residual, 1e-6);
    if (c.named)
      EXPECT_NEAR(b.error, c.residual / c.moved * 100.0, 1e-6);
    else
      EXPECT_EQ(b.error, 0.0);
  }
}

}  // namespace
