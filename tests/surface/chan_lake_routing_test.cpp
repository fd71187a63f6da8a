// Overland routing beside the lakes of the channel network, on hand-made
// lake arrays: the explicit sub-stepped scheme and the one-pass ADE and
// ADE-PC schemes book the water crossing a lake border to the lake, keep the
// lake cells and their extent, conserve the water and give the same results
// on 1 and 4 threads.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "channel/chan_lakes.h"
#include "base/alloc.h"
#include "base/clock.h"
#include "base/error_record.h"
#include "run/exchange_steps.h"
#include "run/model_state.h"
#include "run/overland_verbs.h"
#include "run/overland_view_of.h"
#include "surface/ade_routing.h"
#include "surface/chan_lake_routing.h"
#include "surface/explicit_routing.h"
#include "surface/overland_step.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;

constexpr double start_day = 100.0;

// A rectangular grid numbered row by row on a plane falling by sx toward the
// right and sy toward the bottom, roughness 0.03, with `lakes` channel lakes
// and their arrays, no lake cell yet, channel routing on (no outlet drain).
struct lake_grid {
  std::unique_ptr<model_state> ms = init_model_state();
  int rows, cols, n;
  double dx;

  lake_grid(int r, int c, double cell, int lakes, int overtype, double sx = 0.01, double sy = 0.005)
      : rows(r), cols(c), n(r * c), dx(cell) {
    model_state& m = *ms;
    m.rows = r;
    m.cols = c;
    m.gridsize = dx;
    m.mask = new_2d_int(r + 2, c + 2);
    int k = 0;
    for (int i = 1; i <= r; ++i)
      for (int j = 1; j <= c; ++j) m.mask[i][j] = ++k;
    m.num_cells = n;
    for (auto* a : {&m.rightcon, &m.leftcon, &m.belowcon, &m.abovecon}) alloc_1d_int(*a, n, "neighbours");
    for (int i = 1; i <= r; ++i)
      for (int j = 1; j <= c; ++j) {
        const int id = m.mask[i][j];
        m.rightcon[id] = m.mask[i][j + 1];
        m.leftcon[id] = m.mask[i][j - 1];
        m.belowcon[id] = m.mask[i + 1][j];
        m.abovecon[id] = m.mask[i - 1][j];
      }
    for (auto* a : {&m.elevation, &m.slope_x, &m.slope_y, &m.ov_depth, &m.ov_dh, &m.ov_qx, &m.ov_qy,
                    &m.retention_depth, &m.roughness, &m.ov_xvol, &m.ov_yvol, &m.ov_pred_depth, &m.ov_pred_flux})
      alloc_1d_double(*a, n, "cells");
    for (int i = 1; i <= r; ++i)
      for (int j = 1; j <= c; ++j) m.elevation[m.mask[i][j]] = 10.0 - sx * dx * (j - 1) - sy * dx * (i - 1);
    for (int id = 1; id <= n; ++id) {
      m.roughness[id] = 0.03;
      m.slope_x[id] = sx;
      m.slope_y[id] = sy;
    }
    alloc_1d_int(m.lake_mask, n, "lake_mask");
    for (auto* a : {&m.lake_elev, &m.lake_volume, &m.lake_in_dv, &m.lake_out_dv}) alloc_1d_double(*a, lakes, "lakes");
    m.chan_lakes_on = 1;
    m.lakes.num_lakes = lakes;
    m.chan_explicit = 1;
    m.project.overtype = overtype;
    m.quiet = 1;
    m.running = 1;
    m.ade_sweep = 1;
    m.time_tolerance = clock_tolerance_days;
    m.current_time = start_day;
    clock_set_interval(m.overland_clock, 10.0);
    m.overland_clock.next = start_day;
    m.overland_clock.last = start_day - m.overland_clock.interval_days;
    ms->ov_routing = overland_routing_state{};
    error_record.clear();
  }

  int cell(int r, int c) const { return ms->mask[r][c]; }
  // Floods `cell` by `lake`: its depth is the lake's, which the routing
  // leaves alone.
  void flood(int id, int lake) { ms->lake_mask[id] = lake; }
  void level(int lake, double elev, double volume) {
    ms->lake_elev[lake] = elev;
    ms->lake_volume[lake] = volume;
  }
  // Water on the cells outside the lakes plus the lakes' volumes, m3.
  double water() const {
    double v = 0.0;
    for (int i = 1; i <= n; ++i)
      if (ms->lake_mask[i] == 0) v += ms->ov_depth[i] * dx * dx;
    for (int l = 1; l <= ms->lakes.num_lakes; ++l) v += ms->lake_volume[l];
    return v;
  }
  double route(double dt) {
    return ms->project.overtype == 1 ? route_overland_explicit_chan_lakes(view_of_overland(*ms), dt)
                                     : route_overland_ade(view_of_overland(*ms), dt);
  }
};

