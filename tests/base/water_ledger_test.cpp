// The water ledger: each balance closes on the rows of its block alone; the
// stores count in the totals, not in the water moved; net rows count in the
// totals and their gross parts, by size, in the water moved.
#include <gtest/gtest.h>

#include "base/water_ledger.h"

namespace {

TEST(WaterLedger, EachBlockClosesOnItsOwnRows) {
  water_ledger l;
  constexpr unsigned A = run_overall, B = run_surface;
  l.add("start", ledger_side::initial_store, 400.0, A | B);
  l.add("rain", ledger_side::inflow, 600.0, A | B);
  l.add("outlet", ledger_side::outflow, 490.0, A);
  l.add("end", ledger_side::final_store, 500.0, A | B);
  l.add("to the soil", ledger_side::outflow, 500.0, B);
  const ledger_balance a = l.close(A);
  EXPECT_DOUBLE_EQ(a.in, 1000.0);
  EXPECT_DOUBLE_EQ(a.out, 990.0);
  EXPECT_DOUBLE_EQ(a.moved, 1090.0);
  EXPECT_DOUBLE_EQ(a.error, 10.0 / 1090.0 * 100.0);  // lost: positive
  const ledger_balance b = l.close(B);
  EXPECT_DOUBLE_EQ(b.out, 1000.0);
  EXPECT_DOUBLE_EQ(b.error, 0.0);
  const ledger_balance none = l.close(run_aquifer);  // no rows: nothing moved, no error
  EXPECT_EQ(none.in + none.out + none.moved + none.error, 0.0);
  EXPECT_DOUBLE_EQ(l.value("outlet", A), 490.0);
  EXPECT_DOUBLE_EQ(l.value("outlet", B), 0.0);  // not a row of B
  EXPECT_DOUBLE_EQ(l.value("nothing", A), 0.0);
}

TEST(WaterLedger, NetRowsCountInTheTotalsTheirGrossPartsInTheWaterMoved) {
  // An aquifer that took 30 net: 50 of recharge in, 20 pumped out; its
  // store rose by 25, so 5 are unaccounted for of the 70 it moved.
  water_ledger l;
  constexpr unsigned A = run_aquifer;
  l.add("start", ledger_side::initial_store, 1000.0, A);
  l.add("end", ledger_side::final_store, 1025.0, A);
  l.add("net input", ledger_side::net_inflow, 30.0, A);
  l.add("recharge", ledger_side::gross, 50.0, A);
  l.add("pumping", ledger_side::gross, -20.0, A);
  const ledger_balance r = l.close(A);
  EXPECT_DOUBLE_EQ(r.in, 1030.0);
  EXPECT_DOUBLE_EQ(r.out, 1025.0);
  EXPECT_DOUBLE_EQ(r.moved, 70.0);
  EXPECT_DOUBLE_EQ(r.error, 5.0 / 70.0 * 100.0);
}

// A flow row that came out on the other side of its sign (a net outflow
// across head boundaries booked as an inflow, an injection booked as
// pumping) still moved water: it counts by its size, never subtracted, so
// the water moved cannot shrink to nothing and hide the error.
TEST(WaterLedger, SignedFlowRowsCountInTheWaterMovedByTheirSize) {
  water_ledger l;
  constexpr unsigned A = run_overall;
  l.add("start", ledger_side::initial_store, 20250.0, A);
  l.add("rain", ledger_side::inflow, 0.03, A);
  l.add("head boundaries", ledger_side::inflow, -72.68, A);
  l.add("injection booked as pumping", ledger_side::outflow, -10.0, A);
  l.add("end", ledger_side::final_store, 20187.0, A);
  const ledger_balance b = l.close(A);
  EXPECT_DOUBLE_EQ(b.moved, 0.03 + 72.68 + 10.0);
  EXPECT_NEAR(b.residual, 20250.0 + 0.03 - 72.68 + 10.0 - 20187.0, 1e-9);
  EXPECT_NEAR(b.error, b.residual / b.moved * 100.0, 1e-12);
}

// The residual lines print in - out summed row by row in the order the rows
// were added, as a signed running sum: a large store that leaves again does
// not swallow a small inflow added after it.
TEST(WaterLedger, TheResidualRunsOverTheRowsInTheOrderAdded) {
  water_ledger l(ledger_unit::mm);
  EXPECT_EQ(l.unit(), ledger_unit::mm);
  constexpr unsigned L = run_chan_lakes;
  l.add("start", ledger_side::initial_store, 1e16, L);
  l.add("out", ledger_side::outflow, 1e16, L);
  l.add("in", ledger_side::inflow, 1.0, L);
  l.add("end", ledger_side::final_store, 0.25, L);
  l.add("elsewhere", ledger_side::inflow, 7.0, run_drains);
  const ledger_balance b = l.close(L);
  EXPECT_EQ(b.residual, 0.75);
  EXPECT_EQ(l.close(run_drains).residual, 7.0);
  EXPECT_EQ(l.close(run_olakes).residual, 0.0);
}

}  // namespace
