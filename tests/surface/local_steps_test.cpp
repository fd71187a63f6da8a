// Local sub-steps of the explicit scheme: the choice of the level, and a
// small V-catchment whose narrow rough channel needs far shorter sub-steps
// than its hillslopes, routed with and without them.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "surface/explicit_face_blocks.h"
#include "surface/explicit_faces.h"
#include "surface/explicit_routing.h"
#include "surface/local_steps.h"

#include "vcatchment_grid.h"

namespace {

using torva_test::vcatchment;

// What a face asks of the sub-step, worked by hand on cells of 10 m: a
// steep face its kinematic celerity 5/3 q / b plus the diffusion 0.7 dx /
// (3 T), T = 0.125 |sf| dx dx^2 / |q dx| its crossing time; a flat one its
// kinematic celerity plus its crossing rate 0.7 dx / T.
TEST(LocalSteps, AFacesNeedIsItsCelerityOrForAFlatFacePlusItsCrossingRate) {
  using explicit_faces::face_flow;
  struct need_case {
    face_flow f;
    double need;
  };
  const double nan = std::nan("");
  const need_case cases[] = {
      {{0.1, 0.2, 0.01}, 0.1 * 5.0 / 3.0 / 0.2 + 7.0 / (3.0 * 1.25)},  // steep: T = 1.25 s
      {{-0.1, 0.2, -0.01}, 0.1 * 5.0 / 3.0 / 0.2 + 7.0 / (3.0 * 1.25)},
      {{0.1, 0.2, 1e-4}, 0.1 * 5.0 / 3.0 / 0.2 + 7.0 / 0.0125},  // flat: T = 0.0125 s
      {{0.0, nan, 0.01}, 0.0},                                    // nothing flows, whatever the depth
      {{0.1, 0.0, 0.01}, 7.0 / (3.0 * 1.25)},                     // no flowing depth: no kinematic part
  };
  for (const need_case& c : cases) EXPECT_NEAR(explicit_faces::face_need(c.f, 10.0), c.need, 1e-12 * (1.0 + c.need));
}

// A row of five cells of 1 m against the fastest face c = 8 m/s (level m
// where the need first exceeds 8 / 2^m): cell 1's own face needs 5 (level
// 1), and so does cell 2 through its left face; cell 3 needs 0.3 (level 5,
// past 0.5 and 0.25), or the outlet's 1.5 there (level 3); cell 4 holds 1 cm
// against 0.1 m3/s out over its left face, a drain rate of 0.7 x 0.1 / 0.01
// = 7 (level 1); cell 5 needs nothing (level 0).
TEST(LocalSteps, ACellsLevelIsWhereItsFastestNeedFirstExceedsTheBound) {
  const std::vector<int> left{0, 0, 1, 2, 3, 4}, above(6, 0);
  std::vector<double> depth{0.0, 1.0, 1.0, 1.0, 0.01, 1.0};
  const std::vector<double> need_x{0.0, 5.0, 0.3, 0.0, 0.0, 0.0}, need_y(6, 0.0);
  const std::vector<double> qx{0.0, 0.0, 0.0, -0.1, 0.0, 0.0}, qy(6, 0.0);
  explicit_grid g;
  g.cells = 5;
  g.dx = 1.0;
  g.leftcon = left.data();
  g.abovecon = above.data();
  g.depth = depth.data();
  double below[explicit_faces::need_levels + 1];
  for (int m = 0; m <= explicit_faces::need_levels; ++m) below[m] = std::ldexp(8.0, -m);
  std::vector<unsigned char> level(6, 99);
  explicit_faces::cell_levels(g, need_x.data(), need_y.data(), qx.data(), qy.data(), 1, 5, {}, below, level.data());
  EXPECT_EQ(std::vector<int>(level.begin() + 1, level.end()), (std::vector<int>{1, 1, 5, 1, 0}));
  explicit_faces::cell_levels(g, need_x.data(), need_y.data(), qx.data(), qy.data(), 1, 5, {3, 1.5, 0.0}, below,
                              level.data());
  EXPECT_EQ(level[3], 3);
}

TEST(LocalSteps, TheLevelIsWhereCellsTimesSubStepsAreLeast) {
  // Over a span of S sub-steps of the scheme alone (n x ceil(S) updates),
  // level k costs n x 1.5 x ceil(S / 2^k) + 4 x fine_at[k] x ceil(S), and is
  // taken only below 0.7 of the scheme alone.
  struct row {
    const char* what;
    int n;
    double span;
    std::vector<int> fine_at;  // levels 1..
    int level;
  } rows[] = {
      {"every cell fine at every level", 1000, 100.0, {1000, 1000, 1000}, 0},
      {"ten fast cells, the rest at level 5", 1000, 64.0, {10, 10, 10, 10, 1000, 1000}, 4},
      {"one fast cell on a large grid", 100000, 5000.0, std::vector<int>(12, 1), 12},
      {"one fast cell of two", 2, 100.0, {1, 1, 1}, 0},
      {"a saving just short of the share", 1000, 64.0, {300, 1000}, 0},  // 750 + 1200 a step at level 1
      {"the span is one sub-step", 100000, 1.0, {1, 1, 1}, 0},
      {"the span is two sub-steps: one level at most", 100000, 2.0, {1, 1, 1}, 0},  // 1.5 n x 1 against 2 n
      {"the span is eight sub-steps: three levels at most", 100000, 8.0, {1, 1, 1, 1, 1}, 3},
  };
  for (const row& c : rows) {
    std::vector<int> fine_at(c.fine_at.size() + 1, 0);
    std::copy(c.fine_at.begin(), c.fine_at.end(), fine_at.begin() + 1);
    EXPECT_EQ(local_steps::cheapest_level(c.n, fine_at.data(), static_cast<int>(c.fine_at.size()), c.span), c.level)
        << c.what;
  }
}

// A fine cell of 4 m (16 m2) at 0.125 m holds 2 m3; its faces with coarse
// cells take 1.5 m3 over the span. With all of the span left it holds 0.5 m3
// for its fine faces, with half of it 1.25 m3, at the end all 2 m3; a
// reserve larger than the water leaves nothing, never less.
TEST(LocalSteps, AFineCellHoldsItsWaterLessWhatItsCoarseFacesStillTake) {
  struct held_case {
    double depth, reserve, left_share, held;
  } cases[] = {{0.125, 1.5, 1.0, 0.5}, {0.125, 1.5, 0.5, 1.25}, {0.125, 1.5, 0.0, 2.0}, {0.125, 3.0, 1.0, 0.0},
               {0.0, 0.0, 1.0, 0.0}};
  for (const held_case& c : cases)
    EXPECT_DOUBLE_EQ(local_steps::fine_held(c.depth, 16.0, c.reserve, c.left_share), c.held)
        << c.depth << " m, reserve " << c.reserve << ", share left " << c.left_share;
}

using torva_test::vrun;

// The explicit scheme with local sub-steps up to `levels` (0: the grid's
// sub-step throughout).
vrun run_v(int half, int rows, double mm_h, double rain_s, double total_s, int levels) {
  bench::bench_grid v = vcatchment(half, rows);
  overland_routing_state state;
  state.local.levels = levels;
  const explicit_grid g = v.view();
  vrun r = torva_test::rain_on(v, mm_h, rain_s, total_s,
                               [&](double dt, int) { return route_explicit_faces(g, dt, state); });
  r.cell_updates = state.cell_updates;
  r.grid_updates = state.substeps * v.n;
  return r;
}

// 41 x 60 cells, 60 mm/h for 30 minutes, an hour in all.
constexpr int half = 20, rows = 60;
constexpr double mm_h = 60.0, rain_s = 1800.0, total_s = 3600.0;

TEST(LocalSteps, ANarrowRoughChannelSubCyclesAndKeepsTheWaterAndTheHydrograph) {
  const vrun global = run_v(half, rows, mm_h, rain_s, total_s, 0);
  const vrun local = run_v(half, rows, mm_h, rain_s, total_s, local_steps::max_level);
  for (const vrun* r : {&global, &local}) {
    // The balance closes to rounding, nothing is made by clipping and no
    // depth is below zero.
    EXPECT_NEAR(r->rain, r->out + r->left, 1e-12 * r->rain);
    EXPECT_LE(std::fabs(r->created), 1e-12 * r->rain);
    EXPECT_GE(*std::min_element(r->depth.begin(), r->depth.end()), 0.0);
  }
  // Far fewer cell updates.
  EXPECT_LT(local.cell_updates * 3, global.cell_updates) << local.cell_updates << " of " << global.cell_updates;
  // The hydrograph within 1.5 % of the peak in every pass, the peak itself
  // within 0.5 %.
  const double peak = *std::max_element(global.outflow.begin(), global.outflow.end());
  const double local_peak = *std::max_element(local.outflow.begin(), local.outflow.end());
  EXPECT_NEAR(local_peak, peak, 0.005 * peak);
  ASSERT_EQ(local.outflow.size(), global.outflow.size());
  for (std::size_t k = 0; k < global.outflow.size(); ++k)
    EXPECT_NEAR(local.outflow[k], global.outflow[k], 0.015 * peak) << "pass " << k;
}

TEST(LocalSteps, OneAndFourThreadsGiveIdenticalDepths) {
  const int before = omp_get_max_threads();
  omp_set_num_threads(1);
  const vrun one = run_v(half, rows, mm_h, rain_s, 1200.0, local_steps::max_level);
  omp_set_num_threads(4);
  const vrun four = run_v(half, rows, mm_h, rain_s, 1200.0, local_steps::max_level);
  omp_set_num_threads(before);
  EXPECT_EQ(one.depth, four.depth);
  EXPECT_EQ(one.outflow, four.outflow);
  EXPECT_EQ(one.cell_updates, four.cell_updates);
}

// A grid large enough for a team of eight, whose fine region (the channel
// and the cells beside it) is shared by the team too: every team leaves the
// same depths and outflows to the last bit.
TEST(LocalSteps, EveryTeamGivesIdenticalDepths) {
  // 91 x 100 cells, five minutes: the channel's fine region holds about 260
  // cells, enough for eight threads (on a machine busy enough to preempt the
  // team it runs on one, with the same results).
  constexpr int wide = 45, long_rows = 100;
  constexpr double span = 300.0;
  const int before = omp_get_max_threads();
  omp_set_num_threads(1);
  const vrun one = run_v(wide, long_rows, mm_h, rain_s, span, local_steps::max_level);
  EXPECT_GT(one.cell_updates, one.grid_updates);  // the fine region ran
  for (int threads : {2, 3, 8}) {
    omp_set_num_threads(threads);
    const vrun many = run_v(wide, long_rows, mm_h, rain_s, span, local_steps::max_level);
    EXPECT_EQ(one.depth, many.depth) << threads << " threads";
    EXPECT_EQ(one.outflow, many.outflow) << threads << " threads";
    EXPECT_EQ(one.cell_updates, many.cell_updates) << threads << " threads";
  }
  omp_set_num_threads(before);
}

// Dikes in and beside the channel (channel cells' lower faces closed every
// 25 rows, a bank cell's face toward the channel every 30): their faces keep
// their own rules inside the fine region. The water is kept, no depth goes
// below zero, the fine region runs, and 1, 3 and 8 threads give the same
// depths.
TEST(LocalSteps, DikesInTheFineRegionKeepTheWaterOnEveryTeam) {
  constexpr int wide = 45, long_rows = 100;
  auto run = [&](int threads) {
    bench::bench_grid v = torva_test::vcatchment(wide, long_rows);
    const int cols = 2 * wide + 1;
    std::vector<int> dikes(static_cast<std::size_t>(v.n) + 1, 0);
    for (int r = 20; r < long_rows; r += 25) dikes[(r - 1) * cols + wide + 1] = explicit_faces::dike_bottom;
    for (int r = 10; r < long_rows; r += 30) dikes[(r - 1) * cols + wide] = explicit_faces::dike_right;
    overland_routing_state state;
    explicit_grid g = v.view();
    g.dike_mask = dikes.data();
    omp_set_num_threads(threads);
    vrun r = torva_test::rain_on(v, mm_h, rain_s, 600.0,
                                 [&](double dt, int) { return route_explicit_faces(g, dt, state); });
    r.cell_updates = state.cell_updates;
    r.grid_updates = state.substeps * v.n;
    // A closed face carried nothing.
    for (int i = 1; i <= v.n; ++i) {
      if ((dikes[i] & explicit_faces::dike_bottom) != 0) {
        EXPECT_EQ(v.qy[i], 0.0) << "cell " << i;
      }
      if ((dikes[i] & explicit_faces::dike_right) != 0) {
        EXPECT_EQ(v.qx[i], 0.0) << "cell " << i;
      }
    }
    return r;
  };
  const int before = omp_get_max_threads();
  const vrun one = run(1);
  EXPECT_GT(one.cell_updates, one.grid_updates);  // the fine region ran
  EXPECT_NEAR(one.rain, one.out + one.left, 1e-12 * one.rain);
  EXPECT_LE(std::fabs(one.created), 1e-12 * one.rain);
  EXPECT_GE(*std::min_element(one.depth.begin(), one.depth.end()), 0.0);
  for (int threads : {3, 8}) {
    const vrun many = run(threads);
    EXPECT_EQ(one.depth, many.depth) << threads << " threads";
    EXPECT_EQ(one.outflow, many.outflow) << threads << " threads";
  }
  omp_set_num_threads(before);
}

}  // namespace
