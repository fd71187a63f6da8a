// The exchange between overland cells and stream nodes: the submergence
// table, weir and Manning flows by hand, cells emptied exactly, overbank
// outflows limited to 1 % per step with the water that would stand above
// the channel kept in it, a slice's share of a channel step, and the pieces
// that exchange nothing. The water balance of cell and node (cell change =
// -qlat x dx x dt) closes in every case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "channel/ex_section.h"
#include "channel/lateral_inflow.h"
#include "base/error_record.h"
#include "run/channel_view_of.h"
#include "run/model_state.h"
#include "small_watershed.h"
#include "test_support.h"

namespace {

using torva_test::load_small_watershed;
using torva_test::stdout_capture;

TEST(WeirSubmergence, FactorTable) {
  struct point {
    double x, y;
  } points[] = {
      {0.0, 1.0},      {0.5, 1.0},        {0.76, 1.0},   {0.78, 0.9735},  // halfway between 0.76 and 0.8
      {0.8, 0.947},    {0.80005, 0.947},  {0.875, 0.8485},
      {0.9, 0.75 + 0.197 / 3.0},  // 0.8157
      {0.95, 0.75},    {0.97, 0.45},      {0.99999995, 0.0}, {1.0, 0.0}, {1.5, 0.0}, {-0.1, 0.0},
  };
  for (const point& p : points) EXPECT_NEAR(weir_submergence_factor(p.x), p.y, 1e-12) << p.x;
  EXPECT_NEAR(weir_submergence_factor(0.9), 0.8157, 5e-5);
  EXPECT_EQ(weir_submergence_factor(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

// One link of two computational nodes with a rectangular section 10 m wide
// and 1 m deep to the bank, DX 100 m: node 1 (bed 99.1, bank 100.1) lies
// whole in cell 1 (ground 100), node 2 (bed 98.9, bank 99.9) half in cell 2
// (ground 99.5). 10 m cells.
class LateralInflow : public ::testing::Test {
 protected:
  std::unique_ptr<model_state> ms = init_model_state();
  std::string console;

  static constexpr double dx = 100.0;
  static constexpr double cell_area = 100.0;
  static constexpr double weir = 3.40978982734;

  void SetUp() override {
    error_record.clear();
    summary_log = nullptr;
    ASSERT_TRUE(load_small_watershed(*ms, 1, 2, 10.0, {100.0, 99.5}, "lakes/bank.chan", "lakes/bank.gst", console))
        << console;
    ASSERT_DOUBLE_EQ(ms->bel[1][1], 99.1);
    ASSERT_DOUBLE_EQ(ms->bel[2][1], 98.9);
  }

  double run(double dt, double share = 1.0) {
    stdout_capture out;
    const double v = chan_lateral_inflow(view_of_channel(*ms), dt, share);
    console = out.finish();
    return v;
  }
  // Cell c gained what node `node` lost, and the returned total is the
  // cells' loss.
  void expect_balance(int c, int node, double depth_before, double dt) {
    const double cell_change = (ms->ov_depth[c] - depth_before) * cell_area;
    EXPECT_NEAR(cell_change, -ms->qlat[node][1] * dx * dt, 1e-9) << "cell " << c;
  }
};

TEST_F(LateralInflow, WeirInflowByHand) {
  ms->ov_depth[1] = ms->ov_depth[2] = 0.1;
  const double dt = 0.5;
  const double q1 = weir * std::pow(0.1, 1.5) * dx * 1.0;  // 10.7827 m3/s
  const double q2 = weir * std::pow(0.1, 1.5) * dx * 0.5;
  const double v = run(dt);
  EXPECT_NEAR(ms->qlat[1][1], q1 / dx, 1e-12);
  EXPECT_NEAR(ms->qlat[2][1], q2 / dx, 1e-12);
  EXPECT_NEAR(ms->ov_depth[1], 0.1 - q1 * dt / cell_area, 1e-12);
  EXPECT_NEAR(v, (q1 + q2) * dt, 1e-12);
  expect_balance(1, 1, 0.1, dt);
  expect_balance(2, 2, 0.1, dt);
  // The channel's own state waits for the routing.
  EXPECT_EQ(ms->yp[1][1], 99.1);
  EXPECT_EQ(ms->area[1][1], 0.0);
}

TEST_F(LateralInflow, CellWithLessThanOneStepOfFlowIsEmptiedExactly) {
  ms->ov_depth[1] = ms->ov_depth[2] = 0.1;
  const double dt = 60.0;  // a minute of weir flow is far more than 10 m3
  const double v = run(dt);
  for (int c = 1; c <= 2; ++c) {
    EXPECT_EQ(ms->ov_depth[c], 0.0);
    expect_balance(c, c, 0.1, dt);
  }
  EXPECT_NEAR(ms->qlat[1][1] * dx * dt, 10.0, 1e-12);
  EXPECT_NEAR(v, 20.0, 1e-12);
}

TEST_F(LateralInflow, DryCellsAndDryChannelExchangeNothing) {
  ms->overbank_flow = 1;
  EXPECT_EQ(run(30.0), 0.0);
  for (int node = 1; node <= 2; ++node) EXPECT_EQ(ms->qlat[node][1], 0.0);
  EXPECT_EQ(ms->ov_depth[1], 0.0);
  EXPECT_EQ(ms->ov_depth[2], 0.0);
}

// The network gains a channel lake that floods no cell yet.
model_state& with_a_lake(model_state& m) {
  m.chan_lakes_on = 1;
  m.lakes.num_lakes = 1;
  alloc_1d_int(m.lake_mask, 2, "lake_mask");
  return m;
}

TEST_F(LateralInflow, PiecesInLakesOrCapturedOrOffTheRoutingExchangeNothing) {
  struct skip_case {
    const char* name;
    void (*edit)(model_state&);
    bool cell_1_skipped, cell_2_skipped;
  } cases[] = {
      {"cell_in_a_channel_lake", [](model_state& m) { with_a_lake(m).lake_mask[1] = 1; }, true, false},
      {"node_captured_by_a_lake", [](model_state& m) { with_a_lake(m).nx[1] = 1; }, false, true},
      {"link_overtaken", [](model_state& m) { m.ltype[1] |= ltype_overtaken; }, true, true},
      {"lake_link", [](model_state& m) { m.ltype[1] = ltype_lake; }, true, true},
      {"structure_link", [](model_state& m) { m.ltype[1] = ltype_structure; }, true, true},
  };
  for (const skip_case& s : cases) {
    SCOPED_TRACE(s.name);
    ms = init_model_state();
    SetUp();
    s.edit(*ms);
    ms->ov_depth[1] = ms->ov_depth[2] = 0.1;
    run(1.0);
    EXPECT_EQ(ms->ov_depth[1] == 0.1, s.cell_1_skipped);
    EXPECT_EQ(ms->ov_depth[2] == 0.1, s.cell_2_skipped);
    EXPECT_EQ(ms->qlat[1][1] == 0.0, s.cell_1_skipped);
    EXPECT_EQ(ms->qlat[2][1] == 0.0, s.cell_2_skipped);
    expect_balance(1, 1, 0.1, 1.0);
    expect_balance(2, 2, 0.1, 1.0);
  }
}

TEST_F(LateralInflow, OverbankWeirOutflowIsAtMostOnePercentPerStep) {
  ms->overbank_flow = 1;
  ms->yp[1][1] = 100.3;  // 0.2 m above the bank, the cell dry below it
  // The water above the bank: 10 m x 0.2 m x 100 m = 200 m3.
  const double weir_q = weir * std::pow(0.2, 1.5) * dx;  // 30.498 m3/s
  struct step_case {
    double dt, expected_q;
  } cases[] = {
      {1.0, 2.0},       // 30.5 m3 would be 15 %: 1 % of 200 m3 leaves
      {0.01, weir_q},   // 0.305 m3 is below 1 %: the weir flow leaves
  };
  for (const step_case& c : cases) {
    SCOPED_TRACE(c.dt);
    ms->ov_depth[1] = 0.0;
    ms->qlat[1][1] = 0.0;
    const double v = run(c.dt);
    EXPECT_NEAR(ms->qlat[1][1], -c.expected_q / dx, 1e-12);
    EXPECT_NEAR(v, -c.expected_q * c.dt, 1e-12);
    EXPECT_LE(-v, 0.01 * 200.0 * (1.0 + 1e-12));
    expect_balance(1, 1, 0.0, c.dt);
  }
  EXPECT_EQ(ms->yp[1][1], 100.3);
}

// A slice of a quarter of the channel step (a step the surface takes in
// slices): the cells give the slice's flow, and qlat holds a quarter of it,
// so the routing, which applies qlat over the whole channel step, moves the
// slice's volume; an overbank outflow takes at most a quarter of its 1 %.
TEST_F(LateralInflow, ASliceOfTheChannelStepAddsItsShareOfTheFlow) {
  ms->ov_depth[1] = ms->ov_depth[2] = 0.1;
  const double slice = 0.5, share = 0.25, step = slice / share;
  const double q1 = weir * std::pow(0.1, 1.5) * dx;
  const double v = run(slice, share);
  EXPECT_NEAR(ms->qlat[1][1], q1 * share / dx, 1e-12);
  EXPECT_NEAR(ms->ov_depth[1], 0.1 - q1 * slice / cell_area, 1e-12);
  EXPECT_NEAR(v, 1.5 * q1 * slice, 1e-12);
  for (int c = 1; c <= 2; ++c) expect_balance(c, c, 0.1, step);

  ms->ov_depth[1] = ms->ov_depth[2] = 0.0;
  ms->qlat[1][1] = ms->qlat[2][1] = 0.0;
  ms->overbank_flow = 1;
  ms->yp[1][1] = 100.3;  // 200 m3 above the bank, as below
  double out = 0.0;
  for (int k = 0; k < 4; ++k) out -= run(0.25, 0.25);
  EXPECT_NEAR(out, 0.01 * 200.0, 1e-9);  // 1 % of it over the four slices of a 1 s step
  EXPECT_NEAR(ms->qlat[1][1] * dx * 1.0, -out, 1e-9);
}

TEST_F(LateralInflow, OverbankManningOutflowKeepsTheWaterThatWouldStandAboveTheChannel) {
  ms->overbank_flow = 1;
  ms->yp[1][1] = 100.3;
  ms->area[1][1] = 12.0;  // 1.2 m over the 10 m bed
  struct out_case {
    double depth;            // the cell's water, between the bank (100.1) and the channel (100.3)
    double expected_q;       // m3/s leaving the node
    double expected_depth;
  } cases[] = {
      // 1 % of the 300 m3 above the ground, 3 m3, fits under the channel level.
      {0.2, 3.0, 0.23},
      // 3 m3 would raise the cell to 100.31: the 1 m3 above 100.3 stays in
      // the channel, counted once, and the cell ends at the channel's level.
      {0.28, 2.0, 0.30},
  };
  for (const out_case& c : cases) {
    SCOPED_TRACE(c.depth);
    ms->ov_depth[1] = c.depth;
    ms->qlat[1][1] = 0.0;
    const double v = run(1.0);
    EXPECT_NEAR(ms->qlat[1][1], -c.expected_q / dx, 1e-12);
    EXPECT_NEAR(v, -c.expected_q, 1e-12);
    EXPECT_NEAR(ms->ov_depth[1], c.expected_depth, 1e-12);
    expect_balance(1, 1, c.depth, 1.0);
    EXPECT_LE(ms->ov_depth[1] + ms->elevation[1], ms->yp[1][1] + 1e-12);
  }
  // The node's area and level are the routing's to change.
  EXPECT_EQ(ms->area[1][1], 12.0);
  EXPECT_EQ(ms->yp[1][1], 100.3);
}

TEST_F(LateralInflow, ManningInflowOverAFloodedBank) {
  // The cell's water (0.2 m, surface 100.2) stands above the bank (100.1)
  // and the channel (100.05): Manning flow with depth 0.2 and head 0.15 m.
  const double q = 25.0 * std::pow(0.2, 5.0 / 3.0) * std::sqrt(0.15 / 10.0) * dx;  // 20.94 m3/s
  struct in_case {
    const char* name;
    int overbank, backwater;
    double ys, expected_q;
  } cases[] = {
      {"backwater", 0, 1, 100.05, q},
      {"overbank", 1, 0, 100.05, q},
      {"backwater_channel_above_the_cell_water", 0, 1, 100.25, 0.0},
  };
  const double dt = 0.1;
  for (const in_case& c : cases) {
    SCOPED_TRACE(c.name);
    ms->overbank_flow = c.overbank;
    ms->overland_backwater = c.backwater;
    ms->yp[1][1] = c.ys;
    ms->ov_depth[1] = 0.2;
    ms->qlat[1][1] = 0.0;
    run(dt);
    EXPECT_NEAR(ms->qlat[1][1], c.expected_q / dx, 1e-12);
    expect_balance(1, 1, 0.2, dt);
  }
}

TEST_F(LateralInflow, ATotalThatIsNotANumberIsReported) {
  ms->ov_depth[1] = 0.1;
  ms->gst.gst_pct[1][1] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(run(1.0)));
  EXPECT_NE(console.find("lateral inflow for node 2 link 1 is not a number \n"), std::string::npos) << console;
  EXPECT_EQ(error_record.stop, 0);
}

TEST_F(LateralInflow, BreakPointSectionLimitsTheOutflowByItsOwnArea) {
  // The same reach with a break-point section (a 4 m bed between banks
  // rising 3 m over 4 m); the 1 % limit takes its area between the bank top
  // and the water surface from the section's depth table.
  ms = init_model_state();
  ASSERT_TRUE(load_small_watershed(*ms, 1, 2, 10.0, {100.0, 99.5}, "lakes/bank_bp.chan", "lakes/bank.gst", console))
      << console;
  ASSERT_DOUBLE_EQ(ms->bel[1][1] + ms->bankfull_dep[1][1], 100.1);
  auto area_at = [&](double level) {
    ms->yp[1][1] = level;
    EXPECT_TRUE(ex_section(*ms, *ms, section_from_surface, ms->area));
    return ms->area[1][1];
  };
  const double above_bank = (area_at(100.3) - area_at(100.1)) * dx;
  ASSERT_GT(above_bank, 0.0);
  ms->yp[1][1] = 100.3;
  ms->overbank_flow = 1;
  const double weir_q = weir * std::pow(0.2, 1.5) * dx;
  for (double dt : {1.0, 1e-3}) {
    SCOPED_TRACE(dt);
    ms->ov_depth[1] = 0.0;
    ms->qlat[1][1] = 0.0;
    run(dt);
    EXPECT_NEAR(-ms->qlat[1][1] * dx, std::min(weir_q, 0.01 * above_bank / dt), 1e-9);
    expect_balance(1, 1, 0.0, dt);
  }
}

}  // namespace