struct scheme {
  const char* name;
  int overtype;
};
const scheme schemes[] = {{"explicit", 1}, {"ade", 2}, {"ade-pc", 3}};

// A 1 x 4 strip falling toward a lake in its last cell, whose level lies
// below the ground of the other cells: every scheme moves the water of the
// wet cells into the lake, books it as the lake's inflow and keeps the
// lake cell and the lake's level as they were.
TEST(ChanLakeRouting, CellsDrainingIntoALakeBookTheirVolumeToIt) {
  for (const scheme& s : schemes) {
    SCOPED_TRACE(s.name);
    lake_grid g(1, 4, 10.0, 1, s.overtype, 0.02, 0.0);
    model_state& m = *g.ms;
    g.flood(4, 1);
    g.level(1, m.elevation[4] - 0.5, 500.0);
    m.ov_depth[4] = 0.123;  // whatever the lake cell holds stays
    m.ov_depth[2] = 0.05;
    m.ov_depth[3] = 0.05;
    const double before = g.water();
    for (int k = 0; k < 6; ++k) g.route(10.0);
    const double gained = m.lake_volume[1] - 500.0;
    EXPECT_GT(gained, 0.0);
    EXPECT_DOUBLE_EQ(m.ov_depth[4], 0.123);
    EXPECT_EQ(m.lake_mask[4], 1);
    EXPECT_EQ(m.lake_elev[1], m.elevation[4] - 0.5);
    EXPECT_NEAR(g.water(), before, 1e-9 * before);
    // Each call clears and fills the exchange volumes of its own interval.
    EXPECT_GT(m.lake_in_dv[1], 0.0);
    EXPECT_EQ(m.lake_out_dv[1], 0.0);
    EXPECT_LE(m.lake_in_dv[1], gained + 1e-12);
    EXPECT_EQ(m.ov_qx[4], 0.0);  // no face beyond the grid edge
    EXPECT_GT(m.ov_qx[3], 0.0);  // the border face toward the lake
  }
}

// A lake standing above the ground of a dry bordering cell: the explicit
// scheme gives that cell water at the depth of the lake over its ground,
// books it as the lake's outflow, and takes it from the lake's volume; the
// lake's cells, level and extent do not change (the channel subsystem owns
// them). With the lake below the cell's ground nothing flows.
TEST(ChanLakeRouting, LakeLevelDrivesItsBorderButKeepsItsCellsAndExtent) {
  for (const scheme& s : schemes) {
    SCOPED_TRACE(s.name);
    lake_grid g(1, 2, 10.0, 1, s.overtype, 0.0, 0.0);  // flat ground at 10 m
    model_state& m = *g.ms;
    g.flood(1, 1);
    g.level(1, 10.2, 1000.0);
    m.ov_depth[1] = 0.2;
    const double before = g.water();
    g.route(5.0);
    EXPECT_GT(m.ov_depth[2], 0.0) << "the dry cell beside the higher lake receives water";
    EXPECT_DOUBLE_EQ(m.ov_depth[1], 0.2);
    EXPECT_EQ(m.lake_mask[2], 0);
    EXPECT_EQ(m.lake_elev[1], 10.2);
    EXPECT_GT(m.lake_out_dv[1], 0.0);
    EXPECT_EQ(m.lake_in_dv[1], 0.0);
    EXPECT_NEAR(1000.0 - m.lake_volume[1], m.lake_out_dv[1], 1e-9);
    EXPECT_NEAR(m.ov_depth[2] * 100.0, m.lake_out_dv[1], 1e-9);
    EXPECT_NEAR(g.water(), before, 1e-9 * before);

    lake_grid low(1, 2, 10.0, 1, s.overtype, 0.0, 0.0);
    low.flood(1, 1);
    low.level(1, 9.5, 1000.0);
    low.route(5.0);
    EXPECT_EQ(low.ms->ov_depth[2], 0.0);
    EXPECT_EQ(low.ms->lake_volume[1], 1000.0);
    EXPECT_EQ(low.ms->lake_out_dv[1], 0.0);
  }
}

