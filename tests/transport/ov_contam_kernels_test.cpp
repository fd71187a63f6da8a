// The overland constituent kernels against hand-computed cases: the share of
// an accumulated amount a shorter transport step takes, the cuts of the
// hand-over, the cell sources and sinks, and the sub-stepped transport
// (the water over the step, upwind advection, dispersion, lake shores, a
// draining cell and a chain at steps far beyond their Courant limit).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "transport/ov_contam_kernels.h"

namespace {

TEST(OvContamKernels, TransferRatio) {
  struct row {
    double dt, L, a, want;
  };
  const row rows[] = {
      {10.0, 100.0, 5.0, 0.5},          // a tenth of the source's step
      {10.0, 10.4, 5.0, 5.0},           // within half a second: all of it
      {10.0, 10.6, 5.3, 5.3 * 10 / 10.6},
      {60.0, 30.0, 7.0, 7.0},           // a longer transport step takes all
      {10.0, 0.0, 7.0, 7.0},            // a source that never ran: all of it
      {10.0, 100.0, -4.0, -0.4},        // negative amounts scale alike
  };
  for (const row& r : rows) EXPECT_DOUBLE_EQ(limit_transfer_ratio(r.dt, r.L, r.a), r.want) << r.dt << " " << r.L;
}

TEST(OvContamKernels, HandOverKeepsTheShareNotYetDue) {
  // A source whose step is ten times the transport's: each transport step
  // takes a tenth of what remains.
  double acc = 100.0, M = 0.0;
  for (int k = 0; k < 3; ++k) apply_gain(acc, 6.0, 60.0, M);
  EXPECT_NEAR(M, 100.0 - 100.0 * 0.9 * 0.9 * 0.9, 1e-12);
  EXPECT_NEAR(acc + M, 100.0, 1e-12);

  // A loss beyond the mass is cut to the mass and empties the accumulator;
  // a negative gain likewise.
  struct row {
    bool loss;
    double acc, M, applied, M_after;
  };
  const row rows[] = {
      {true, 5.0, 3.0, 3.0, 0.0}, {true, 2.0, 3.0, 2.0, 1.0}, {true, -2.0, 3.0, -2.0, 5.0},
      {false, -5.0, 2.0, -2.0, 0.0}, {false, 4.0, 1.0, 4.0, 5.0},
  };
  for (const row& r : rows) {
    double a = r.acc, m = r.M;
    const double applied = r.loss ? apply_loss(a, 10.0, 10.0, m) : apply_gain(a, 10.0, 10.0, m);
    EXPECT_DOUBLE_EQ(applied, r.applied);
    EXPECT_DOUBLE_EQ(m, r.M_after);
    EXPECT_DOUBLE_EQ(a, 0.0);  // all due, or cut
  }
}

TEST(OvContamKernels, PrecipLoadAndInfiltrationCarry) {
  // Three cells of 10 m; 36 mm/h (1e-5 m/s) at 2 g/m3 for 100 s: 0.2 g per
  // cell. Cell 2 lies under a lake and is left alone.
  const double rain[] = {0, 36.0, 36.0, 36.0};
  const double depth0[] = {0, 0.0, 0.0, 0.009};
  const unsigned char skip[] = {0, 0, 1, 0};
  double mass[] = {0, 0.0, 0.0, 1.8}, conc[] = {0, 0.0, 0.0, 0.2}, load[] = {0, 0.0, 0.0, 0.0};
  add_precip_load(3, 10.0, 100.0, 2.0, rain, depth0, skip, mass, conc, load);
  EXPECT_NEAR(load[1], 0.2, 1e-12);
  EXPECT_NEAR(conc[1], 2.0, 1e-12);  // the rain's own concentration on a dry cell
  EXPECT_EQ(load[2], 0.0);
  EXPECT_NEAR(mass[3], 2.0, 1e-12);
  EXPECT_NEAR(conc[3], 2.0 / (0.01 * 100.0), 1e-12);

  // Carry: cell 1 has dried (all its mass goes to the soil), cell 3 loses its
  // concentration x the infiltrated volume, cell 2 is skipped.
  const double ov_depth[] = {0, 0.0, 0.0, 0.01};
  const double infil[] = {0, 0.5, 0.5, 0.5};
  double cell_infil[] = {0, 0.0, 9.0, 0.0}, soil_infil[] = {0, 0.0, 0.0, 0.0}, pool[] = {0, 0.0, 0.0, 0.0};
  double dry = 0.0;
  infil_constituent_mass(3, skip, ov_depth, infil, mass, conc, cell_infil, soil_infil, pool, dry);
  EXPECT_NEAR(soil_infil[1], 0.2, 1e-12);
  EXPECT_EQ(mass[1], 0.0);
  EXPECT_NEAR(dry, 0.2, 1e-12);
  EXPECT_EQ(cell_infil[2], 0.0);
  EXPECT_NEAR(cell_infil[3], 2.0 / (0.01 * 100.0) * 0.5, 1e-12);
  EXPECT_NEAR(pool[1], 0.2, 1e-12);
  EXPECT_NEAR(pool[3], cell_infil[3], 1e-12);
}

// The infiltrating water of a well-mixed cell takes mass x (1 - exp(-W / V)):
// the same in one piece or in many (the sub-steps of a long step), never more
// than the cell holds, and all of it from a cell with no water.
TEST(OvContamKernels, InfiltratedShareIsTheWellMixedCellsAtAnySplit) {
  const double mass = 50.0, volume = 2.0, water = 3.0;
  const double whole = infiltrated_share(mass, water, volume);
  EXPECT_NEAR(whole, mass * (1.0 - std::exp(-1.5)), 1e-12);
  double left = mass;
  for (int k = 0; k < 40; ++k) left -= infiltrated_share(left, water / 40.0, volume);
  EXPECT_NEAR(mass - left, whole, 1e-9);
  EXPECT_LT(infiltrated_share(mass, 1e6, volume), mass + 1e-12);
  EXPECT_EQ(infiltrated_share(mass, 0.5, 0.0), mass);
  EXPECT_EQ(infiltrated_share(0.0, 0.5, volume), 0.0);
  EXPECT_EQ(infiltrated_share(mass, 0.0, volume), 0.0);
}

TEST(OvContamKernels, LandExchangeAndDecayLimit) {
  // Without soil transport the land only gives, up to its mass, while the
  // water is below its maximum concentration: (5 - 1) x 1e-4 x 100 x 10 = 0.4.
  EXPECT_NEAR(land_exchange_no_soil(5.0, 1.0, 1e-4, 10.0, 10.0, 9.0), 0.4, 1e-12);
  EXPECT_EQ(land_exchange_no_soil(5.0, 1.0, 1e-4, 10.0, 10.0, 0.1), 0.1);
  EXPECT_EQ(land_exchange_no_soil(1.0, 5.0, 1e-4, 10.0, 10.0, 9.0), 0.0);
  // With soil transport it goes either way: up capped at the soil mass,
  // down capped at the water's mass.
  EXPECT_NEAR(land_exchange_soil(5.0, 1.0, 1e-4, 10.0, 10.0, 9.0, 0.0), 0.4, 1e-12);
  EXPECT_EQ(land_exchange_soil(5.0, 1.0, 1e-4, 10.0, 10.0, 0.25, 0.0), 0.25);
  EXPECT_NEAR(land_exchange_soil(1.0, 5.0, 1e-4, 10.0, 10.0, 9.0, 3.0), -0.4, 1e-12);
  EXPECT_EQ(land_exchange_soil(1.0, 5.0, 1e-4, 10.0, 10.0, 9.0, 0.1), -0.1);
  // The mixing layer's offer: 10 g x 0.5 over 0.05 m of water on 10 m cells;
  // a layer without water offers nothing.
  EXPECT_NEAR(mixing_layer_conc(10.0, 0.5, 0.05, 10.0), 1.0, 1e-12);
  EXPECT_EQ(mixing_layer_conc(10.0, 0.5, 0.0, 10.0), 0.0);

  // Decay 2 g/m3 x 1e-3/s x 0.1 m x 100 m2 x 100 s = 2 g, capped at what the
  // shallower depth holds (0.1 x 100 x 2 = 20 g; nothing when it was dry).
  EXPECT_NEAR(limited_decay(0.0, 2.0, 1e-3, 0.1, 0.1, 10.0, 100.0), 2.0, 1e-12);
  EXPECT_NEAR(limited_decay(0.0, 2.0, 1e-3, 0.1, 0.1, 10.0, 1e4), 20.0, 1e-9);
  EXPECT_NEAR(limited_decay(19.0, 2.0, 1e-3, 0.1, 0.1, 10.0, 100.0), 20.0, 1e-12);
  EXPECT_EQ(limited_decay(0.0, 2.0, 1e-3, 0.1, 0.0, 10.0, 100.0), 0.0);
}

// A grid of rows x cols cells of 1 m, depth 1 m at the start and end of the
// step, numbered row by row.
struct test_grid {
  int rows, cols, n;
  std::vector<int> right, left, below, above;
  std::vector<double> depth, depth_start, qx, qy, disp, rate, conc, mass;
  std::vector<unsigned char> lake;
  std::vector<int> lake_of;
  std::array<double, 2> lake_conc{0.0, 0.0}, lake_inflow{0.0, 0.0};
  ov_transport_work work;
  test_grid(int r, int c) : rows(r), cols(c), n(r * c) {
    for (auto* v : {&right, &left, &below, &above, &lake_of}) v->assign(n + 1, 0);
    for (auto* v : {&depth, &depth_start, &qx, &qy, &disp, &rate, &conc, &mass}) v->assign(n + 1, 0.0);
    lake.assign(n + 1, 0);
    for (int i = 1; i <= n; ++i) {
      const int row = (i - 1) / cols, col = (i - 1) % cols;
      if (col + 1 < cols) right[i] = i + 1;
      if (col > 0) left[i] = i - 1;
      if (row + 1 < rows) below[i] = i + cols;
      if (row > 0) above[i] = i - cols;
      depth[i] = depth_start[i] = 1.0;
    }
  }
  void set(int i, double c) { conc[i] = c, mass[i] = c * depth_start[i]; }
  // With `lakes`, the lake cells and their concentration; with `rows` also
  // the per-lake inflow row (a run without lake masses has none).
  ov_transport_result run(double dt, int order, bool lakes = false, bool rows = true, bool sources = false) {
    ov_transport_grid g;
    g.n = n;
    g.dx = 1.0;
    g.rightcon = right.data(), g.leftcon = left.data(), g.belowcon = below.data(), g.abovecon = above.data();
    g.depth = depth.data(), g.depth_start = depth_start.data(), g.qx = qx.data(), g.qy = qy.data();
    if (lakes) {
      g.lake_cell = lake.data(), g.lake_of = lake_of.data();
      if (rows) g.lake_conc = lake_conc.data(), g.lake_inflow = lake_inflow.data(), g.num_lakes = 1;
    }
    return ov_constituent_transport(g, dt, order, conc.data(), mass.data(), disp.data(),
                                    sources ? rate.data() : nullptr, work);
  }
  double total() const { return std::accumulate(mass.begin() + 1, mass.end(), 0.0); }
  double least() const { return *std::min_element(mass.begin() + 1, mass.end()); }
};

TEST(OvContamSubsteps, WaterOverTheStepAndTheSendingGuard) {
  // A cell that ends with 0.5 m3 after sending 1 m3 through its faces in
  // 100 s had 1.5 m3 of water besides them: it enters at the start.
  const cell_water_line wet = cell_water_over_step(0.0, 0.5, -0.01, 100.0);
  EXPECT_NEAR(wet.start, 1.5, 1e-12);
  EXPECT_NEAR(wet.at(100.0), 0.5, 1e-12);
  // Water taken besides the faces (0.8 m3 infiltrated) leaves at the end:
  // the line stays above the end volume.
  const cell_water_line infiltrating = cell_water_over_step(1.0, 0.2, 0.0, 100.0);
  EXPECT_EQ(infiltrating.start, 1.0);
  EXPECT_EQ(infiltrating.at(100.0), 1.0);
  // A cell that fills from its faces alone.
  const cell_water_line filling = cell_water_over_step(0.0, 2.0, 0.02, 100.0);
  EXPECT_EQ(filling.start, 0.0);
  EXPECT_NEAR(filling.at(50.0), 1.0, 1e-12);

  // The concentration sent: mass over water, over no less than what the
  // cell sends in the sub-step, so that it never sends more than its mass.
  EXPECT_DOUBLE_EQ(sending_conc(10.0, 1.0, 0.1, 5.0), 10.0);
  EXPECT_DOUBLE_EQ(sending_conc(10.0, 1.0, 0.5, 5.0), 4.0);
  EXPECT_DOUBLE_EQ(sending_conc(10.0, 1.0, 0.5, 5.0) * 0.5 * 5.0, 10.0);
  EXPECT_EQ(sending_conc(10.0, 0.0, 0.0, 5.0), 0.0);
  // The sub-step a cell allows: its water over what it sends; a cell that
  // sends nothing or holds nothing allows any.
  const double any = std::numeric_limits<double>::infinity();
  EXPECT_DOUBLE_EQ(cell_substep_bound(2.0, 0.5), 4.0);
  EXPECT_EQ(cell_substep_bound(0.0, 1.0), any);
  EXPECT_EQ(cell_substep_bound(1.0, 0.0), any);
}

TEST(OvContamSubsteps, ADrainingCellSendsAllItHoldsAtAnyStep) {
  // Cell 1 holds 1 m3 at 10 g/m3 and empties into cell 2 within the step;
  // a well-mixed cell keeps its concentration while it drains, so all its
  // mass leaves, whatever the step.
  for (const double dt : {10.0, 100.0, 1e4}) {
    test_grid g(1, 2);
    g.set(1, 10.0);
    g.depth[1] = 0.0;
    g.depth_start[2] = 0.0;
    g.qx[1] = 1.0 / dt;
    const ov_transport_result r = g.run(dt, 1);
    EXPECT_NEAR(g.mass[1], 0.0, 1e-12) << dt;
    EXPECT_GE(g.mass[1], 0.0) << dt;
    EXPECT_NEAR(g.mass[2], 10.0, 1e-12) << dt;
    EXPECT_NEAR(g.conc[2], 10.0, 1e-12) << dt;
    EXPECT_EQ(g.conc[1], 0.0) << dt;  // dry at the end
    EXPECT_EQ(r.substeps, 1) << dt;
  }
}

TEST(OvContamSubsteps, AChainFarBeyondItsCourantLimitKeepsItsMassAndSign) {
  // Four cells in a row pass 0.1 m3/s each on to the next, the last one a
  // deep pond; the first three hold 1 m3 (ten seconds of their flow) at
  // 5 g/m3 at the start and the end, the first fed by 60 m3 of clean water
  // (rain) that the step puts at its start. In one 600 s step a cell sends
  // sixty times its water: the step takes sub-steps, and the mass is kept
  // and never negative.
  test_grid g(1, 4);
  g.depth[4] = g.depth_start[4] = 100.0;
  for (int i = 1; i <= 3; ++i) g.qx[i] = 0.1;
  for (int i = 1; i <= 4; ++i) g.set(i, i == 4 ? 0.0 : 5.0);
  const double before = g.total();
  const ov_transport_result r = g.run(600.0, 1);
  EXPECT_GE(r.substeps, 60);
  EXPECT_NEAR(g.total(), before, 1e-12 * before);
  EXPECT_GE(g.least(), 0.0);
  // The first cell only drains (61 m3 down to 1 m3): a well-mixed cell
  // keeps its concentration, 5 g over 61 m3, through every sub-step.
  EXPECT_NEAR(g.conc[1], 5.0 / 61.0, 1e-12);
  // Sixty times flushed, the next two carry that concentration too, and the
  // rest is in the pond.
  EXPECT_NEAR(g.conc[2], 5.0 / 61.0, 1e-9);
  EXPECT_NEAR(g.conc[3], 5.0 / 61.0, 1e-9);
  EXPECT_NEAR(g.mass[4], before - 3.0 * 5.0 / 61.0, 1e-9);
}

TEST(OvContamSubsteps, UpwindAdvectionDispersionAndSources) {
  // Cell 1 goes from 1 to 0.9 m3 sending 0.1 m3/s into cell 2 for 1 s: it
  // sends 0.1 m3 at 10 g/m3.
  test_grid a(1, 2);
  a.set(1, 10.0);
  a.depth[1] = 0.9;
  a.depth[2] = 1.1;
  a.qx[1] = 0.1;
  a.run(1.0, 1);
  EXPECT_NEAR(a.mass[1], 9.0, 1e-12);
  EXPECT_NEAR(a.conc[1], 10.0, 1e-12);
  EXPECT_NEAR(a.mass[2], 1.0, 1e-12);
  EXPECT_NEAR(a.conc[2], 1.0 / 1.1, 1e-12);

  // Dispersion 0.5 m2/s over 1 m of water between the two for 1 s: an
  // exchange of 0.5 m3/s each way at the start concentrations, 5 g.
  test_grid d(1, 2);
  d.set(1, 10.0);
  d.disp[1] = d.disp[2] = 0.5;
  d.run(1.0, 2);
  EXPECT_NEAR(d.mass[1], 5.0, 1e-12);
  EXPECT_NEAR(d.mass[2], 5.0, 1e-12);

  // A dry neighbour takes no dispersion, and a dry cell's concentration is 0.
  test_grid dry(1, 2);
  dry.set(1, 10.0);
  dry.disp[1] = dry.disp[2] = 0.5;
  dry.depth[2] = dry.depth_start[2] = 0.0;
  dry.run(1.0, 1);
  EXPECT_NEAR(dry.mass[1], 10.0, 1e-12);
  EXPECT_EQ(dry.conc[2], 0.0);

  // A net source rate enters at the start: 2 g/s for 3 s. A sink stronger
  // than the mass stops the cell at 0 and says what it could not take.
  test_grid s(2, 2);
  s.rate[4] = 2.0;
  s.set(1, 1.0);
  s.rate[1] = -4.0;
  const ov_transport_result r = s.run(3.0, 1, false, true, true);
  EXPECT_NEAR(s.mass[4], 6.0, 1e-12);
  EXPECT_EQ(s.mass[1], 0.0);
  EXPECT_EQ(s.conc[1], 0.0);
  EXPECT_NEAR(r.cut, 12.0 - 1.0, 1e-12);
}

TEST(OvContamSubsteps, RowsAndColumnsMoveTogether) {
  // Flow and dispersion over a 2 x 3 grid equal those of the transposed
  // 3 x 2 grid, in either sweep order, and keep the mass.
  test_grid g(2, 3), t(3, 2), h(2, 3);
  const auto tr = [](int i) { return ((i - 1) % 3) * 2 + (i - 1) / 3 + 1; };  // (r, c) of g -> (c, r) of t
  const double c0[] = {0, 8.0, 3.0, 0.0, 1.0, 0.0, 5.0};
  for (int i = 1; i <= 6; ++i) {
    g.set(i, c0[i]);
    h.set(i, c0[i]);
    t.set(tr(i), c0[i]);
    g.disp[i] = h.disp[i] = t.disp[tr(i)] = 0.2;
  }
  g.qx[1] = t.qy[tr(1)] = 0.3;
  g.qx[2] = t.qy[tr(2)] = -0.2;
  g.qy[2] = t.qx[tr(2)] = 0.25;
  g.qy[3] = t.qx[tr(3)] = -0.1;
  h.qx = g.qx;
  h.qy = g.qy;
  const double before = g.total();
  g.run(1.0, 1);
  t.run(1.0, 2);
  h.run(1.0, 2);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_NEAR(g.mass[i], t.mass[tr(i)], 1e-12) << i;
    EXPECT_NEAR(g.mass[i], h.mass[i], 1e-12) << i;
  }
  EXPECT_NEAR(g.total(), before, 1e-12);
}

