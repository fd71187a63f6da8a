// The alternating-direction schemes beside overland lakes on small
// hand-built grids: a lake at rest stays at rest, a lake in a bowl fills
// with rain and spreads while the water balances, and the outlet never
// gives more than it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/error_record.h"
#include "run/model_state.h"
#include "run/overland_verbs.h"
#include "run/overland_view_of.h"
#include "surface/ade_routing.h"
#include "surface/olake_extent.h"

namespace {

// A square grid of n x n active cells numbered row by row with the overland
// arrays, roughness 0.05, overland lakes on (no lake yet) and the outlet at
// the last cell with slope 0.01.
struct lake_grid {
  lake_grid(int size, double dx, int overtype) : size(size) {
    model_state& m = *ms;
    m.rows = size;
    m.cols = size;
    m.gridsize = dx;
    m.mask = new_2d_int(size + 2, size + 2);
    int n = 0;
    for (int r = 1; r <= size; ++r)
      for (int c = 1; c <= size; ++c) m.mask[r][c] = ++n;
    m.num_cells = n;
    for (auto* a : {&m.rightcon, &m.leftcon, &m.belowcon, &m.abovecon, &m.oland_lake_mask, &m.oland_lake_new})
      alloc_1d_int(*a, n, "cells");
    for (int r = 1; r <= size; ++r)
      for (int c = 1; c <= size; ++c) {
        const int i = m.mask[r][c];
        m.rightcon[i] = m.mask[r][c + 1];
        m.leftcon[i] = m.mask[r][c - 1];
        m.belowcon[i] = m.mask[r + 1][c];
        m.abovecon[i] = m.mask[r - 1][c];
      }
    for (auto* a : {&m.elevation, &m.ov_depth, &m.ov_dh, &m.ov_qx, &m.ov_qy, &m.ov_xvol, &m.ov_yvol,
                    &m.ov_pred_depth, &m.ov_pred_flux, &m.retention_depth, &m.roughness})
      alloc_1d_double(*a, n, "cells");
    for (int i = 1; i <= n; ++i) m.roughness[i] = 0.05;
    m.outlet_cell = n;
    m.outlet_slope = 0.01;
    m.project.overtype = overtype;
    m.project.overland_lake_map_on = 1;
    m.olakes.assign(2, olake_data{});
    m.ade_sweep = 1;
    error_record.clear();
  }

  int cell(int r, int c) const { return ms->mask[r][c]; }
  double area() const { return ms->gridsize * ms->gridsize; }

  // Makes cell i part of lake 1 from the start.
  void in_lake(int i) {
    ms->oland_lake_mask[i] = 1;
    ms->oland_lake_new[i] = 1;
    ms->olakes[1].cell_count += 1;
  }
  void set_level(double wse) {
    ms->olakes[1].wse = wse;
    ms->olakes[1].min_wse = wse;
  }

  // Water held by the lake cells (level over ground) and by the other cells.
  double lake_volume() const {
    double v = 0.0;
    for (int i = 1; i <= ms->num_cells; ++i)
      if (ms->oland_lake_new[i] > 0) v += (ms->olakes[1].wse - ms->elevation[i]) * area();
    return v;
  }
  double cell_volume() const {
    double v = 0.0;
    for (int i = 1; i <= ms->num_cells; ++i)
      if (ms->oland_lake_new[i] == 0) v += ms->ov_depth[i] * area();
    return v;
  }
  int lake_cells() const {
    int k = 0;
    for (int i = 1; i <= ms->num_cells; ++i) k += ms->oland_lake_new[i] > 0;
    return k;
  }

  // One overland interval as the run does it: rain (m) on every cell (on a
  // lake cell into the lake only), the routing, then the lake step. Returns
  // the outlet volume.
  double step(double dt, double rain) {
    model_state& m = *ms;
    for (int i = 1; i <= m.num_cells; ++i) {
      if (m.oland_lake_new[i] > 0)
        m.olakes[1].pending_change += rain * area();
      else
        m.ov_depth[i] += rain;
    }
    const double out = route_overland_ade(view_of_overland(m), dt);
    m.ade_sweep = m.ade_sweep == 1 ? 2 : 1;
    m.olake_step_needed = 1;
    olake_step(m);
    return out;
  }

