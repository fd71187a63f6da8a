// Explicit overland routing and the overland step on small hand-built grids:
// the face rules, the sub-step division, the outlet, the low spots, the
// boundary conditions, the step's checks and clocks, and whole runs of a
// tilted plane under uniform rain.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "input/mapping_tables.h"
#include "base/alloc.h"
#include "base/clock.h"
#include "base/error_record.h"
#include "run/exchange_steps.h"
#include "run/model_state.h"
#include "run/overland_verbs.h"
#include "run/overland_view_of.h"
#include "base/thread_count.h"
#include "surface/explicit_routing.h"
#include "surface/overland_step.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;

constexpr double start_day = 100.0;  // Julian day of the first pass

// The overland step's rows of the time loop, in their order: the step, the
// erosion, the end of a dry surface.
void overland_pass(model_state& m) {
  overland_step(m);
  erode_routed_surface(m);
  settle_dry_surface(m);
}

// A rectangular grid of active cells numbered row by row, with the arrays
// the overland step uses, roughness 0.03, an outlet at the last cell with
// slope 0.01, and an overland clock due now with interval dt.
class grid {
 public:
  grid(int rows, int cols, double dx, double dt = 10.0) : rows_(rows), cols_(cols) {
    model_state& m = *ms;
    m.rows = rows;
    m.cols = cols;
    m.gridsize = dx;
    m.general.gridsize = dx;
    m.mask = new_2d_int(rows + 1, cols + 1);
    int n = 0;
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c) m.mask[r][c] = ++n;
    m.num_cells = n;
    for (auto* a : {&m.rightcon, &m.leftcon, &m.belowcon, &m.abovecon}) alloc_1d_int(*a, n, "neighbours");
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c) {
        const int i = m.mask[r][c];
        m.rightcon[i] = m.mask[r][c + 1];
        m.leftcon[i] = m.mask[r][c - 1];
        m.belowcon[i] = m.mask[r + 1][c];
        m.abovecon[i] = m.mask[r - 1][c];
      }
    for (auto* a : {&m.elevation, &m.slope_x, &m.slope_y, &m.ov_depth, &m.ov_dh, &m.ov_qx, &m.ov_qy, &m.retention_depth,
                    &m.roughness, &m.max_depth, &m.ov_xvol, &m.ov_yvol})
      alloc_1d_double(*a, n, "cells");
    for (int i = 1; i <= n; ++i) m.roughness[i] = 0.03;
    m.outlet_cell = n;
    m.outlet_slope = 0.01;
    m.project.overtype = 1;
    m.quiet = 1;  // the tests that read the messages turn them on
    m.running = 1;
    m.time_tolerance = clock_tolerance_days;
    m.current_time = start_day;
    clock_set_interval(m.overland_clock, dt);
    m.overland_clock.next = start_day;
    m.overland_clock.last = start_day - m.overland_clock.interval_days;
    ms->ov_routing = overland_routing_state{};
    error_record.clear();
  }

  // A plane falling by sx toward the right and sy toward the bottom, with
  // the slopes the grid set-up derives from it.
  void plane(double sx, double sy) {
    model_state& m = *ms;
    const double dx = m.gridsize;
    for (int r = 1; r <= rows_; ++r)
      for (int c = 1; c <= cols_; ++c) m.elevation[cell(r, c)] = 10.0 - sx * dx * (c - 1) - sy * dx * (r - 1);
    for (int i = 1; i <= m.num_cells; ++i) {
      m.slope_x[i] = m.rightcon[i] ? (m.elevation[i] - m.elevation[m.rightcon[i]]) / dx : m.slope_x[i - 1];
      const int b = m.belowcon[i];
      if (b) {
        m.slope_y[i] = (m.elevation[i] - m.elevation[b]) / dx;
        if (!m.belowcon[b]) m.slope_y[b] = m.slope_y[i];
      }
    }
  }

  int cell(int r, int c) const { return ms->mask[r][c]; }
  double total_depth() const {
    double s = 0.0;
    for (int i = 1; i <= ms->num_cells; ++i) s += ms->ov_depth[i];
    return s;
  }
  // Moves the model time on by one overland interval.
  void next_pass() { ms->current_time += ms->overland_clock.interval_days; }

  std::unique_ptr<model_state> ms = init_model_state();

 private:
  int rows_, cols_;
};

// ---- Faces ----

TEST(ExplicitFaces, NothingFlowsBelowRetentionButTheOutletStillDrains) {
  grid g(2, 2, 10.0);
  g.plane(0.01, 0.01);
  model_state& m = *g.ms;
  for (int i = 1; i <= 4; ++i) {
    m.retention_depth[i] = 0.05;
    m.ov_depth[i] = 0.01 * i;  // 0.01 .. 0.04, all below retention
  }
  m.ov_qx[1] = 7.0;  // a stale value
  const double v = route_overland_explicit(view_of_overland(m), 10.0);
  for (int i = 0; i <= 4; ++i) {
    EXPECT_EQ(m.ov_qx[i], 0.0) << i;
    EXPECT_EQ(m.ov_qy[i], 0.0) << i;
  }
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(m.ov_depth[i], 0.01 * i);
  // The outlet formula takes the whole depth, retention included.
  const double q = std::pow(0.04, 1.666667) * std::sqrt(0.01) * 10.0 / 0.03;
  EXPECT_NEAR(v, q * 10.0, 1e-15);
  EXPECT_NEAR(m.ov_depth[4], 0.04 - q * 10.0 / 100.0, 1e-15);
}

TEST(ExplicitFaces, ACellBelowRetentionIsFilledOnlyOverItsNeighboursFaces) {
  // One row: 1 - 2 - 3. Cell 2 is below its retention; 1 and 3 are deeper.
  grid g(1, 3, 10.0);
  model_state& m = *g.ms;
  m.outlet_cell = 0;  // no drain
  m.chan_explicit = 1;
  for (int i = 1; i <= 3; ++i) m.retention_depth[i] = 0.02;
  m.ov_depth[1] = 0.05;
  m.ov_depth[2] = 0.01;
  m.ov_depth[3] = 0.05;
  route_overland_explicit(view_of_overland(m), 1.0);
  EXPECT_GT(m.ov_qx[1], 0.0);  // cell 1 owns the face 1-2 and drains into 2
  EXPECT_EQ(m.ov_qx[2], 0.0);  // cell 2's own face does not carry 3's water
  EXPECT_NEAR(m.ov_depth[3], 0.05, 0.0);
  EXPECT_NEAR(m.ov_depth[2], 0.01 + m.ov_qx[1] / 10.0 * 1.0 / 10.0, 1e-15);
  EXPECT_NEAR(g.total_depth(), 0.11, 1e-15);
}

