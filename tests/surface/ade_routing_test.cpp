// The alternating-direction overland schemes on small hand-built grids: the
// face discharges against their closed forms, the depth update's flags, the
// sub-step rules, the outlet, and whole runs of tilted planes under rain and
// of a basin at rest.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "input/mapping_tables.h"
#include "base/alloc.h"
#include "base/clock.h"
#include "base/error_record.h"
#include "run/model_state.h"
#include "run/overland_verbs.h"
#include "run/overland_view_of.h"
#include "base/thread_count.h"
#include "surface/ade_fluxes.h"
#include "surface/ade_routing.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;

// A rows x cols grid of active cells numbered row by row, with the overland
// arrays, roughness 0.05, the outlet at the last cell with slope 0.01.
struct grid {
  grid(int rows, int cols, double dx) : rows(rows), cols(cols) {
    model_state& m = *ms;
    m.rows = rows;
    m.cols = cols;
    m.gridsize = dx;
    m.mask = new_2d_int(rows + 2, cols + 2);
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
    for (auto* a : {&m.elevation, &m.ov_depth, &m.ov_dh, &m.ov_qx, &m.ov_qy, &m.ov_xvol, &m.ov_yvol,
                    &m.ov_pred_depth, &m.ov_pred_flux, &m.retention_depth, &m.roughness})
      alloc_1d_double(*a, n, "cells");
    for (int i = 1; i <= n; ++i) m.roughness[i] = 0.05;
    m.outlet_cell = n;
    m.outlet_slope = 0.01;
    m.project.overtype = 2;
    m.ade_sweep = 1;
    error_record.clear();
  }

  int cell(int r, int c) const { return ms->mask[r][c]; }
  double volume() const {
    double s = 0.0;
    for (int i = 1; i <= ms->num_cells; ++i) s += ms->ov_depth[i] * ms->gridsize * ms->gridsize;
    return s;
  }

  int rows, cols;
  std::unique_ptr<model_state> ms = init_model_state();
};

// A plane falling by sx per metre toward the right and sy toward the bottom,
// draining at the bottom-right corner.
grid plane(int rows, int cols, double dx, double sx, double sy) {
  grid g(rows, cols, dx);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) g.ms->elevation[g.cell(r, c)] = 10.0 - sx * dx * (c - 1) - sy * dx * (r - 1);
  return g;
}

// The transposed grid: row and column swapped, so x faces become y faces.
grid transposed(const grid& a) {
  grid t(a.cols, a.rows, a.ms->gridsize);
  const model_state& m = *a.ms;
  model_state& mt = *t.ms;
  for (int r = 1; r <= a.rows; ++r)
    for (int c = 1; c <= a.cols; ++c) {
      const int i = a.cell(r, c), j = t.cell(c, r);
      mt.elevation[j] = m.elevation[i];
      mt.ov_depth[j] = m.ov_depth[i];
      mt.roughness[j] = m.roughness[i];
      mt.retention_depth[j] = m.retention_depth[i];
    }
  mt.outlet_cell = t.cell(a.cols, a.rows);
  mt.outlet_slope = m.outlet_slope;
  mt.project.overtype = m.project.overtype;
  return t;
}

// What a run of calls under uniform rain gave.
struct run_totals {
  double rain = 0.0, out = 0.0;
  double last_rate = 0.0;  // mean outlet discharge of the last ten intervals, m3/s
};

// `steps` intervals of dt seconds: rain (m/s) on every cell, then a call,
// the sweep order alternating as the overland step alternates it.
run_totals rain_run(grid& g, double rain, double dt, int steps) {
  model_state& m = *g.ms;
  const double area = m.gridsize * m.gridsize;
  run_totals t;
  for (int s = 0; s < steps; ++s) {
    for (int i = 1; i <= m.num_cells; ++i) m.ov_depth[i] += rain * dt;
    t.rain += rain * dt * area * m.num_cells;
    const double v = route_overland_ade(view_of_overland(m), dt);
    EXPECT_GE(v, 0.0);
    t.out += v;
    if (s >= steps - 10) t.last_rate += v / dt / 10.0;
    m.ade_sweep = m.ade_sweep == 1 ? 2 : 1;
  }
  return t;
}