  int size;
  std::unique_ptr<model_state> ms = init_model_state();
};

std::string printed(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", v);
  return text;
}

class AdeLakes : public ::testing::TestWithParam<int> {};

// A 5 x 5 basin: a rim at 11 m, an inner 3 x 3 floor at 9 m filled by the
// lake to 10 m, except one inner cell at 9.9 m outside the lake holding
// 0.1 m (its surface level with the lake). Without rain nothing moves.
TEST_P(AdeLakes, LakeAtRestKeepsItsVolume) {
  lake_grid g(5, 10.0, GetParam());
  model_state& m = *g.ms;
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 5; ++c) {
      const int i = g.cell(r, c);
      const bool inner = r >= 2 && r <= 4 && c >= 2 && c <= 4;
      m.elevation[i] = inner ? 9.0 : 11.0;
      if (inner && !(r == 2 && c == 2)) g.in_lake(i);
    }
  m.elevation[g.cell(2, 2)] = 9.9;
  m.ov_depth[g.cell(2, 2)] = 0.1;
  g.set_level(10.0);
  const double lake0 = g.lake_volume();
  const double cells0 = g.cell_volume();
  double out = 0.0;
  for (int s = 0; s < 20; ++s) out += g.step(60.0, 0.0);
  EXPECT_EQ(error_record.stop, 0);
  EXPECT_EQ(out, 0.0);
  EXPECT_EQ(g.lake_cells(), 8);
  EXPECT_EQ(printed(m.olakes[1].wse), "10.000000");
  EXPECT_EQ(printed(g.lake_volume()), printed(lake0));
  EXPECT_EQ(printed(g.cell_volume()), printed(cells0));
  EXPECT_EQ(printed(m.ov_depth[g.cell(2, 2)]), "0.100000");
  for (int i = 1; i <= m.num_cells; ++i) {
    EXPECT_EQ(m.ov_qx[i], 0.0) << i;
    EXPECT_EQ(m.ov_qy[i], 0.0) << i;
  }
}

// A 7 x 7 bowl (lowest in the middle) with a small lake on the middle cell;
// rain for an hour. The lake rises and takes in cells of the bowl. The
// water the lake step booked into the lake, the cells and the outlet
// together hold exactly the rain; the lake's level over its cells matches
// that volume up to the level grouping of the lake step.
TEST_P(AdeLakes, LakeInABowlRisesWithRainAndBalances) {
  lake_grid g(7, 10.0, GetParam());
  model_state& m = *g.ms;
  for (int r = 1; r <= 7; ++r)
    for (int c = 1; c <= 7; ++c)
      m.elevation[g.cell(r, c)] = 10.0 + 0.05 * ((r - 4) * (r - 4) + (c - 4) * (c - 4));
  g.in_lake(g.cell(4, 4));
  g.set_level(10.02);
  const double lake0 = g.lake_volume();
  const double start = lake0 + g.cell_volume();
  const double dt = 30.0, rain = 0.05 / 3600.0 * dt;  // 50 mm/h
  double out = 0.0, rained = 0.0;
  for (int s = 0; s < 120; ++s) {
    out += g.step(dt, rain);
    rained += rain * g.area() * m.num_cells;
    ASSERT_EQ(error_record.stop, 0) << "step " << s;
  }
  // Rain on the lake alone would lift it by 5 cm; the bowl's runoff lifts
  // it by some 25 cm over about 21 cells.
  EXPECT_GT(m.olakes[1].wse, 10.2);
  // The lake takes in a neighbour whose water surface lies below its new
  // level. A ring cell passing the bowl's runoff into the lake stands above
  // it by the head that drives the flow: the plain scheme drains such a cell
  // within a pass, so the rising lake finds it below its level and takes it
  // in (21 cells); the predictor-corrector scheme moves the mean of the
  // discharge at the start and at the predicted, emptied depth (half), so
  // the outer rings keep their runoff standing a fraction of a millimetre
  // above the lake as it rises past their ground, and stay out (9 cells).
  // Either way a cell left out below the level holds its water at the
  // lake's level: the same surface, booked on the cells instead of the lake.
  EXPECT_GE(g.lake_cells(), GetParam() == 2 ? 21 : 9);
  for (int i = 1; i <= m.num_cells; ++i)
    if (m.oland_lake_new[i] == 0 && m.elevation[i] < m.olakes[1].wse) {
      const double surface = m.elevation[i] + m.ov_depth[i];
      EXPECT_GE(surface, m.olakes[1].wse) << i;
      EXPECT_LT(surface, m.olakes[1].wse + 0.002) << i;
    }
  EXPECT_GT(out, 0.0);
  const double booked = lake0 + m.olake_inflow_total - m.olake_outflow_total;
  EXPECT_NEAR(booked + g.cell_volume() + out, start + rained, 1e-9 * rained);
  EXPECT_NEAR(g.lake_volume(), booked, 1e-3 * rained);
}

