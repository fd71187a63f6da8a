// Local sub-steps of the alternating-direction schemes: a small V-catchment
// whose narrow rough channel needs far shorter sub-steps than its
// hillslopes, routed by ADE and ADE-PC with and without them.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "surface/ade_routing.h"
#include "surface/local_work.h"
#include "vcatchment_grid.h"
#include "../../bench/ade_grids.h"

namespace {

struct vrun {
  std::vector<double> outflow;  // m3/s, mean of each pass
  std::vector<double> depth;
  double rain = 0.0, out = 0.0, left = 0.0, created = 0.0;
  long long cell_updates = 0, fine_updates = 0;
};

// Rain of `mm_h` for rain_s seconds, then a recession until total_s, in
// passes of 30 s; `levels` 0 routes at the grid's sub-step throughout.
vrun run_v(bool pc, int half, int rows, double mm_h, double rain_s, double total_s, int levels) {
  bench::bench_grid v = torva_test::vcatchment(half, rows);
  bench::ade_bench_grid a(v);
  const ade_grid g = a.view();
  overland_routing_state state;
  state.ade_local.levels = levels;
  const double dt = 30.0;
  const double area = v.dx * v.dx;
  const double rate = mm_h / 1000.0 / 3600.0;
  vrun r;
  int call = 0;
  for (double t = 0.0; t < total_s - 1e-9; t += dt, ++call) {
    if (t < rain_s) {
      for (int i = 1; i <= v.n; ++i) v.depth[i] += rate * dt;
      r.rain += rate * dt * area * v.n;
    }
    const routing_report rep = ade_route(g, dt, pc, nullptr, 1 + call % 2, state);
    EXPECT_FALSE(rep.too_small);
    r.out += rep.outlet_volume;
    r.created += rep.created;
    r.outflow.push_back(rep.outlet_volume / dt);
  }
  for (int i = 1; i <= v.n; ++i) {
    r.left += v.depth[i] * area;
    r.depth.push_back(v.depth[i]);
  }
  r.cell_updates = state.cell_updates;
  r.fine_updates = state.ade_local.fine_updates;
  return r;
}

// 61 x 24 cells, 240 mm/h for 5 minutes, 10 minutes in all: the channel
// fills fast enough to set the scheme's pace within the first minutes.
constexpr int half = 30, rows = 24;
constexpr double mm_h = 240.0, rain_s = 300.0, total_s = 600.0;

TEST(AdeLocalSteps, ANarrowRoughChannelSubCyclesAndKeepsTheWaterAndTheHydrograph) {
  for (const bool pc : {false, true}) {
    const vrun global = run_v(pc, half, rows, mm_h, rain_s, total_s, 0);
    const vrun local = run_v(pc, half, rows, mm_h, rain_s, total_s, local_steps::max_level);
    EXPECT_EQ(global.fine_updates, 0) << pc;
    EXPECT_GT(local.fine_updates, 0) << pc;
    for (const vrun* r : {&global, &local}) {
      // The balance closes to rounding, nothing is made by clipping and no
      // depth is below zero.
      EXPECT_NEAR(r->rain, r->out + r->left, 1e-12 * r->rain) << pc;
      EXPECT_LE(std::fabs(r->created), 1e-12 * r->rain) << pc;
      EXPECT_GE(*std::min_element(r->depth.begin(), r->depth.end()), 0.0) << pc;
    }
    // Fewer cell updates: at most two thirds (the channel sets the pace only
    // after its first minutes).
    EXPECT_LT(local.cell_updates * 3, global.cell_updates * 2) << pc << ": " << local.cell_updates << " of "
                                                           << global.cell_updates;
    // The hydrograph within 1.5 % of the peak in every pass, the peak itself
    // within 0.5 %.
    const double peak = *std::max_element(global.outflow.begin(), global.outflow.end());
    const double local_peak = *std::max_element(local.outflow.begin(), local.outflow.end());
    EXPECT_NEAR(local_peak, peak, 0.005 * peak) << pc;
    ASSERT_EQ(local.outflow.size(), global.outflow.size());
    for (std::size_t k = 0; k < global.outflow.size(); ++k)
      EXPECT_NEAR(local.outflow[k], global.outflow[k], 0.015 * peak) << pc << " pass " << k;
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

}  // namespace