TEST(ExplicitFaces, ADikeOnTheRightSideClosesTheXFace) {
  grid g(1, 2, 10.0);
  model_state& m = *g.ms;
  m.outlet_cell = 0;
  m.chan_explicit = 1;
  m.project.dike_map_on = 1;
  alloc_1d_int(m.dike_mask, 2, "dike_mask");
  m.ov_depth[1] = 0.1;
  m.ov_depth[2] = 0.5;  // deeper on the right: the face would flow leftwards

  m.dike_mask[2] = 8;  // a dike on the neighbour's left side alone does not close it
  route_overland_explicit(view_of_overland(m), 1.0);
  EXPECT_LT(m.ov_qx[1], 0.0);

  m.ov_depth[1] = 0.1;
  m.ov_depth[2] = 0.5;
  m.dike_mask[1] = 2;
  route_overland_explicit(view_of_overland(m), 1.0);
  EXPECT_EQ(m.ov_qx[1], 0.0);
  EXPECT_EQ(m.ov_depth[1], 0.1);
  EXPECT_EQ(m.ov_depth[2], 0.5);
}

TEST(ExplicitFaces, AWetlandCellFlowsByItsOwnLaw) {
  grid g(1, 2, 10.0);
  model_state& m = *g.ms;
  m.outlet_cell = 0;
  m.chan_explicit = 1;
  m.wetlands = 1;
  alloc_1d_int(m.wetland_mask, 2, "wetland_mask");
  m.wetland_count = 1;
  m.wetland_props = array1d<wetland_props>(std::make_unique<wetland_props[]>(2), 2);
  m.wetland_props[1].dw = 0.1;
  m.wetland_props[1].kw = 0.5;
  m.wetland_props[1].ds = 0.3;
  m.wetland_props[1].ks = 0.2;
  m.wetland_props[1].nw = 0.1;
  m.wetland_mask[1] = 1;
  m.slope_x[1] = 0.01;
  m.retention_depth[1] = 0.5;  // a plain cell this shallow would not flow
  m.ov_depth[1] = 0.08;
  route_overland_explicit(view_of_overland(m), 1.0);
  const double sf = 0.01 + 0.08 / 10.0 + 1e-30;
  EXPECT_NEAR(m.ov_qx[1], sf * 0.08 * 0.5 * 10.0, 1e-15);  // m3/s after the call
}

// ---- Sub-steps ----

// The face scheme's view of a grid without dikes or wetlands.
explicit_grid view(model_state& m) {
  explicit_grid eg;
  eg.cells = m.num_cells;
  eg.dx = m.gridsize;
  eg.rightcon = m.rightcon.data();
  eg.belowcon = m.belowcon.data();
  eg.leftcon = m.leftcon.data();
  eg.abovecon = m.abovecon.data();
  eg.slope_x = m.slope_x.data();
  eg.slope_y = m.slope_y.data();
  eg.retention = m.retention_depth.data();
  eg.roughness = m.roughness.data();
  eg.depth = m.ov_depth.data();
  eg.qx = m.ov_qx.data();
  eg.qy = m.ov_qy.data();
  return eg;
}

// Two cells on a steep face; cell 1 holds `depth`, cell 2 is dry.
void steep_pair(grid& g, double depth) {
  model_state& m = *g.ms;
  m.outlet_cell = 0;
  m.chan_explicit = 1;
  m.slope_x[1] = 0.01;
  m.ov_depth[1] = depth;
  m.ov_depth[2] = 0.0;
}

TEST(ExplicitSubsteps, TheFastestFaceSetsEqualSubStepsThatCoverTheInterval) {
  // A 0.05 m sheet on a bed slope of 0.01 beside a dry 10 m cell: friction
  // slope 0.01 + 0.05 / 10, Manning discharge q = sqrt(0.015)/0.03 x
  // 0.05^(5/3); the stable sub-step combines the Courant sub-step
  // 0.7 x 10 / (5/3 q / 0.05) with the diffusion limit of the face, the
  // time it takes to even out 0.375 of the 0.15 m between the surfaces,
  // 0.375 x 0.15 x 10 / q: 1 / s = 1 / courant + 1 / diffusion.
  grid g(1, 2, 10.0, 30.0);
  steep_pair(g, 0.05);
  model_state& m = *g.ms;
  const double q = std::sqrt(0.015) / 0.03 * std::pow(0.05, 5.0 / 3.0);
  const double stable = 1.0 / (1.0 / (0.7 * 10.0 / (5.0 / 3.0 * q / 0.05)) + 1.0 / (0.375 * 0.15 * 10.0 / q));
  struct row {
    double dt;
    int substeps;  // of the first sub-step's length dt / substeps
  } rows[] = {{0.9 * stable, 1}, {1.5 * stable, 2}, {2.5 * stable, 3}};
  for (const row& c : rows) {
    m.ov_depth[1] = 0.05;
    m.ov_depth[2] = 0.0;
    const routing_report r = route_explicit_faces(view(m), c.dt, m.ov_routing);
    EXPECT_FALSE(r.too_small);
    // The sub-steps shorten no further as the cell drains: the first one is
    // the shortest.
    EXPECT_NEAR(r.substep, c.dt / c.substeps, 1e-12) << c.dt;
    EXPECT_LE(r.substeps, c.substeps) << c.dt;
    EXPECT_NEAR(r.routed, c.dt, 1e-9);
    EXPECT_NEAR(g.total_depth(), 0.05, 1e-15);
    EXPECT_GE(m.ov_depth[1], 0.0);
  }
}

TEST(ExplicitSubsteps, ADeepCellNeverGivesMoreThanItHolds) {
  // One metre of water above a dry neighbour 10 cm lower: the faces follow
  // the flow in many sub-steps, no depth goes below zero, water is kept.
  grid g(1, 2, 10.0, 30.0);
  steep_pair(g, 1.0);
  model_state& m = *g.ms;
  const routing_report r = route_explicit_faces(view(m), 30.0, m.ov_routing);
  EXPECT_GT(r.substeps, 1);
  EXPECT_GE(m.ov_depth[1], 0.0);
  EXPECT_GE(m.ov_depth[2], 0.0);
  EXPECT_NEAR(g.total_depth(), 1.0, 1e-14);
  EXPECT_EQ(r.created, 0.0);
}