// The deep-pond checkerboard of the plain grid (AdeRuns) on a grid with the
// overland lakes on, whose passes go face by face: a closed flat basin 3 m
// deep, alternate cells 5 mm higher, four calls of a minute. The levels even
// out in the sub-steps of the kinematic celerity and keep every drop.
TEST_P(AdeLakes, DeepPondCheckerboardLevelsOutFaceByFace) {
  lake_grid g(20, 10.0, GetParam());
  model_state& m = *g.ms;
  m.chan_explicit = 1;  // no outlet drain
  for (int r = 1; r <= 20; ++r)
    for (int c = 1; c <= 20; ++c) m.ov_depth[g.cell(r, c)] = 3.0 + 0.005 * ((r + c) % 2);
  const double v0 = g.cell_volume();
  for (int call = 0; call < 4; ++call) {
    EXPECT_EQ(route_overland_ade(view_of_overland(m), 60.0), 0.0);
    m.ade_sweep = m.ade_sweep == 1 ? 2 : 1;
  }
  double step = 0.0;
  for (int i = 1; i <= m.num_cells; ++i)
    for (int e : {m.rightcon[i], m.belowcon[i]})
      if (e != 0) step = std::max(step, std::fabs(m.ov_depth[i] - m.ov_depth[e]));
  EXPECT_LT(step, 1e-4);
  EXPECT_NEAR(g.cell_volume(), v0, 1e-12 * v0);
  EXPECT_LE(m.ov_routing.substeps, 40);
}

INSTANTIATE_TEST_SUITE_P(Schemes, AdeLakes, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == 2 ? "ade" : "ade_pc"; });

// An outlet holding 1 mm on a steep outlet slope over an hour gives up what
// it holds and never more, in both schemes; with channel routing nothing.
TEST(AdeLakesOutlet, DrainIsCappedByTheWaterHeld) {
  struct row {
    int overtype;
    int chan_explicit;
    double expected_out;
  };
  for (const row& c : {row{2, 0, 0.1}, row{3, 0, 0.1}, row{2, 1, 0.0}, row{3, 1, 0.0}}) {
    lake_grid g(3, 10.0, c.overtype);
    model_state& m = *g.ms;
    m.chan_explicit = c.chan_explicit;
    for (int i = 1; i <= m.num_cells; ++i) m.elevation[i] = 20.0;
    g.in_lake(g.cell(1, 1));
    g.set_level(20.5);
    m.elevation[m.outlet_cell] = 5.0;  // far below its neighbours: only the outlet drains it
    m.ov_depth[m.outlet_cell] = 0.001;
    m.outlet_slope = 100.0;
    const double out = route_overland_ade(view_of_overland(m), 3600.0);
    EXPECT_NEAR(out, c.expected_out, 1e-3 * c.expected_out) << c.overtype << " " << c.chan_explicit;
    EXPECT_LE(out, c.expected_out);
    if (!c.chan_explicit) {
      EXPECT_GE(m.ov_depth[m.outlet_cell], 0.0) << c.overtype;
      EXPECT_NEAR(out + m.ov_depth[m.outlet_cell] * 100.0, 0.1, 1e-12) << c.overtype;
    }
  }
}

}  // namespace