ade::face_cell plain_cell(double z, double h, double ret = 0.0, double n = 0.05) {
  ade::face_cell c;
  c.surface = z + h;
  c.depth = h;
  c.retention = ret;
  c.roughness = n;
  return c;
}

// ---- Face discharges ----

TEST(AdeFaces, PlainAndWetlandLawsMatchTheirClosedForms) {
  const double dx = 10.0;
  const overland::wetland_law w{0.05, 1e-3, 0.2, 2e-3, 0.1};  // Dw, Kw, Ds, Ks, nw
  auto wet = [&](double z, double h) {
    ade::face_cell c = plain_cell(z, h, 0.5);  // a wetland has no retention test
    c.wetland = &w;
    return c;
  };
  const double manning = std::sqrt(0.01) / 0.05 * std::pow(0.2, 5.0 / 3.0) * dx;
  // Wetland of depth d on a slope of 0.01 toward its neighbour.
  auto blended = [&](double d) {
    const double b = d - w.Dw, sf = 0.01;
    const double q0 = sf * w.Dw * w.Kw * dx;
    const double m = std::sqrt(sf) / w.nw * std::pow(b, 5.0 / 3.0) * dx;
    return b >= w.Ds ? q0 + m : (1 - b / w.Ds) * b * sf * w.Ks * dx + b / w.Ds * m + q0;
  };
  struct row {
    const char* name;
    ade::face_cell i, e;
    double q;
  } rows[] = {
      {"manning over the surface slope", plain_cell(10.0, 0.3, 0.1), plain_cell(9.9, 0.3), manning},
      {"upwind east cell flows west", plain_cell(9.9, 0.3), plain_cell(10.0, 0.3, 0.1), -manning},
      {"equal surfaces carry nothing", plain_cell(10.0, 0.5), plain_cell(10.25, 0.25), 0.0},
      {"upwind cell at its retention", plain_cell(10.0, 0.1, 0.1), plain_cell(9.0, 0.0), 0.0},
      {"upwind cell with a negative depth", plain_cell(10.0, -0.01), plain_cell(9.0, 0.0), 0.0},
      {"wetland at its threshold depth", wet(10.0, 0.05), plain_cell(9.9, 0.05), 0.01 * 0.05 * 1e-3 * dx},
      {"wetland blending below Ds", wet(10.0, 0.15), wet(9.9, 0.15), blended(0.15)},
      {"wetland with b exactly Ds", wet(10.0, 0.25), wet(9.9, 0.25), blended(0.25)},
      {"wetland far above Ds", wet(10.0, 0.6), plain_cell(9.9, 0.6), blended(0.6)},
      {"wetland with a negative depth", wet(10.0, -0.02), plain_cell(9.0, 0.0), 0.0},
      {"plain cell into a wetland", plain_cell(10.0, 0.3, 0.1), wet(9.9, 0.3), manning},
  };
  for (const row& r : rows) {
    EXPECT_NEAR(ade::face_discharge(r.i, r.e, dx), r.q, 1e-14 + 1e-12 * std::fabs(r.q)) << r.name;
    // The mirrored face carries the same water the other way.
    EXPECT_NEAR(ade::face_discharge(r.e, r.i, dx), -r.q, 1e-14 + 1e-12 * std::fabs(r.q)) << r.name;
  }
}