TEST(ExplicitSubsteps, AFlowNeedingLessThanAMillisecondStopsWithItsCell) {
  grid g(1, 2, 10.0, 30.0);
  steep_pair(g, 1.0);
  model_state& m = *g.ms;
  m.roughness[1] = 1e-9;
  const routing_report r = route_explicit_faces(view(m), 30.0, m.ov_routing);
  EXPECT_TRUE(r.too_small);
  EXPECT_EQ(r.cell, 1);
  EXPECT_EQ(r.depth, 1.0);
  EXPECT_LT(r.needed, 0.001);
  stdout_capture out;
  report_too_small_substep(r);
  const std::string text = out.finish();
  EXPECT_NE(text.find("cell 1 (depth 1.0000 m)"), std::string::npos) << text;
  EXPECT_EQ(error_record.stop, 1);
  error_record.clear();
}

// A grid large enough to be shared by several threads (80 x 80 cells), a
// plane flatter than the slope that sizes the sub-step, water on its lower
// part only, in cells beside dry ones (faces that even out their surfaces
// within a sub-step call the limiter's pass, which leaves the dry blocks
// as they are), and the outlet draining at the last cell: every team
// leaves the same depths, interval discharges and outlet volume to the
// last bit, and a flow too fast to follow stops at the same cell; so do
// teams whose blocks start far from even shares (as after calls in which
// one processor ran slow).
TEST(ExplicitSubsteps, EveryTeamLeavesTheSameBits) {
  struct team_result {
    std::vector<double> depth, qx, qy;
    double outlet = 0.0;
    long long substeps = 0;
    int stop_cell = 0;
  };
  auto route_with = [](int threads, bool skewed = false) {
    grid g(80, 80, 10.0, 30.0);
    g.plane(0.0005, 0.0002);
    model_state& m = *g.ms;
    for (int i = 1; i <= m.num_cells; ++i) m.ov_depth[i] = i > 4400 && (i * 7919) % 5 < 2 ? 0.002 * (i % 11) : 0.0;
    if (skewed) {
      const int team = loop_threads_of(m.num_cells, threads);
      EXPECT_LT(torva_test::skew_shares(m.ov_routing.block_shares, team), 0.5 / team) << threads;
    }
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    team_result r;
    for (int call = 0; call < 6; ++call) r.outlet += route_overland_explicit(view_of_overland(m), 30.0);
    r.depth.assign(m.ov_depth.data(), m.ov_depth.data() + m.num_cells + 1);
    r.qx.assign(m.ov_qx.data(), m.ov_qx.data() + m.num_cells + 1);
    r.qy.assign(m.ov_qy.data(), m.ov_qy.data() + m.num_cells + 1);
    r.substeps = m.ov_routing.substeps;
    m.roughness[3000] = 1e-9;  // a face far too fast, away from the first cells
    m.ov_depth[3000] = 0.5;
    r.stop_cell = route_explicit_faces(view(m), 30.0, m.ov_routing).cell;
    omp_set_num_threads(before);
    return r;
  };
  // A team whose threads wait for one that never comes, or sub-steps that never
  // end, fail here rather than hold the suite.
  const auto bounded = [&](int threads, bool skewed) {
    team_result r;
    torva_test::finish_within(120.0, "the explicit routing of the team test", [&] { r = route_with(threads, skewed); });
    return r;
  };
  const team_result one = bounded(1, false);
  EXPECT_GT(one.outlet, 0.0);
  EXPECT_GT(one.substeps, 6);
  EXPECT_EQ(one.stop_cell, 3000);
  for (const auto& [threads, skewed] : std::vector<std::pair<int, bool>>{{2, false}, {3, false}, {8, false}, {3, true}, {8, true}}) {
    const team_result many = bounded(threads, skewed);
    EXPECT_EQ(many.depth, one.depth) << threads << " threads, skewed " << skewed;
    EXPECT_EQ(many.qx, one.qx) << threads << " threads, skewed " << skewed;
    EXPECT_EQ(many.qy, one.qy) << threads << " threads, skewed " << skewed;
    EXPECT_EQ(many.outlet, one.outlet) << threads << " threads, skewed " << skewed;
    EXPECT_EQ(many.substeps, one.substeps) << threads << " threads, skewed " << skewed;
    EXPECT_EQ(many.stop_cell, one.stop_cell) << threads << " threads, skewed " << skewed;
  }
}

// ---- Outlet and low spots ----

TEST(ExplicitOutlet, DrainsAtNormalDepthAndNeverMoreThanItHolds) {
  grid g(1, 1, 30.0);
  model_state& m = *g.ms;
  m.roughness[1] = 0.05;
  m.ov_depth[1] = 0.1;
  const double q = std::pow(0.1, 1.666667) * 0.1 * 30.0 / 0.05;
  EXPECT_NEAR(route_overland_explicit(view_of_overland(m), 10.0), q * 10.0, 1e-12);
  EXPECT_NEAR(m.ov_depth[1], 0.1 - q * 10.0 / 900.0, 1e-15);

  // Over an hour the outlet drains in sub-steps that follow its falling
  // depth: what left and what stays make up what it held.
  m.ov_depth[1] = 0.1;
  const double out = route_overland_explicit(view_of_overland(m), 3600.0);
  EXPECT_GT(out, 80.0);
  EXPECT_GE(m.ov_depth[1], 0.0);
  EXPECT_NEAR(out + m.ov_depth[1] * 900.0, 90.0, 1e-9);

  m.ov_depth[1] = 0.0;  // a dry outlet gives nothing
  EXPECT_EQ(route_overland_explicit(view_of_overland(m), 10.0), 0.0);
  EXPECT_EQ(m.ov_depth[1], 0.0);

  m.ov_depth[1] = 0.1;
  m.chan_explicit = 1;  // with a channel network the water leaves through it
  EXPECT_EQ(route_overland_explicit(view_of_overland(m), 10.0), 0.0);
  EXPECT_EQ(m.ov_depth[1], 0.1);
}