TEST(OvContamSubsteps, LakeShores) {
  // Cell 2 is a lake cell at 4 g/m3 sending 0.1 m3/s into cell 1 and
  // 0.2 m3/s into cell 3 for 2 s; the lake cell is not updated.
  test_grid g(1, 3);
  g.lake[2] = 1;
  g.lake_of[2] = 1;
  g.lake_conc[1] = 4.0;
  g.qx[1] = -0.1;  // from cell 2 into cell 1
  g.qx[2] = 0.2;   // from the lake into cell 3
  g.set(2, 99.0);
  g.disp[1] = g.disp[2] = g.disp[3] = 1.0;
  const ov_transport_result out = g.run(2.0, 1, true);
  EXPECT_NEAR(g.mass[1], 0.8, 1e-12);
  EXPECT_NEAR(g.mass[3], 1.6, 1e-12);
  EXPECT_EQ(g.mass[2], 99.0);
  EXPECT_NEAR(g.lake_inflow[1], -2.4, 1e-12);
  EXPECT_NEAR(out.to_lakes, -2.4, 1e-12);  // what the cells gained from the lake

  // Water from a cell into the lake (1 to 0.9 m3 at 10 g/m3) books the
  // cell's mass to the lake; without the lakes' mass rows the cells lose the
  // same mass, and the transport still says how much went into the lakes.
  for (const bool rows : {true, false}) {
    test_grid in(1, 2);
    in.lake[2] = 1;
    in.lake_of[2] = 1;
    in.set(1, 10.0);
    in.depth[1] = 0.9;
    in.qx[1] = 0.1;
    EXPECT_NEAR(in.run(1.0, 2, true, rows).to_lakes, 1.0, 1e-12);
    EXPECT_NEAR(in.mass[1], 9.0, 1e-12);
    EXPECT_NEAR(in.lake_inflow[1], rows ? 1.0 : 0.0, 1e-12);
  }
}

}  // namespace
