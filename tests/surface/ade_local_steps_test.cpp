// Local sub-steps of the alternating-direction schemes: a small V-catchment
// whose narrow rough channel needs far shorter sub-steps than its
// hillslopes, routed by ADE and ADE-PC with and without them.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "surface/ade_face_blocks.h"
#include "surface/ade_local_steps.h"
#include "surface/ade_routing.h"
#include "surface/local_work.h"
#include "vcatchment_grid.h"
#include "../../bench/ade_grids.h"

namespace {

using torva_test::vrun;

// ADE (ADE-PC with pc) with local sub-steps up to `levels` (0: none), the
// fine region nesting levels down to `depths` (1: none).
vrun run_v(bool pc, int half, int rows, double mm_h, double rain_s, double total_s, int levels, int depths = 8) {
  bench::bench_grid v = torva_test::vcatchment(half, rows);
  bench::ade_bench_grid a(v);
  const ade_grid g = a.view();
  overland_routing_state state;
  state.ade_local.levels = levels;
  state.ade_local.depths = depths;
  vrun r = torva_test::rain_on(v, mm_h, rain_s, total_s, [&](double dt, int pass) {
    return ade_route(g, dt, pc, nullptr, 1 + pass % 2, state);
  });
  r.cell_updates = state.cell_updates;
  r.fine_updates = state.ade_local.fine_updates;
  r.nested_updates = state.ade_local.nested_updates;
  return r;
}

// The balance closes to rounding, nothing is made by clipping and no depth
// is below zero.
void expect_water_kept(const vrun& r, bool pc) {
  EXPECT_NEAR(r.rain, r.out + r.left, 1e-12 * r.rain) << pc;
  EXPECT_LE(std::fabs(r.created), 1e-12 * r.rain) << pc;
  EXPECT_GE(*std::min_element(r.depth.begin(), r.depth.end()), 0.0) << pc;
}

// The hydrograph of r within 1.5 % of ref's peak in every pass, the peak
// itself within 0.5 %.
void expect_hydrograph_close(const vrun& r, const vrun& ref, bool pc) {
  const double peak = *std::max_element(ref.outflow.begin(), ref.outflow.end());
  const double r_peak = *std::max_element(r.outflow.begin(), r.outflow.end());
  EXPECT_NEAR(r_peak, peak, 0.005 * peak) << pc;
  ASSERT_EQ(r.outflow.size(), ref.outflow.size());
  for (std::size_t k = 0; k < ref.outflow.size(); ++k)
    EXPECT_NEAR(r.outflow[k], ref.outflow[k], 0.015 * peak) << pc << " pass " << k;
}

// 61 x 24 cells, 240 mm/h for 5 minutes, 10 minutes in all: the channel
// fills fast enough to set the scheme's pace within the first minutes.
constexpr int half = 30, rows = 24;
constexpr double mm_h = 240.0, rain_s = 300.0, total_s = 600.0;

// What a face asks of the sub-step, worked by hand on cells of 10 m: the
// scheme's celerity is the kinematic 5/3 (Q / dx) / b, plus on a steep face
// the diffusion 0.7 dx / (2 T), T = 0.25 |dH| dx^2 / |Q| its crossing time;
// a flat face asks its crossing rate 0.7 dx / T besides.
TEST(AdeLocalSteps, AFacesNeedIsTheSchemesCelerityOrForAFlatFacePlusItsCrossingRate) {
  struct need_case {
    double Q, b, dH;
    double scheme, need;
  };
  const double kin = 5.0 / 3.0 * 0.1 / 0.2;
  const need_case cases[] = {
      {1.0, 0.2, 0.1, kin + 7.0 / (2.0 * 2.5), kin + 7.0 / (2.0 * 2.5)},  // steep: T = 2.5 s
      {-1.0, 0.2, -0.1, kin + 7.0 / (2.0 * 2.5), kin + 7.0 / (2.0 * 2.5)},
      {1.0, 0.2, 0.001, kin, kin + 7.0 / 0.025},  // flat: T = 0.025 s
      {0.0, 0.2, 0.1, 0.0, 0.0},                   // nothing flows
  };
  for (const need_case& c : cases) {
    double scheme = -1.0;
    const double need = ade_blocks::face_need(c.Q, c.b, c.dH, 10.0, scheme);
    EXPECT_NEAR(scheme, c.scheme, 1e-12 * (1.0 + c.scheme));
    EXPECT_NEAR(need, c.need, 1e-12 * (1.0 + c.need));
  }
}

TEST(AdeLocalSteps, ANarrowRoughChannelSubCyclesAndKeepsTheWaterAndTheHydrograph) {
  for (const bool pc : {false, true}) {
    const vrun global = run_v(pc, half, rows, mm_h, rain_s, total_s, 0);
    const vrun local = run_v(pc, half, rows, mm_h, rain_s, total_s, local_steps::max_level);
    EXPECT_EQ(global.fine_updates, 0) << pc;
    EXPECT_GT(local.fine_updates, 0) << pc;
    for (const vrun* r : {&global, &local}) expect_water_kept(*r, pc);
    // Fewer cell updates: at most two thirds (the channel sets the pace only
    // after its first minutes).
    EXPECT_LT(local.cell_updates * 3, global.cell_updates * 2) << pc << ": " << local.cell_updates << " of "
                                                           << global.cell_updates;
    expect_hydrograph_close(local, global, pc);
  }
}

// The fine region's cells far slower than its fastest sub-cycle in levels
// of their own: the water is kept to rounding with no depth below zero, the
// region takes fewer cell updates, and the hydrograph stays with the
// region's as one cycle.
TEST(AdeLocalSteps, LevelsNestedInTheFineRegionKeepTheWaterAndTheHydrograph) {
  for (const bool pc : {false, true}) {
    const vrun one = run_v(pc, half, rows, mm_h, rain_s, total_s, local_steps::max_level, 1);
    const vrun nested = run_v(pc, half, rows, mm_h, rain_s, total_s, local_steps::max_level);
    EXPECT_EQ(one.nested_updates, 0) << pc;
    EXPECT_GT(nested.nested_updates, 0) << pc;
    EXPECT_LT(nested.fine_updates, one.fine_updates) << pc;
    expect_water_kept(nested, pc);
    expect_hydrograph_close(nested, one, pc);
  }
}

// The levels of a fine region of 40 cells in a row, worked by hand: 3 cells
// of pace 64 m/s, 10 of 8 and 27 of 1 (bins 0, 3 and 6 below the fastest).
// Cycled as one the region costs 40 updates per sub-step at 64 m/s; nested
// as 1 / 8 / 64 m/s it costs 40/64 + (16 + 2 x 13)/64 for the outer level,
// 13/8 + (16 + 2 x 3)/8 for the middle one and 3 for the fastest, 8.66 in
// all, which every other nesting exceeds. A face counts in the level of the
// shallower of its cells.
TEST(AdeLocalSteps, TheFineRegionNestsItsCellsByTheirPace) {
  bench::bench_grid v = torva_test::vcatchment(half, rows);
  bench::ade_bench_grid a(v);
  const ade_grid g = a.view();
  const int cols = 2 * half + 1, row = 5;
  auto cell = [&](int col) { return (row - 1) * cols + col; };
  auto pace_of = [](int col) { return col >= 5 && col <= 7 ? 64.0 : col >= 8 && col <= 17 ? 8.0 : 1.0; };
  struct nest_case {
    int depths;       // deepest level allowed
    bool all_fast;    // every cell of the region at 64 m/s
    int levels;       // levels expected
  };
  const nest_case cases[] = {{8, false, 3}, {1, false, 1}, {8, true, 1}, {2, false, 2}};
  for (const nest_case& t : cases) {
    ade_local::ade_local_work lw;
    lw.depths = t.depths;
    ade_local::start_call(lw, 30.0, v.n);
    for (int col = 1; col <= 40; ++col) {
      lw.nest[0].cells.push_back(cell(col));
      lw.fine[cell(col)] = 1;
      lw.pace_y[cell(col)] = t.all_fast ? 64.0 : pace_of(col);  // a lower face: the cell below is not fine
    }
    ade_local::nest_levels(g, lw, 64.0);
    ASSERT_EQ(static_cast<int>(lw.nest.size()), t.levels) << t.depths << " " << t.all_fast;
    if (t.levels == 1) {
      EXPECT_EQ(lw.nest[0].celerity, 64.0);
      for (int col = 1; col <= 40; ++col) EXPECT_EQ(lw.fine[cell(col)], 1) << col;
      continue;
    }
    for (int col = 1; col <= 40; ++col) {
      const int expected = pace_of(col) == 64.0 ? t.levels : pace_of(col) == 8.0 ? 2 : 1;
      EXPECT_EQ(lw.fine[cell(col)], expected) << t.depths << ", column " << col;
    }
    // Each level lists its cells in cell order, each with its entry in the
    // level around it.
    for (std::size_t d = 1; d < lw.nest.size(); ++d) {
      const ade_local::fine_level& L = lw.nest[d];
      const ade_local::fine_level& outer = lw.nest[d - 1];
      EXPECT_EQ(L.depth, static_cast<int>(d) + 1);
      ASSERT_EQ(L.parent.size(), L.cells.size());
      for (std::size_t k = 0; k < L.cells.size(); ++k) {
        EXPECT_EQ(outer.cells[L.parent[k]], L.cells[k]);
        if (k > 0) {
          EXPECT_LT(L.cells[k - 1], L.cells[k]);
        }
      }
    }
    EXPECT_EQ(lw.nest[1].cells.size(), 13u);  // the cells of 8 and 64 m/s
    if (t.levels == 3) {
      EXPECT_EQ(lw.nest[0].celerity, 1.0);
      EXPECT_EQ(lw.nest[1].celerity, 8.0);
      EXPECT_EQ(lw.nest[2].celerity, 64.0);
      ASSERT_EQ(lw.nest[2].cells.size(), 3u);
      // Columns 5 to 7 toward their right: 5 and 6 in the fastest level
      // only, 7 toward 8 in the middle level only.
      const ade_local::fine_level& mid = lw.nest[1];
      const ade_local::fine_level& fast = lw.nest[2];
      EXPECT_EQ(mid.next_x[0], 0);
      EXPECT_EQ(mid.next_x[1], 0);
      EXPECT_EQ(mid.next_x[2], cell(8));
      EXPECT_EQ(fast.next_x[0], cell(6));
      EXPECT_EQ(fast.next_x[1], cell(7));
      EXPECT_EQ(fast.next_x[2], 0);
    } else {
      // Two levels at most: the cells of 8 and 64 m/s cycle at 64.
      EXPECT_EQ(lw.nest[1].celerity, 64.0);
    }
  }
}

TEST(AdeLocalSteps, OneAndFourThreadsGiveIdenticalDepths) {
  const int before = omp_get_max_threads();
  for (const bool pc : {false, true}) {
    omp_set_num_threads(1);
    const vrun one = run_v(pc, half, rows, mm_h, rain_s, total_s, local_steps::max_level);
    omp_set_num_threads(4);
    const vrun four = run_v(pc, half, rows, mm_h, rain_s, total_s, local_steps::max_level);
    EXPECT_GT(one.fine_updates, 0) << pc;
    EXPECT_EQ(one.depth, four.depth) << pc;
    EXPECT_EQ(one.outflow, four.outflow) << pc;
    EXPECT_EQ(one.cell_updates, four.cell_updates) << pc;
  }
  omp_set_num_threads(before);
}

// A grid large enough for a team of eight (91 x 100 cells) whose channel
// sub-cycles within the first minutes: every team leaves the same depths,
// outflows and counts to the last bit, every time (a thread that raced
// another gave different sub-step counts from one run to the next).
TEST(AdeLocalSteps, EveryTeamGivesIdenticalDepths) {
  constexpr int wide = 45, long_rows = 100;
  constexpr double span = 150.0;
  const int before = omp_get_max_threads();
  for (const bool pc : {false, true}) {
    omp_set_num_threads(1);
    const vrun one = run_v(pc, wide, long_rows, mm_h, rain_s, span, local_steps::max_level);
    EXPECT_GT(one.fine_updates, 0) << pc;
    EXPECT_GT(one.nested_updates, 0) << pc;
    for (int threads : {2, 3, 8})
      for (int again = 0; again < 2; ++again) {
        omp_set_num_threads(threads);
        const vrun many = run_v(pc, wide, long_rows, mm_h, rain_s, span, local_steps::max_level);
        EXPECT_EQ(one.depth, many.depth) << pc << ", " << threads << " threads";
        EXPECT_EQ(one.outflow, many.outflow) << pc << ", " << threads << " threads";
        EXPECT_EQ(one.cell_updates, many.cell_updates) << pc << ", " << threads << " threads";
      }
  }
  omp_set_num_threads(before);
}

// Dikes in and beside the channel (channel cells' lower faces closed every
// 25 rows, a bank cell's face toward the channel every 30): their faces keep
// their own rules inside the fine region, on the depths and on ADE-PC's
// predicted depths. The water is kept, no depth goes below zero, a closed
// face carries nothing, and 1, 3 and 8 threads give the same depths.
TEST(AdeLocalSteps, DikesInTheFineRegionKeepTheWaterOnEveryTeam) {
  constexpr int wide = 45, long_rows = 100;
  constexpr double span = 150.0;
  const int before = omp_get_max_threads();
  for (const bool pc : {false, true}) {
    auto run = [&](int threads) {
      bench::bench_grid v = torva_test::vcatchment(wide, long_rows);
      const int cols = 2 * wide + 1;
      v.dike.assign(static_cast<std::size_t>(v.n) + 1, 0);
      for (int r = 20; r < long_rows; r += 25) v.dike[(r - 1) * cols + wide + 1] = 4;  // the lower face
      for (int r = 10; r < long_rows; r += 30) v.dike[(r - 1) * cols + wide] = 2;      // the right face
      bench::ade_bench_grid a(v);
      const ade_grid g = a.view();
      overland_routing_state state;
      omp_set_num_threads(threads);
      vrun r = torva_test::rain_on(v, mm_h, rain_s, span, [&](double dt, int pass) {
        return ade_route(g, dt, pc, nullptr, 1 + pass % 2, state);
      });
      r.fine_updates = state.ade_local.fine_updates;
      for (int i = 1; i <= v.n; ++i) {
        if ((v.dike[i] & 4) != 0) {
          EXPECT_EQ(v.qy[i], 0.0) << pc << ", cell " << i;
        }
        if ((v.dike[i] & 2) != 0) {
          EXPECT_EQ(v.qx[i], 0.0) << pc << ", cell " << i;
        }
      }
      return r;
    };
    const vrun one = run(1);
    EXPECT_GT(one.fine_updates, 0) << pc;
    EXPECT_NEAR(one.rain, one.out + one.left, 1e-12 * one.rain) << pc;
    EXPECT_LE(std::fabs(one.created), 1e-12 * one.rain) << pc;
    EXPECT_GE(*std::min_element(one.depth.begin(), one.depth.end()), 0.0) << pc;
    for (int threads : {3, 8}) {
      const vrun many = run(threads);
      EXPECT_EQ(one.depth, many.depth) << pc << ", " << threads << " threads";
      EXPECT_EQ(one.outflow, many.outflow) << pc << ", " << threads << " threads";
    }
  }
  omp_set_num_threads(before);
}

}  // namespace