// Faces inside one lake and between two lakes carry nothing; a dike closes
// a border face.
TEST(ChanLakeRouting, FacesInsideTheLakesAndClosedByADikeCarryNothing) {
  for (const scheme& s : schemes) {
    SCOPED_TRACE(s.name);
    lake_grid g(1, 5, 10.0, 2, s.overtype, 0.02, 0.0);
    model_state& m = *g.ms;
    g.flood(2, 1);
    g.flood(3, 1);
    g.flood(4, 2);
    g.level(1, 12.0, 100.0);
    g.level(2, 9.0, 100.0);
    m.ov_depth[5] = 0.1;
    alloc_1d_int(m.dike_mask, g.n, "dike_mask");
    m.dike_mask[1] = 2;  // right side of cell 1: the border face toward lake 1
    m.project.dike_map_on = 1;
    m.ov_qx[2] = m.ov_qx[3] = 7.0;  // stale values must not survive
    const double before = g.water();
    g.route(10.0);
    EXPECT_EQ(m.ov_qx[1], 0.0);
    EXPECT_EQ(m.ov_qx[2], 0.0);
    EXPECT_EQ(m.ov_qx[3], 0.0);
    EXPECT_EQ(m.ov_depth[1], 0.0);
    EXPECT_EQ(m.lake_volume[1], 100.0);
    EXPECT_NEAR(g.water(), before, 1e-9 * before);
  }
}

// A 12 x 10 slope with three lakes, wet everywhere, routed over several
// calls: the water outside the lakes plus the lake volumes stays what it
// was, every lake's volume change is its inflow less its outflow, and the
// overland step books the exchange volumes into the totals and clears them.
TEST(ChanLakeRouting, MassBalanceClosesAndTheOverlandStepBooksTheExchange) {
  for (const scheme& s : schemes) {
    SCOPED_TRACE(s.name);
    lake_grid g(12, 10, 20.0, 3, s.overtype);
    model_state& m = *g.ms;
    for (int r = 5; r <= 6; ++r)
      for (int c = 4; c <= 5; ++c) g.flood(g.cell(r, c), 1);
    g.flood(g.cell(12, 10), 2);
    g.flood(g.cell(1, 1), 3);
    g.level(1, m.elevation[g.cell(5, 4)] + 0.02, 300.0);
    g.level(2, m.elevation[g.cell(12, 10)] + 0.15, 50.0);  // above one neighbour's ground: spills there
    g.level(3, m.elevation[g.cell(1, 1)] - 0.15, 800.0);   // likewise
    for (int i = 1; i <= g.n; ++i) m.ov_depth[i] = 0.01 + 0.001 * (i % 7);
    const double before = g.water();
    double in = 0.0, out = 0.0;
    double v0[4];
    for (int l = 1; l <= 3; ++l) v0[l] = m.lake_volume[l];
    // The one-pass schemes have no stability control: a short interval.
    const double dt = s.overtype == 1 ? 10.0 : 1.0;
    for (int k = 0; k < 20; ++k) {
      g.route(dt);
      in += m.lake_in_dv[1] + m.lake_in_dv[2] + m.lake_in_dv[3];
      out += m.lake_out_dv[1] + m.lake_out_dv[2] + m.lake_out_dv[3];
      book_chan_lake_exchange(m);
      EXPECT_EQ(m.lake_in_dv[1], 0.0);
      EXPECT_EQ(m.lake_out_dv[3], 0.0);
      m.ade_sweep = m.ade_sweep == 1 ? 2 : 1;
    }
    EXPECT_NEAR(g.water(), before, 1e-9 * before);
    double change = 0.0;
    for (int l = 1; l <= 3; ++l) change += m.lake_volume[l] - v0[l];
    EXPECT_NEAR(change, in - out, 1e-9 * before);
    EXPECT_GT(in, 0.0);
    EXPECT_GT(out, 0.0);
    EXPECT_DOUBLE_EQ(m.ov_to_lakes_total, in);
    EXPECT_DOUBLE_EQ(m.vol_ov_to_lakes, in);
    EXPECT_DOUBLE_EQ(m.lakes_to_ov_total, out);
    EXPECT_DOUBLE_EQ(m.vol_lakes_to_ov, out);
  }
}

// The overland step takes the channel-lake routing for every scheme and
// leaves the border volume for the driver's exchange step, which books it:
// the lake grows by what the wet strip loses.
TEST(ChanLakeRouting, OverlandStepDispatchesAndTheExchangeBooks) {
  for (const scheme& s : schemes) {
    SCOPED_TRACE(s.name);
    lake_grid g(1, 4, 10.0, 1, s.overtype, 0.02, 0.0);
    model_state& m = *g.ms;
    g.flood(4, 1);
    g.level(1, m.elevation[4] - 0.5, 500.0);
    m.ov_depth[3] = 0.05;
    overland_step(m);
    EXPECT_EQ(error_record.code, 0);
    EXPECT_GT(m.lake_volume[1], 500.0);
    EXPECT_NEAR(m.lake_in_dv[1], m.lake_volume[1] - 500.0, 1e-9);
    EXPECT_EQ(m.ov_to_lakes_total, 0.0);
    book_lake_border_volumes(m);
    EXPECT_NEAR(m.ov_to_lakes_total, m.lake_volume[1] - 500.0, 1e-9);
    EXPECT_EQ(m.lake_in_dv[1], 0.0);
    EXPECT_EQ(m.ov_routed, 0);
    EXPECT_EQ(m.outlet_discharge, 0.0);
  }
}