// The outlet is the last cell of a 2 x 2 block and stands 0.5 m above its
// two neighbours (cell 1 as high, dry). Its 1 cm of water leaves over the
// outlet and back over both faces, each at the same rate (outlet slope
// 0.051 = the faces' friction slope): at a sub-step near the stable one the
// three together ask for more than the cell holds. Every scheme keeps every
// depth at or above zero, makes no water and closes the balance; the
// explicit scheme scales the faces and the outlet together, so the outlet
// takes its share Q_out / (Q_out + 2 Q_face) of the 1 m3 (to half a
// percent, whatever the sub-steps; a limiter blind to the outlet leaves it
// what the faces did not take, 0.19 m3).
TEST(ExplicitOutlet, AnOutletEmptiedOverItsFacesTakesItsShare) {
  for (int overtype : {1, 2, 3}) {
    SCOPED_TRACE(overtype);
    grid g(2, 2, 10.0, 600.0);
    model_state& m = *g.ms;
    m.project.overtype = overtype;
    alloc_1d_double(m.ov_pred_depth, 4, "cells");
    alloc_1d_double(m.ov_pred_flux, 4, "cells");
    const double elevation[] = {10.5, 10.0, 10.0, 10.5};
    for (int i = 1; i <= 4; ++i) m.elevation[i] = elevation[i - 1];
    m.slope_x[1] = m.slope_y[1] = 0.05;
    m.slope_y[2] = m.slope_x[3] = -0.05;
    m.outlet_slope = 0.051;
    m.ov_depth[4] = 0.01;
    overland_pass(m);
    ASSERT_EQ(error_record.code, 0);
    for (int i = 1; i <= 4; ++i) EXPECT_GE(m.ov_depth[i], 0.0) << i;
    EXPECT_LT(m.ov_cleanup_total, 1e-12);
    EXPECT_NEAR(g.total_depth() * 100.0 + m.tot_outlet_vol, 1.0, 1e-12);
    if (overtype == 1) {
      const double q_out = std::pow(0.01, 1.666667) * std::sqrt(0.051) * 10.0 / 0.03;
      const double q_face = std::sqrt(0.051) / 0.03 * std::pow(0.01, 5.0 / 3.0) * 10.0;
      EXPECT_NEAR(m.tot_outlet_vol, q_out / (q_out + 2.0 * q_face), 0.005);
    }
  }
}

// Two cells in a row with a dike between them and a low spot on cell 1's
// right side.
void diked_pair(grid& g, double crest) {
  model_state& m = *g.ms;
  m.outlet_cell = 0;
  m.chan_explicit = 1;
  m.project.dike_map_on = 1;
  alloc_1d_int(m.dike_mask, 2, "dike_mask");
  m.dike_mask[1] = 2;
  m.dike_mask[2] = 8;
  m.elevation[1] = 10.0;
  m.elevation[2] = 10.0;
  m.low_spot_count = 1;
  m.low_spots.assign(2, low_spot{});
  m.low_spots[1] = low_spot{1, 1, 2, 0.5, crest, 0.0};
}

TEST(ExplicitLowSpots, WaterCrossesTheDikeOverTheLowSpot) {
  grid g(1, 2, 30.0, 60.0);
  diked_pair(g, 10.25);
  model_state& m = *g.ms;
  m.ov_depth[1] = 0.30;  // surface 10.30
  m.ov_depth[2] = 0.20;  // surface 10.20
  route_overland_explicit(view_of_overland(m), 60.0);
  const double d = 1.48 * std::pow(0.05, 1.5) * 60.0 * 0.5 / 30.0;
  EXPECT_EQ(m.ov_qx[1], 0.0);  // the face itself stays closed
  EXPECT_NEAR(m.ov_depth[1], 0.30 - d, 1e-12);
  EXPECT_NEAR(m.ov_depth[2], 0.20 + d, 1e-12);
  EXPECT_NEAR(m.low_spots[1].spot_flow, 0.5 * 1.48 * std::pow(0.05, 1.5) * 30.0, 1e-12);
}

TEST(ExplicitLowSpots, ALongIntervalNeverOvershoots) {
  grid g(1, 2, 10.0, 3600.0);
  diked_pair(g, 10.1);
  model_state& m = *g.ms;
  m.ov_depth[1] = 0.6;
  m.ov_depth[2] = 0.0;
  route_overland_explicit(view_of_overland(m), 3600.0);
  // At most the 0.5 m above the crest, at most half the 0.6 m difference.
  EXPECT_NEAR(m.ov_depth[1], 0.3, 1e-12);
  EXPECT_NEAR(m.ov_depth[2], 0.3, 1e-12);
  EXPECT_GE(m.ov_depth[1], 0.0);
}

TEST(ExplicitLowSpots, NoFlowBelowTheCrestOrWithinAMillimetre) {
  grid g(1, 2, 10.0, 60.0);
  diked_pair(g, 10.5);
  model_state& m = *g.ms;
  m.low_spots[1].spot_flow = 3.0;
  m.ov_depth[1] = 0.4;
  route_overland_explicit(view_of_overland(m), 60.0);
  EXPECT_EQ(m.ov_depth[1], 0.4);
  EXPECT_EQ(m.low_spots[1].spot_flow, 0.0);

  m.low_spots[1].crest_elev = 10.0;
  m.ov_depth[1] = 0.5;
  m.ov_depth[2] = 0.5 - 0.0009;
  route_overland_explicit(view_of_overland(m), 60.0);
  EXPECT_EQ(m.ov_depth[1], 0.5);
}

TEST(ExplicitLowSpots, ALakeSideTradesThroughItsPendingVolume) {
  grid g(1, 2, 10.0, 3600.0);
  diked_pair(g, 10.2);
  model_state& m = *g.ms;
  array1d<int> lake_of_cell;
  alloc_1d_int(lake_of_cell, 2, "lake");
  lake_of_cell[1] = 1;
  std::vector<olake_data> lakes(2);
  lakes[1].wse = 10.5;
  embankment_flow(3600.0, 10.0, m.mask, m.elevation.data(), m.ov_depth.data(), 1, m.low_spots, lake_of_cell.data(),
                  &lakes);
  // Half the 0.5 m difference crosses; the lake cell's own depth is not touched.
  EXPECT_NEAR(m.ov_depth[2], 0.25, 1e-12);
  EXPECT_EQ(m.ov_depth[1], 0.0);
  EXPECT_NEAR(lakes[1].pending_change, -25.0, 1e-10);
}

TEST(ExplicitLowSpots, ASpotOutsideTheGridIsSkipped) {
  grid g(1, 2, 10.0, 60.0);
  diked_pair(g, 10.1);
  model_state& m = *g.ms;
  m.low_spots[1].spot_row = 5;
  m.ov_depth[1] = 0.6;
  route_overland_explicit(view_of_overland(m), 60.0);
  EXPECT_EQ(m.ov_depth[1], 0.6);
  m.low_spots[1].spot_row = 1;
  m.low_spots[1].side = 8;  // across the left side lies the border
  route_overland_explicit(view_of_overland(m), 60.0);
  EXPECT_EQ(m.ov_depth[1], 0.6);
}

// ---- Boundary conditions ----

struct boundary_case {
  const char* name;
  int type;
  double value;
  double depth_before;
  double depth_after;
  ov_boundary_volumes moved;
};