// The face law takes Manning flow without dividing; over depths, roughness
// and drops far apart (and where b n^3 leaves the cube root's own range) it
// stays within a few units in the last place of the closed form.
TEST(AdeFaces, ManningOverTheDropMatchesItsClosedFormOverTheRange) {
  double worst = 0.0;
  for (const double dx : {0.5, 4.0, 90.0})
    for (const double n : {1e-3, 0.015, 0.15, 2.0, 1e-110})
      for (double eb = -150.0; eb <= 100.0; eb += 0.77)
        for (const double dH : {1e-12, 3e-4, 0.09, 17.0}) {
          const double b = std::pow(10.0, eb);
          const long double exact = static_cast<long double>(dx) * std::sqrt(static_cast<long double>(dH) / dx) *
                                    std::pow(static_cast<long double>(b), 5.0L / 3.0L) / n;
          if (!(exact > 1e-290L && exact < 1e290L)) continue;
          const double q = ade::manning_drop_discharge(dH, b, n, dx);
          worst = std::max(worst, static_cast<double>(std::fabs(q / exact - 1.0L)));
        }
  EXPECT_LT(worst, 2e-15);
}

TEST(AdeFaces, DikesEdgesAndLakesOnAGrid) {
  // One row of three cells falling toward the right, all wet.
  grid g(1, 3, 10.0);
  model_state& m = *g.ms;
  const double z[] = {0.0, 10.0, 9.9, 9.8};
  for (int i = 1; i <= 3; ++i) {
    m.elevation[i] = z[i];
    m.ov_depth[i] = 0.2;
  }
  std::vector<int> dike(4, 0);
  ade_face_grid f;
  f.cells = 3;
  f.dx = 10.0;
  f.elevation = m.elevation.data();
  f.retention = m.retention_depth.data();
  f.roughness = m.roughness.data();
  double* qx = m.ov_qx.data();
  const double q = std::sqrt(0.01) / 0.05 * std::pow(0.2, 5.0 / 3.0) * 10.0;

  ade_flux_x(f, m.ov_depth.data(), m.rightcon.data(), qx);
  EXPECT_NEAR(qx[1], q, 1e-12);
  EXPECT_NEAR(qx[2], q, 1e-12);
  EXPECT_EQ(qx[3], 0.0);  // the grid edge

  // A right-side dike on cell 1 closes its east face, even against a higher
  // neighbour; a left-side dike on cell 3 alone does not close face 2-3.
  f.dike_mask = dike.data();
  dike[1] = 2;
  dike[3] = 8;
  m.ov_depth[2] = 1.0;
  ade_flux_x(f, m.ov_depth.data(), m.rightcon.data(), qx);
  EXPECT_EQ(qx[1], 0.0);
  EXPECT_GT(qx[2], 0.0);
  // A y pass ignores the x bit and has no neighbours here.
  double* qy = m.ov_qy.data();
  ade_flux_y(f, m.ov_depth.data(), m.belowcon.data(), qy);
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(qy[i], 0.0);

  // Lakes: cells 2 and 3 in lake 1 at surface 10.1. Face 2-3 keeps its value;
  // face 1-2 flows from the lake, with the lake's depth over the ground under
  // the channel-lake rule.
  f.dike_mask = nullptr;
  std::vector<int> lake = {0, 0, 1, 1};
  std::vector<double> wse = {0.0, 10.1};
  f.lake_of_cell = lake.data();
  f.lake_wse = wse.data();
  f.lake_count = 1;
  m.ov_depth[1] = 0.0;
  qx[2] = 123.0;
  ade_flux_x(f, m.ov_depth.data(), m.rightcon.data(), qx);
  EXPECT_EQ(qx[2], 123.0);
  const double own_depth = -std::sqrt(0.01) / 0.05 * std::pow(1.0, 5.0 / 3.0) * 10.0;  // cell 2's own 1.0 m
  EXPECT_NEAR(qx[1], own_depth, 1e-12);
  f.lake_depth_rule = true;
  m.retention_depth[2] = 5.0;  // no retention test for a lake cell
  ade_flux_x(f, m.ov_depth.data(), m.rightcon.data(), qx);
  EXPECT_NEAR(qx[1], -std::sqrt(0.01) / 0.05 * std::pow(0.2, 5.0 / 3.0) * 10.0, 1e-12);
}