// A deep cell on a steep face draining into a lake: the explicit scheme
// follows it in several sub-steps, and the lake volume and the exchange
// volumes book exactly what the cells lost.
TEST(ChanLakeRouting, ExplicitSubStepsBookWhatTheCellsLostToTheLake) {
  lake_grid g(1, 3, 10.0, 1, 1, 0.05, 0.0);
  model_state& m = *g.ms;
  g.flood(3, 1);
  g.level(1, m.elevation[3], 0.0);
  m.ov_depth[2] = 0.3;  // a deep cell on a steep face
  const double before = g.water();
  g.route(30.0);
  EXPECT_GT(m.ov_routing.substeps, 1);
  EXPECT_GE(m.ov_depth[2], 0.0);
  EXPECT_NEAR(g.water(), before, 1e-9 * before);
  EXPECT_NEAR(m.lake_volume[1], m.lake_in_dv[1] - m.lake_out_dv[1], 1e-9);
  EXPECT_NEAR(m.lake_in_dv[1], (0.3 - m.ov_depth[2] - m.ov_depth[1]) * 100.0, 1e-9);
}

// A lake flag without its arrays is refused with a message instead of
// reading past them.
TEST(ChanLakeRouting, MissingLakeArraysAreReported) {
  lake_grid g(1, 3, 10.0, 1, 1);
  model_state& m = *g.ms;
  m.lake_elev.reset();
  m.ov_depth[1] = 0.1;
  stdout_capture out;
  EXPECT_EQ(route_overland_explicit_chan_lakes(view_of_overland(m), 10.0), -1.0);
  const std::string text = out.finish();
  EXPECT_NE(text.find("lake arrays"), std::string::npos) << text;
  EXPECT_EQ(m.ov_depth[1], 0.1);
  error_record.clear();
}

// One and four threads give identical depths and lake books on a grid large
// enough for the parallel loops.
TEST(ChanLakeRouting, OneAndFourThreadsAgree) {
  struct result {
    std::vector<double> depth, lake;
  };
  auto run = [](int overtype) {
    lake_grid g(50, 50, 10.0, 2, overtype);
    model_state& m = *g.ms;
    for (int r = 20; r <= 24; ++r)
      for (int c = 20; c <= 26; ++c) g.flood(g.cell(r, c), 1);
    for (int c = 40; c <= 50; ++c) g.flood(g.cell(50, c), 2);
    g.level(1, m.elevation[g.cell(24, 26)] + 0.02, 1000.0);  // spills over its lower border
    g.level(2, m.elevation[g.cell(50, 50)] + 0.02, 10.0);
    for (int i = 1; i <= g.n; ++i) m.ov_depth[i] = 0.005 * (1 + i % 5);
    for (int k = 0; k < 5; ++k) {
      g.route(overtype == 1 ? 10.0 : 2.0);
      m.ade_sweep = m.ade_sweep == 1 ? 2 : 1;
    }
    result out;
    out.depth.assign(m.ov_depth.data() + 1, m.ov_depth.data() + g.n + 1);
    for (int l = 1; l <= 2; ++l) {
      out.lake.push_back(m.lake_volume[l]);
      out.lake.push_back(m.lake_in_dv[l]);
      out.lake.push_back(m.lake_out_dv[l]);
    }
    return out;
  };
  ASSERT_GE(50 * 50, parallel_min_cells);
  const int threads = omp_get_max_threads();
  for (const scheme& s : schemes) {
    SCOPED_TRACE(s.name);
    omp_set_num_threads(1);
    const result one = run(s.overtype);
    omp_set_num_threads(4);
    const result four = run(s.overtype);
    omp_set_num_threads(threads);
    ASSERT_EQ(one.depth.size(), four.depth.size());
    for (std::size_t i = 0; i < one.depth.size(); ++i) {
      ASSERT_TRUE(std::isfinite(one.depth[i])) << "cell " << i + 1;
      ASSERT_EQ(one.depth[i], four.depth[i]) << "cell " << i + 1;
    }
    EXPECT_GT(one.lake[1], 0.0);  // lake 1 took water in
    EXPECT_GT(one.lake[2], 0.0);  // and gave some out
    EXPECT_EQ(one.lake, four.lake);
  }
}

}  // namespace