class OverlandBoundary : public ::testing::TestWithParam<boundary_case> {};

// A 1 x 3 row of 30 m cells at elevation 10; the boundary sits on the
// corner cell 1 (open on the top, bottom and left) and dt is 60 s.
TEST_P(OverlandBoundary, MovesTheCellAndBooksTheVolume) {
  const boundary_case& c = GetParam();
  grid g(1, 3, 30.0);
  model_state& m = *g.ms;
  for (int i = 1; i <= 3; ++i) m.elevation[i] = 10.0;
  array1d<int> type;
  array1d<double> value;
  alloc_1d_int(type, 3, "type");
  alloc_1d_double(value, 3, "value");
  type[1] = c.type;
  value[1] = c.value;
  m.ov_depth[1] = c.depth_before;
  ov_boundary_volumes v;
  v.head_in = 1.0;  // the totals are added to
  const int bad =
      apply_ov_boundary(3, m.ov_depth.data(), m.elevation.data(), 60.0, 30.0, m.roughness.data(), m.rightcon.data(),
                        m.leftcon.data(), m.belowcon.data(), m.abovecon.data(), type.data(), value.data(), v);
  EXPECT_EQ(bad, 0);
  EXPECT_NEAR(m.ov_depth[1], c.depth_after, 1e-14);
  EXPECT_NEAR(v.slope_out, c.moved.slope_out, 1e-10);
  EXPECT_NEAR(v.head_out, c.moved.head_out, 1e-10);
  EXPECT_NEAR(v.head_in, 1.0 + c.moved.head_in, 1e-10);
  EXPECT_NEAR(v.flow_in, c.moved.flow_in, 1e-10);
}

const double q1 = std::pow(0.1, 1.666667) * std::sqrt(0.0001) * 30.0 / 0.03;  // one edge at 0.1 m