TEST(AdeFaces, OutletDischargeAndDrainVolume) {
  EXPECT_NEAR(ade::outlet_discharge(0.1, 0.01, 0.05, 30.0), std::pow(0.1, 5.0 / 3.0) * 0.1 * 30.0 / 0.05, 1e-14);
  EXPECT_EQ(ade::outlet_discharge(-0.1, 0.01, 0.05, 30.0), 0.0);
  EXPECT_EQ(ade::outlet_discharge(0.1, 0.0, 0.05, 30.0), 0.0);
  EXPECT_EQ(ade::drain_volume(0.01, 1.0, 10.0, 10.0), 1.0);   // all it holds
  EXPECT_EQ(ade::drain_volume(0.01, 0.05, 10.0, 10.0), 0.5);  // Q dt
  EXPECT_EQ(ade::drain_volume(-0.01, 1.0, 10.0, 10.0), 0.0);
}

// ---- Depth update ----

TEST(AdeDepthUpdate, FlagsOfNegativeDepthsAndLargeChanges) {
  // One cell whose outflow q (m3/s) over tau seconds on a 10 m cell lowers
  // it from h0.
  struct row {
    double h0, q, tau;
    int flag;
    double depth;
  } rows[] = {
      {0.0, 5e-6 * 100.0, 1.0, 0, -5e-6},         // -5e-6 is left for the caller to clip and book
      {0.0, 2e-5 * 100.0, 1.0, 2, -2e-5},         // -2e-5 restarts
      {0.0, 1e-6 * 100.0 / 0.0005, 0.0005, 2, -1e-6},  // any negative depth below 0.001 s
      {0.05, 0.04 * 100.0, 1.0, 1, 0.01},         // 0.04 of 0.05 m
      {0.05, 0.04 * 100.0 / 0.1, 0.1, 0, 0.01},   // tau must exceed 0.1 s
      {0.01, 0.009 * 100.0, 1.0, 0, 0.001},       // the pass-start depth must exceed 0.01 m
  };
  for (const row& r : rows) {
    double depth[2] = {0.0, r.h0}, dh[2] = {0.0, 0.0}, start[2] = {0.0, r.h0}, q[2] = {0.0, r.q};
    const int up[2] = {0, 0};
    EXPECT_EQ(ade_depth_update(1, depth, dh, start, q, up, 10.0, r.tau), r.flag) << r.h0 << " " << r.tau;
    EXPECT_NEAR(depth[1], r.depth, 1e-15);
    EXPECT_EQ(start[1], depth[1]);
    EXPECT_NEAR(dh[1], -r.q * r.tau / 100.0, 1e-15);
  }
}

// ---- Sub-steps, outlet and failures ----

TEST(AdePlain, SubStepsComeInPairsOfTheSchemesCourantLength) {
  // Two 10 m cells, the left one 0.05 m deep and 0.1 m higher: the face's
  // celerity (kinematic, and the diffusion rate of its steep drop) sizes the
  // first sub-step at the schemes' Courant number 0.9 (a pass moves one
  // direction's faces; the explicit scheme keeps 0.7), and the sub-steps come
  // in pairs of equal length so that both sweep orders come alike; a still
  // grid takes one pair of dt / 2.
  struct first_note : ade_substep_observer {
    std::vector<ade_substep_note> notes;
    void substep(const ade_grid&, const ade_substep_note& n) override { notes.push_back(n); }
  };
  for (int overtype : {2, 3}) {
    SCOPED_TRACE(overtype);
    grid g(1, 2, 10.0);
    model_state& m = *g.ms;
    m.project.overtype = overtype;
    m.chan_explicit = 1;
    m.elevation[1] = 10.1;
    m.elevation[2] = 10.0;
    m.ov_depth[1] = 0.05;
    first_note seen;
    m.ov_routing.ade_observer = &seen;
    const double q = std::sqrt(0.015) / 0.05 * std::pow(0.05, 5.0 / 3.0);  // unit discharge, slope 0.15 / 10
    const double crossing = 0.25 * 0.15 * 100.0 / (q * 10.0);                // s, a quarter of the drop
    const double celerity = 5.0 / 3.0 * q / 0.05 + 0.7 * 10.0 / (2.0 * crossing);
    const double stable = 0.9 * 10.0 / celerity;
    EXPECT_GE(route_overland_ade(view_of_overland(m), 60.0), 0.0);
    ASSERT_FALSE(seen.notes.empty());
    EXPECT_NEAR(seen.notes[0].stable, stable, 1e-9 * stable);
    int pairs = static_cast<int>(std::ceil(60.0 / stable));
    pairs += pairs % 2;
    EXPECT_NEAR(seen.notes[0].tau, 60.0 / pairs, 1e-12);
    EXPECT_EQ(m.ov_routing.substeps % 2, 0);
    EXPECT_NEAR(m.ov_depth[1] + m.ov_depth[2], 0.05, 1e-15);
    EXPECT_GE(m.ov_depth[1], 0.0);

    m.ov_depth[1] = m.ov_depth[2] = 0.0;
    const long long before = m.ov_routing.substeps;
    route_overland_ade(view_of_overland(m), 60.0);
    EXPECT_EQ(m.ov_routing.substeps - before, 2);
    EXPECT_EQ(m.ov_routing.last_substep, 30.0);
  }
}

TEST(AdeOutlet, EmptiedOutletGivesExactlyItsWaterAndChannelRoutingTakesNothing) {
  for (int overtype : {2, 3}) {
    grid g(1, 1, 10.0);
    model_state& m = *g.ms;
    m.project.overtype = overtype;
    m.roughness[1] = 0.001;
    m.outlet_slope = 1.0;
    m.ov_depth[1] = 0.01;
    // The outlet drains in sub-steps that follow its falling depth: what
    // left and what stays make up what it held, and nothing goes below dry.
    const double out = route_overland_ade(view_of_overland(m), 60.0);
    EXPECT_GT(out, 0.99) << overtype;
    EXPECT_GE(m.ov_depth[1], 0.0) << overtype;
    EXPECT_NEAR(out + m.ov_depth[1] * 100.0, 0.01 * 100.0, 1e-12) << overtype;

    m.chan_explicit = 1;
    m.ov_depth[1] = 0.01;
    EXPECT_EQ(route_overland_ade(view_of_overland(m), 60.0), 0.0) << overtype;
    EXPECT_EQ(m.ov_depth[1], 0.01);
  }
}

TEST(AdePlain, ASubStepBelowAMillisecondStopsTheRun) {
  // A deep cell beside a far lower one with next to no roughness: every
  // sub-step empties it past zero.
  grid g(1, 2, 1.0);
  model_state& m = *g.ms;
  m.elevation[1] = 100.0;
  m.ov_depth[1] = 1.0;
  m.roughness[1] = 1e-9;
  m.chan_explicit = 1;
  stdout_capture out;
  const double v = route_overland_ade(view_of_overland(m), 10.0);
  const std::string text = out.finish();
  EXPECT_EQ(v, -1.0);
  EXPECT_NE(text.find("The overland routing time step is getting really small"), std::string::npos) << text;
  EXPECT_NE(text.find("Program stopped."), std::string::npos) << text;
  EXPECT_EQ(error_record.stop, 1);
  error_record.clear();
}

// ---- Whole runs ----