INSTANTIATE_TEST_SUITE_P(
    Types, OverlandBoundary,
    ::testing::Values(
        // Three open edges drain three times the single-edge outflow.
        boundary_case{"normal_depth_corner", 1, 0.0001, 0.1, 0.1 - 3 * q1 * 60.0 / 900.0, {3 * q1 * 60.0, 0, 0, 0}},
        // When that is more than the cell holds, it is emptied and exactly its water counts.
        boundary_case{"normal_depth_emptied", 1, 1.0, 0.01, 0.0, {0.01 * 900.0, 0, 0, 0}},
        boundary_case{"normal_depth_dry", 1, 0.01, -0.001, -0.001, {0, 0, 0, 0}},
        boundary_case{"level_above", 2, 10.25, 0.1, 0.25, {0, 0, 0.15 * 900.0, 0}},
        boundary_case{"level_below_ground", 2, 9.5, 0.1, 0.0, {0, 0.1 * 900.0, 0, 0}},
        boundary_case{"inflow_cfs", 4, 1.0, 0.0, 60.0 * 0.0283168466 / 900.0, {0, 0, 0, 60.0 * 0.0283168466}},
        boundary_case{"inflow_cms", 5, 0.5, 0.1, 0.1 + 30.0 / 900.0, {0, 0, 0, 30.0}},
        boundary_case{"other_type", 9, 5.0, 0.1, 0.1, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OverlandBoundaryValues, TypesOneAndTwoTakeTheirParameter) {
  array1d<int> type;
  array1d<double> param, value;
  alloc_1d_int(type, 4, "type");
  alloc_1d_double(param, 4, "param");
  alloc_1d_double(value, 4, "value");
  const int types[] = {0, 1, 2, 0, 7};
  for (int i = 1; i <= 4; ++i) {
    type[i] = types[i];
    param[i] = 0.5 * i;
    value[i] = 99.0;
  }
  std::unique_ptr<model_state> ms = init_model_state();
  eval_ov_boundary(*ms, 4, type.data(), param.data(), value.data(), start_day);
  EXPECT_EQ(value[1], 0.5);
  EXPECT_EQ(value[2], 1.0);
  EXPECT_EQ(value[3], 0.0);
  EXPECT_EQ(value[4], 0.0);
}

// ---- The overland step ----

TEST(OverlandStep, AClockThatIsNotDueChangesNothing) {
  grid g(2, 2, 10.0);
  g.plane(0.01, 0.01);
  model_state& m = *g.ms;
  m.ov_depth[1] = 0.1;
  m.overland_clock.next = start_day + 1.0;
  const process_clock before = m.overland_clock;
  overland_pass(m);
  EXPECT_EQ(m.ov_depth[1], 0.1);
  EXPECT_EQ(m.overland_clock.next, before.next);
  EXPECT_EQ(m.overland_clock.last, before.last);
}

TEST(OverlandStep, ADrySurfaceRoutesNothingButTheClockMoves) {
  grid g(2, 2, 10.0);
  g.plane(0.01, 0.01);
  model_state& m = *g.ms;
  m.project.flood_grid_on = 1;
  m.max_depth[1] = 0.7;
  m.outlet_discharge = 5.0;
  m.ade_sweep = 1;
  overland_pass(m);
  EXPECT_EQ(m.outlet_discharge, 0.0);
  EXPECT_EQ(m.max_depth[1], 0.7);
  EXPECT_EQ(m.ade_sweep, 1);
  EXPECT_EQ(g.ms->ov_routing.calls, 0);  // the routing did not run
  EXPECT_EQ(m.overland_clock.last, start_day);
  EXPECT_NEAR(m.overland_clock.next, start_day + 10.0 / 86400.0, 1e-12);
}

TEST(OverlandStep, BooksTheOutletVolumeWithoutAChannelNetwork) {
  grid g(1, 1, 30.0, 60.0);
  model_state& m = *g.ms;
  m.roughness[1] = 0.3;
  m.ov_depth[1] = 0.1;
  m.ov_con_trans = 1;
  m.project.flood_grid_on = 1;
  m.event_outlet_vol = 1.0;
  m.tot_outlet_vol = 2.0;
  overland_pass(m);
  const double v = std::pow(0.1, 1.666667) * 0.1 * 30.0 / 0.3 * 60.0;
  EXPECT_NEAR(m.outlet_discharge, v / 60.0, 1e-9);
  EXPECT_NEAR(m.event_outlet_vol, 1.0 + v, 1e-9);
  EXPECT_NEAR(m.tot_outlet_vol, 2.0 + v, 1e-9);
  EXPECT_NEAR(m.contam_out_vol, v, 1e-9);
  EXPECT_NEAR(m.max_depth[1], 0.1 - v / 900.0, 1e-12);
  EXPECT_EQ(m.ade_sweep, 2);
  EXPECT_EQ(m.ov_water_present, 1);
}

TEST(OverlandStep, TheAdeSchemeLeavesTheMeanFaceDischargesOfTheInterval) {
  grid g(1, 2, 10.0);
  model_state& m = *g.ms;
  m.project.overtype = 2;
  alloc_1d_double(m.ov_pred_depth, 2, "cells");
  alloc_1d_double(m.ov_pred_flux, 2, "cells");
  m.ov_depth[1] = 0.1;
  m.ov_xvol[1] = 30.0;  // left from before: the interval starts its own volumes
  m.ov_yvol[2] = -5.0;
  overland_pass(m);
  // Cell 1 gives its water to the outlet cell 2 over its x face only.
  EXPECT_GT(m.ov_qx[1], 0.0);
  EXPECT_NEAR(m.ov_qx[1] * 10.0, (0.1 - m.ov_depth[1]) * 100.0, 1e-9);
  EXPECT_EQ(m.ov_qy[2], 0.0);
  EXPECT_EQ(m.ade_sweep, 2);
}

TEST(OverlandStep, BoundariesActOnlyWithTheCard) {
  grid g(1, 2, 10.0);
  model_state& m = *g.ms;
  m.chan_explicit = 1;
  alloc_1d_int(m.boundary_type, 2, "boundary_type");
  alloc_1d_double(m.boundary_value, 2, "boundary_value");
  alloc_1d_double(m.boundary_param, 2, "boundary_param");
  m.boundary_type[1] = 2;
  m.boundary_param[1] = 10.3;
  m.elevation[1] = 10.0;
  overland_pass(m);
  EXPECT_EQ(m.ov_depth[1], 0.0);
  EXPECT_EQ(m.vol_head_bound_in, 0.0);

  m.project.ov_boundary = 1;
  g.next_pass();
  overland_pass(m);
  EXPECT_NEAR(m.vol_head_bound_in, 0.3 * 100.0, 1e-10);
  EXPECT_EQ(m.boundary_value[1], 10.3);
}

TEST(OverlandStep, ANegativeNormalDepthSlopeStopsTheRun) {
  grid g(1, 2, 10.0);
  model_state& m = *g.ms;
  m.project.ov_boundary = 1;
  alloc_1d_int(m.boundary_type, 2, "boundary_type");
  alloc_1d_double(m.boundary_value, 2, "boundary_value");
  alloc_1d_double(m.boundary_param, 2, "boundary_param");
  m.boundary_type[2] = 1;
  m.boundary_param[2] = -0.01;
  m.ov_depth[2] = 0.2;
  stdout_capture out;
  overland_pass(m);
  const std::string text = out.finish();
  EXPECT_NE(text.find("grid cell 2 has a slope of -0.01"), std::string::npos) << text;
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_EQ(m.ov_depth[2], 0.2);
  EXPECT_EQ(m.overland_clock.next, start_day);  // not advanced
}

TEST(OverlandStep, ANonRealDepthBeforeRoutingStopsWithoutAdvancingTheClock) {
  grid g(2, 2, 10.0);
  model_state& m = *g.ms;
  m.ov_depth[3] = std::nan("");
  stdout_capture out;
  overland_pass(m);
  EXPECT_EQ(out.finish(),
            "A non-real overland flow water depth has been detected in cell 3 after applying overland boundary "
            "conditions and overland pumping.\n\n");
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_EQ(m.overland_clock.next, start_day);
}

TEST(OverlandStep, ANonRealDepthAfterRoutingStopsWithTheClockAdvanced) {
  grid g(1, 2, 10.0);
  model_state& m = *g.ms;
  m.chan_explicit = 1;
  m.slope_x[1] = 0.01;
  m.ov_depth[1] = 0.1;
  m.roughness[1] = std::nan("");  // the face of cell 1 turns its water into NaN
  stdout_capture out;
  overland_pass(m);
  EXPECT_EQ(out.finish(),
            "A non-real overland flow water depth has been detected in cell 1 after overland flow routing.\n\n");
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_EQ(m.overland_clock.last, start_day);
}

TEST(OverlandStep, ASingleEventEndsWhenTheRunoffIsOver) {
  grid g(1, 2, 10.0);
  model_state& m = *g.ms;
  m.rain_volume = 100.0;
  m.event_in_progress = 1;

  // Without a channel network the step never ends the event.
  overland_pass(m);
  EXPECT_EQ(m.running, 1);

  // With channel routing, but rain still falling: goes on.
  m.chan_explicit = 1;
  m.rain_falling = 1;
  g.next_pass();
  overland_pass(m);
  EXPECT_EQ(m.running, 1);

  // Water left on the surface: goes on.
  m.rain_falling = 0;
  m.ov_depth[1] = 0.001;
  g.next_pass();
  overland_pass(m);
  EXPECT_EQ(m.running, 1);

  m.ov_depth[1] = 0.0;
  m.ov_depth[2] = 0.0;
  g.next_pass();
  stdout_capture out;
  overland_pass(m);
  EXPECT_EQ(out.finish(), "Rainfall for this event has ended.\n");
  EXPECT_EQ(m.running, 0);
  EXPECT_EQ(m.event_ended, 1);
  EXPECT_EQ(m.event_in_progress, 0);
}

TEST(OverlandStep, ALongTermDrySpellWaitsForTheNextEvent) {
  grid g(1, 2, 10.0);
  model_state& m = *g.ms;
  m.long_term = 1;
  m.ov_active = 1;
  m.num_events = 3;
  m.event_number = 1;
  m.event_start_times[1] = start_day + 2.0;
  m.infil = &infil_method_of(infil_type::green_ampt);
  clock_set_interval(m.infiltration_clock, 10.0);
  overland_pass(m);
  EXPECT_EQ(m.ov_active, 0);
  EXPECT_EQ(m.overland_clock.next, start_day + 2.0);
  EXPECT_NEAR(m.overland_clock.last, start_day + 2.0 - 10.0 / 86400.0, 1e-12);
  EXPECT_EQ(m.infiltration_clock.next, m.overland_clock.next);
  EXPECT_EQ(m.infiltration_clock.last, m.overland_clock.last);

  // No event left: the surface waits for good rather than running at once.
  m.event_number = 3;
  m.current_time = start_day + 2.0;
  overland_pass(m);
  EXPECT_FALSE(clock_due(m.overland_clock, start_day + 100.0, m.time_tolerance));
}

TEST(OverlandStep, NoDrySpellWhileTheWaterTableIsAtTheSurface) {
  grid g(1, 2, 10.0);
  model_state& m = *g.ms;
  m.long_term = 1;
  m.ov_active = 1;
  m.num_events = 3;
  m.event_number = 1;
  m.event_start_times[1] = start_day + 2.0;
  m.gw_at_surface = 1;
  overland_pass(m);
  EXPECT_EQ(m.ov_active, 1);
  EXPECT_NEAR(m.overland_clock.next, start_day + 10.0 / 86400.0, 1e-12);
}

// ---- Tilted plane under uniform rain ----

struct plane_run {
  std::vector<double> outlet_q;  // per pass
  std::vector<double> depth;     // final depths
  double rain = 0.0, out = 0.0, left = 0.0;
  ov_boundary_volumes bound;
};

// A rows x cols plane of 10 m cells falling by sx toward the right and sy
// toward the bottom, the outlet at the lower right corner; 36 mm/h of rain
// for rain_s seconds, then a recession until total_s, in passes of 10 s.
plane_run run_plane(int rows, int cols, double sx, double sy, double rain_s, double total_s, bool boundaries = false) {
  grid g(rows, cols, 10.0);
  g.plane(sx, sy);
  model_state& m = *g.ms;
  m.quiet = 1;
  if (boundaries) {
    m.project.ov_boundary = 1;
    alloc_1d_int(m.boundary_type, m.num_cells, "boundary_type");
    alloc_1d_double(m.boundary_value, m.num_cells, "boundary_value");
    alloc_1d_double(m.boundary_param, m.num_cells, "boundary_param");
    const int drain = g.cell(rows / 2, 1);  // normal-depth outflow over the left edge
    m.boundary_type[drain] = 1;
    m.boundary_param[drain] = 0.02;
    const int level = g.cell(1, cols);  // a pond held 2 cm above the ground
    m.boundary_type[level] = 2;
    m.boundary_param[level] = m.elevation[level] + 0.02;
  }
  const double dt = 10.0;
  const double rate = 36.0 / 1000.0 / 3600.0;  // m/s
  const double area = 100.0;
  plane_run r;
  for (double t = 0.0; t < total_s - 1e-9; t += dt) {
    if (t < rain_s) {
      for (int i = 1; i <= m.num_cells; ++i) m.ov_depth[i] += rate * dt;
      r.rain += rate * dt * area * m.num_cells;
    }
    overland_pass(m);
    r.outlet_q.push_back(m.outlet_discharge);
    g.next_pass();
  }
  r.out = m.tot_outlet_vol;
  for (int i = 1; i <= m.num_cells; ++i) {
    r.left += m.ov_depth[i] * area;
    r.depth.push_back(m.ov_depth[i]);
  }
  r.bound = {m.vol_slope_bound_out, m.vol_head_bound_out, m.vol_head_bound_in, m.vol_flow_bound_in};
  return r;
}

TEST(TiltedPlane, ReachesAndHoldsTheEquilibriumOutflow) {
  const plane_run r = run_plane(6, 10, 0.02, 0.005, 2 * 3600.0, 3 * 3600.0);
  const double equilibrium = 36.0 / 1000.0 / 3600.0 * 6000.0;  // rain x area, m3/s
  // Over the last hour of rain the outflow stays within 0.1 percent.
  const int end_of_rain = 2 * 360;
  for (int k = end_of_rain - 360; k < end_of_rain; ++k)
    ASSERT_NEAR(r.outlet_q[k], equilibrium, 0.001 * equilibrium) << "pass " << k;
  // The recession drains the plane.
  EXPECT_LT(r.outlet_q.back(), 0.1 * equilibrium);
  // Mass balance.
  EXPECT_NEAR(r.rain, r.out + r.left, 1e-9 * r.rain);
}

// The outlet volume of every pass of pass_s seconds of a strip of `cells`
// cells of side dx on bed slope s0 (roughness n, no retention) that starts
// with depth h0 everywhere and drains over its last cell at normal depth:
// the same faces (friction slope s0 less the depth gradient, Manning flow
// of the upwind depth) integrated by forward Euler at 0.05 s, far below
// any limit of the strip's flow.
std::vector<double> fine_step_strip(int cells, double dx, double s0, double n, double h0, double pass_s,
                                    int passes) {
  std::vector<double> h(static_cast<std::size_t>(cells), h0), q(static_cast<std::size_t>(cells), 0.0);
  std::vector<double> out;
  const double step = 0.05;
  const int steps = static_cast<int>(std::lround(pass_s / step));
  for (int p = 0; p < passes; ++p) {
    double volume = 0.0;
    for (int k = 0; k < steps; ++k) {
      for (int i = 0; i + 1 < cells; ++i) {
        const double sf = s0 - (h[i + 1] - h[i]) / dx;
        const double b = sf >= 0.0 ? h[i] : h[i + 1];
        q[i] = (sf >= 0.0 ? 1.0 : -1.0) * std::sqrt(std::fabs(sf)) / n * std::pow(b, 5.0 / 3.0);
      }
      const double outlet = std::pow(h[cells - 1], 1.666667) * std::sqrt(s0) * dx / n;
      for (int i = 0; i < cells; ++i) {
        const double in = i > 0 ? q[i - 1] : 0.0;
        const double own = i + 1 < cells ? q[i] : 0.0;
        h[i] += (in - own) * step / dx;
      }
      h[cells - 1] -= outlet * step / (dx * dx);
      volume += outlet * step;
    }
    out.push_back(volume);
  }
  return out;
}

// A strip of ten 10 m cells on the mild slope 0.002 holding 2 cm drains
// over its last cell. The upper cells empty first, so the depth gradient
// takes a good share of the friction slope: each pass's outlet volume at
// the user's 60 s step stays within 5 percent of the fine-step reference
// (3.6 percent at worst), where a depth gradient of the wrong sign departs
// by 9 to 14 percent on the falling limb. Every path that computes a face's
// friction slope is run: the explicit faces in vector lanes, the explicit
// faces one by one (cells with a dike on their outer side), and the
// alternating-direction schemes.
TEST(TiltedPlane, AMildStripRecedesLikeTheFineStepReference) {
  constexpr int cells = 10, passes = 15;
  constexpr double s0 = 0.002, h0 = 0.02, dt = 60.0;
  const std::vector<double> reference = fine_step_strip(cells, 10.0, s0, 0.03, h0, dt, passes);
  struct path {
    const char* name;
    int overtype;
    bool diked;
  } paths[] = {{"explicit", 1, false}, {"explicit, one by one", 1, true}, {"ADE", 2, false}, {"ADE-PC", 3, false}};
  for (const path& p : paths) {
    grid g(1, cells, 10.0, dt);
    g.plane(s0, 0.0);
    model_state& m = *g.ms;
    m.project.overtype = p.overtype;
    m.outlet_slope = s0;
    alloc_1d_double(m.ov_pred_depth, cells, "cells");
    alloc_1d_double(m.ov_pred_flux, cells, "cells");
    if (p.diked) {
      m.project.dike_map_on = 1;
      alloc_1d_int(m.dike_mask, cells, "dike_mask");
      for (int i = 1; i <= cells; ++i) m.dike_mask[i] = 1;  // on the top side, where no neighbour is
    }
    for (int i = 1; i <= cells; ++i) m.ov_depth[i] = h0;
    double before = 0.0;
    for (std::size_t k = 0; k < reference.size(); ++k) {
      overland_pass(m);
      g.next_pass();
      const double volume = m.tot_outlet_vol - before;
      before = m.tot_outlet_vol;
      EXPECT_NEAR(volume, reference[k], 0.05 * reference[k]) << p.name << ", pass " << k;
    }
  }
}

TEST(TiltedPlane, TheTransposedPlaneGivesTheSameHydrograph) {
  const plane_run a = run_plane(6, 10, 0.02, 0.005, 3600.0, 7200.0);
  const plane_run b = run_plane(10, 6, 0.005, 0.02, 3600.0, 7200.0);
  ASSERT_EQ(a.outlet_q.size(), b.outlet_q.size());
  for (std::size_t k = 0; k < a.outlet_q.size(); ++k)
    ASSERT_NEAR(a.outlet_q[k], b.outlet_q[k], 1e-12 * (1.0 + a.outlet_q[k])) << "pass " << k;
}

TEST(TiltedPlane, MassBalanceClosesWithBoundaries) {
  const plane_run r = run_plane(6, 10, 0.02, 0.005, 2 * 3600.0, 3 * 3600.0, true);
  EXPECT_GT(r.bound.slope_out, 0.0);
  EXPECT_GT(r.bound.head_in + r.bound.head_out, 0.0);
  const double in = r.rain + r.bound.head_in + r.bound.flow_in;
  const double out = r.out + r.left + r.bound.slope_out + r.bound.head_out;
  EXPECT_NEAR(in, out, 1e-3 * in);
  EXPECT_NEAR(in, out, 1e-9 * in);  // in fact to rounding
}

TEST(TiltedPlane, OneAndFourThreadsGiveIdenticalDepths) {
  ASSERT_GE(48 * 50, parallel_min_cells);
  const int before = omp_get_max_threads();
  omp_set_num_threads(1);
  // Large enough for the cell loops to run in parallel.
  const plane_run one = run_plane(48, 50, 0.02, 0.01, 600.0, 900.0, true);
  omp_set_num_threads(4);
  const plane_run four = run_plane(48, 50, 0.02, 0.01, 600.0, 900.0, true);
  omp_set_num_threads(before);
  ASSERT_EQ(one.depth.size(), four.depth.size());
  for (std::size_t i = 0; i < one.depth.size(); ++i) EXPECT_EQ(one.depth[i], four.depth[i]) << "cell " << i + 1;
  EXPECT_EQ(one.outlet_q, four.outlet_q);
  EXPECT_NEAR(one.bound.slope_out, four.bound.slope_out, 1e-9);
}

}  // namespace

namespace {

// ---- Ponded water at a long step ----

// A flat grid with uneven water, a closed bowl and a 0.5 m mound on one
// 10 m cell, routed at 60 s by every scheme without an outlet: the depth
// array never holds a value below zero, nothing is made by clipping, the
// water is conserved to 0.01 % and levels out (no checkerboard).
TEST(PondedWater, NoDepthBelowZeroAndTheWaterIsKept) {
  enum class shape { flat, bowl, mound };
  for (shape sh : {shape::flat, shape::bowl, shape::mound})
    for (int overtype : {1, 2, 3}) {
      grid g(20, 20, 10.0, 60.0);
      model_state& m = *g.ms;
      m.project.overtype = overtype;
      m.chan_explicit = 1;  // no outlet drain: the water stays
      alloc_1d_double(m.ov_pred_depth, m.num_cells, "cells");
      alloc_1d_double(m.ov_pred_flux, m.num_cells, "cells");
      for (int r = 1; r <= 20; ++r)
        for (int c = 1; c <= 20; ++c) {
          const int i = g.cell(r, c);
          const double dr = r - 10.5, dc = c - 10.5;
          m.elevation[i] = sh == shape::bowl ? 0.002 * (dr * dr + dc * dc) : 0.0;
          m.ov_depth[i] = sh == shape::flat ? 0.05 + 0.04 * ((r + c) % 2) : sh == shape::bowl ? 0.02 : 0.0;
        }
      if (sh == shape::mound) m.ov_depth[g.cell(10, 10)] = 0.5;
      g.plane(0.0, 0.0);  // bed slopes of the flat ground...
      if (sh == shape::bowl)  // ...or of the bowl
        for (int i = 1; i <= m.num_cells; ++i) {
          m.slope_x[i] = m.rightcon[i] ? (m.elevation[i] - m.elevation[m.rightcon[i]]) / 10.0 : 0.0;
          m.slope_y[i] = m.belowcon[i] ? (m.elevation[i] - m.elevation[m.belowcon[i]]) / 10.0 : 0.0;
        }
      const double before = g.total_depth();
      for (int call = 0; call < 120; ++call) {
        overland_pass(m);
        g.next_pass();
        for (int i = 1; i <= m.num_cells; ++i)
          ASSERT_GE(m.ov_depth[i], 0.0) << static_cast<int>(sh) << " " << overtype << " call " << call;
      }
      EXPECT_EQ(error_record.code, 0);
      EXPECT_LT(m.ov_cleanup_total, 1e-6) << static_cast<int>(sh) << " " << overtype;  // round-off only
      EXPECT_NEAR(g.total_depth(), before, 1e-4 * before) << static_cast<int>(sh) << " " << overtype;
      if (sh == shape::flat) {
        // Two hours at 60 s even out the 4 cm checkerboard.
        double lo = 1e9, hi = -1e9;
        for (int i = 1; i <= m.num_cells; ++i) {
          lo = std::min(lo, m.ov_depth[i]);
          hi = std::max(hi, m.ov_depth[i]);
        }
        EXPECT_LT(hi - lo, 0.004) << overtype;
      }
    }
}

}  // namespace