TEST(AdeRuns, TiltedPlaneUnderRainReachesRainTimesArea) {
  for (int overtype : {2, 3}) {
    grid g = plane(5, 8, 10.0, 0.01, 0.005);
    g.ms->project.overtype = overtype;
    const double rain = 50.0 / 1000.0 / 3600.0;  // 50 mm/h
    const run_totals t = rain_run(g, rain, 10.0, 1080);  // three hours
    const double steady = rain * 100.0 * g.ms->num_cells;
    EXPECT_NEAR(t.last_rate, steady, 0.01 * steady) << overtype;
    EXPECT_NEAR(g.volume() + t.out, t.rain, 1e-3 * t.rain) << overtype;
    for (int i = 1; i <= g.ms->num_cells; ++i) EXPECT_GE(g.ms->ov_depth[i], 0.0) << overtype << " " << i;
  }
}

TEST(AdeRuns, TransposedPlaneGivesTheSameFlow) {
  for (int overtype : {2, 3}) {
    grid a = plane(4, 7, 10.0, 0.01, 0.004);
    a.ms->project.overtype = overtype;
    a.ms->retention_depth[a.cell(2, 3)] = 0.002;
    a.ms->roughness[a.cell(3, 5)] = 0.08;
    grid b = transposed(a);
    const double rain = 40.0 / 1000.0 / 3600.0;
    const run_totals ta = rain_run(a, rain, 10.0, 300);
    const run_totals tb = rain_run(b, rain, 10.0, 300);
    for (int r = 1; r <= a.rows; ++r)
      for (int c = 1; c <= a.cols; ++c) {
        const double ha = a.ms->ov_depth[a.cell(r, c)], hb = b.ms->ov_depth[b.cell(c, r)];
        EXPECT_EQ(ha, hb) << overtype << " " << r << " " << c;
      }
    EXPECT_EQ(ta.out, tb.out) << overtype;
  }
}

TEST(AdeRuns, FlatBasinAtRestKeepsItsWater) {
  for (int overtype : {2, 3}) {
    grid g(4, 5, 10.0);
    model_state& m = *g.ms;
    m.project.overtype = overtype;
    m.chan_explicit = 1;  // no outlet drain: a closed basin
    for (int i = 1; i <= m.num_cells; ++i) {
      m.elevation[i] = 5.0;
      m.ov_depth[i] = 0.3;
      m.retention_depth[i] = 0.001 * (i % 2);
    }
    const std::vector<double> before(m.ov_depth.data(), m.ov_depth.data() + m.num_cells + 1);
    const double v0 = g.volume();
    for (int s = 0; s < 20; ++s) {
      EXPECT_EQ(route_overland_ade(view_of_overland(m), 30.0), 0.0);
      m.ade_sweep = m.ade_sweep == 1 ? 2 : 1;
    }
    for (int i = 1; i <= m.num_cells; ++i) {
      EXPECT_EQ(m.ov_depth[i], before[i]) << overtype << " " << i;
      EXPECT_EQ(m.ov_qx[i], 0.0);
      EXPECT_EQ(m.ov_qy[i], 0.0);
    }
    EXPECT_EQ(g.volume(), v0);
  }
}

TEST(AdeRuns, DeepPondCheckerboardLevelsOutInFewSubSteps) {
  // A closed flat basin 3 m deep, alternate cells 5 mm higher: the faces are
  // flat (their surfaces differ by a slope below 1e-3) but carry tens of m3/s,
  // so a minute's sub-step moves far more than the difference. Both schemes
  // even it out, keep every drop, and take the sub-steps of the kinematic
  // celerity, not the thousands of a checkerboard growing into steep faces.
  for (int overtype : {2, 3}) {
    grid g(20, 20, 10.0);
    model_state& m = *g.ms;
    m.project.overtype = overtype;
    m.chan_explicit = 1;  // no outlet drain
    for (int r = 1; r <= 20; ++r)
      for (int c = 1; c <= 20; ++c) m.ov_depth[g.cell(r, c)] = 3.0 + 0.005 * ((r + c) % 2);
    const double v0 = g.volume();
    for (int call = 0; call < 4; ++call) {
      EXPECT_EQ(route_overland_ade(view_of_overland(m), 60.0), 0.0) << overtype;
      m.ade_sweep = m.ade_sweep == 1 ? 2 : 1;
    }
    // What is left is a gentle rise toward the edges, whose cells have
    // fewer faces, not a checkerboard: neighbours within 0.1 mm.
    double lo = 1e9, hi = -1e9, step = 0.0;
    for (int i = 1; i <= m.num_cells; ++i) {
      lo = std::min(lo, m.ov_depth[i]);
      hi = std::max(hi, m.ov_depth[i]);
      for (int e : {m.rightcon[i], m.belowcon[i]})
        if (e != 0) step = std::max(step, std::fabs(m.ov_depth[i] - m.ov_depth[e]));
    }
    EXPECT_LT(step, 1e-4) << overtype;
    EXPECT_LT(hi - lo, 5e-4) << overtype;
    EXPECT_NEAR(g.volume(), v0, 1e-12 * v0) << overtype;
    EXPECT_LE(m.ov_routing.substeps, 40) << overtype;
  }
}

// One thread, four, and four whose blocks start far from even shares (as
// after calls in which one processor ran slow): the same depths and outflow.
TEST(AdeRuns, OneAndFourThreadsGiveTheSameDepths) {
  for (int overtype : {2, 3}) {
    std::vector<double> depth[3];
    double out[3] = {0.0, 0.0, 0.0};
    const int threads[3] = {1, 4, 4};
    for (int k = 0; k < 3; ++k) {
      omp_set_num_threads(threads[k]);
      grid g = plane(50, 50, 10.0, 0.01, 0.007);  // large enough to run the loops in parallel
      g.ms->project.overtype = overtype;
      if (k == 2) {
        const int team = loop_threads_of(g.ms->num_cells, threads[k]);
        ASSERT_GT(team, 1);
        EXPECT_LT(torva_test::skew_shares(g.ms->ov_routing.block_shares, team), 0.5 / team);
      }
      out[k] = rain_run(g, 100.0 / 1000.0 / 3600.0, 20.0, 40).out;
      depth[k].assign(g.ms->ov_depth.data(), g.ms->ov_depth.data() + g.ms->num_cells + 1);
    }
    omp_set_num_threads(2);
    for (int k = 1; k < 3; ++k) {
      EXPECT_EQ(depth[0], depth[k]) << overtype << " case " << k;
      EXPECT_EQ(out[0], out[k]) << overtype << " case " << k;
    }
  }
}

TEST(AdeRuns, OverlandStepBooksTheOutletAndLeavesMeanFaceDischarges) {
  grid g = plane(3, 4, 10.0, 0.01, 0.01);
  model_state& m = *g.ms;
  for (int i = 1; i <= m.num_cells; ++i) m.ov_depth[i] = 0.02;
  m.running = 1;
  m.time_tolerance = clock_tolerance_days;
  m.current_time = 100.0;
  clock_set_interval(m.overland_clock, 30.0);
  m.overland_clock.next = 100.0;
  m.overland_clock.last = 100.0 - m.overland_clock.interval_days;
  const double v0 = g.volume();
  overland_step(m);
  EXPECT_EQ(error_record.stop, 0);
  EXPECT_EQ(m.ade_sweep, 2);
  EXPECT_GT(m.outlet_discharge, 0.0);
  EXPECT_NEAR(v0 - g.volume(), m.tot_outlet_vol, 1e-12);  // dt is the clock's elapsed time
  EXPECT_NEAR(m.tot_outlet_vol, m.outlet_discharge * 30.0, 1e-9);
  bool flowing = false;
  for (int i = 1; i <= m.num_cells; ++i) {
    EXPECT_NEAR(m.ov_qx[i] * 30.0, m.ov_xvol[i], 1e-9);
    EXPECT_NEAR(m.ov_qy[i] * 30.0, m.ov_yvol[i], 1e-9);
    flowing = flowing || m.ov_qx[i] > 0.0;
  }
  EXPECT_TRUE(flowing);
}

}  // namespace
