// The groundwater solver against closed forms: Theis' drawdown around a
// pumped cell, Dupuit's steady profile between two fixed heads, row and
// column sweeps agreeing, and the guards of the sweeps and the faces.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "input/connectivity.h"
#include "base/error_record.h"
#include "run/groundwater_view_of.h"
#include "run/model_state.h"
#include "subsurface/aquifer_storage.h"
#include "subsurface/groundwater_soil_zone.h"
#include "subsurface/groundwater_solver.h"
#include "subsurface/groundwater_sweeps.h"
#include "subsurface/subsurface_steps.h"
#include "subsurface/well_list.h"
#include "test_support.h"

namespace {

using std::size_t;
using torva_test::well_function;

// A rectangular aquifer of rows x cols cells of width dx, every cell active,
// head h0 over a bottom at 0, conductivity k (m/s) and storage s.
std::unique_ptr<model_state> aquifer(int rows, int cols, double dx, double h0, double k, double s) {
  auto ms = std::make_unique<model_state>();
  ms->rows = rows;
  ms->cols = cols;
  ms->gridsize = dx;
  const int n = rows * cols;
  ms->num_cells = n;
  alloc_2d_int(ms->mask, rows + 1, cols + 1, "mask");
  int cell = 0;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) ms->mask[r][c] = ++cell;
  for (auto* a : {&ms->rightcon, &ms->leftcon, &ms->belowcon, &ms->abovecon}) alloc_1d_int(*a, n, "con");
  build_neighbour_tables(rows, cols, {ms->rightcon.data(), ms->rightcon.size()},
                         {ms->belowcon.data(), ms->belowcon.size()}, {ms->abovecon.data(), ms->abovecon.size()},
                         {ms->leftcon.data(), ms->leftcon.size()}, ms->mask);
  alloc_1d_int(ms->gwbound, n, "gwbound");
  for (auto* a : {&ms->elevgw, &ms->bottom_elev, &ms->elevation, &ms->gw_kx, &ms->gw_ky, &ms->gw_dx, &ms->gw_dy,
                  &ms->gw_storage, &ms->gw_porosity, &ms->gw_recharge, &ms->gw_trickery, &ms->gw_surface_out,
                  &ms->gw_static_flux, &ms->gw_well_rate, &ms->gw_leakage, &ms->gw_flux, &ms->gw_trickery_step})
    alloc_1d_double(*a, n, "gw");
  for (int i = 1; i <= n; ++i) {
    const auto j = static_cast<size_t>(i);
    ms->gwbound[j] = 1;
    ms->elevgw[j] = h0;
    ms->elevation[j] = h0 + 100.0;
    ms->gw_kx[j] = ms->gw_ky[j] = k;
    ms->gw_dx[j] = ms->gw_dy[j] = dx;
    ms->gw_storage[j] = ms->gw_porosity[j] = s;
  }
  ms->project.gw_relax_coeff = 1.0;
  ms->project.gw_lsor_con = 1e-6;
  return ms;
}

TEST(WellFunction, MatchesTabulatedValues) {
  EXPECT_NEAR(well_function(0.01), 4.0379, 1e-4);
  EXPECT_NEAR(well_function(0.1), 1.8229, 1e-4);
  EXPECT_NEAR(well_function(1.0), 0.2194, 1e-4);
}

// 0.01 m3/s pumped from the middle cell of an aquifer 50 m thick with
// K = 1e-4 m/s (T = 5e-3 m2/s) and storage 0.2, on 10 m cells reaching 400 m
// from the well: the drawdown at 20, 40 and 70 m after one and two days
// follows Theis' s = Q / (4 pi T) W(r^2 S / (4 T t)) within 5 %.
TEST(GroundwaterSolver, PumpedCellFollowsTheis) {
  constexpr int side = 81, mid = 41;
  constexpr double dx = 10.0, b = 50.0, k = 1e-4, s = 0.2, q = 0.01, dt = 900.0;
  auto ms = aquifer(side, side, dx, b, k, s);
  ms->project.gw_relax_coeff = 1.6;
  const int well = ms->mask[mid][mid];
  ms->gw_static_flux[static_cast<size_t>(well)] = q / (dx * dx);
  const double t_transmissivity = k * b;
  const int distances[] = {2, 4, 7};  // cells east of the well
  double t = 0.0;
  for (double until : {86400.0, 172800.0}) {
    while (t < until - 1.0) {
      solve_groundwater(view_of_groundwater(*ms), dt);
      ASSERT_FALSE(error_record.stop);
      t += dt;
    }
    for (int d : distances) {
      const double r = d * dx;
      const double u = r * r * s / (4.0 * t_transmissivity * t);
      const double theis = q / (4.0 * std::numbers::pi * t_transmissivity) * well_function(u);
      const double drawdown = b - ms->elevgw[static_cast<size_t>(ms->mask[mid][mid + d])];
      EXPECT_NEAR(drawdown, theis, 0.05 * theis) << "r = " << r << " m, t = " << t << " s";
    }
  }
}

// One row between fixed heads of 10 m and 5 m over a bottom at 0 with
// recharge R: the steady heads follow h^2 = h1^2 + (h2^2 - h1^2) x / L
// + R x (L - x) / K.
TEST(GroundwaterSolver, OneRowReachesTheSteadyDupuitProfile) {
  constexpr int cells = 41;
  constexpr double dx = 25.0, k = 1e-4, h1 = 10.0, h2 = 5.0, dt = 1e9;
  for (double recharge : {0.0, 2e-8}) {
    SCOPED_TRACE(recharge);
    auto ms = aquifer(1, cells, dx, h1, k, 0.2);
    ms->gwbound[1] = ms->gwbound[cells] = 2;
    ms->elevgw[cells] = h2;
    for (int step = 0; step < 20; ++step) {
      for (int i = 2; i < cells; ++i) ms->gw_recharge[static_cast<size_t>(i)] = recharge * dt * 100.0;
      solve_groundwater(view_of_groundwater(*ms), dt);
      ASSERT_FALSE(error_record.stop);
    }
    const double len = (cells - 1) * dx;
    for (int i = 1; i <= cells; ++i) {
      const double x = (i - 1) * dx;
      const double expected = std::sqrt(h1 * h1 + (h2 * h2 - h1 * h1) * x / len + recharge * x * (len - x) / k);
      EXPECT_NEAR(ms->elevgw[static_cast<size_t>(i)], expected, 0.005 * expected) << "cell " << i;
    }
  }
}

// A 2-D problem (fixed heads on the west column, a well in the east) solved
// with row lines, column lines and both line orders gives the same heads.
TEST(GroundwaterSolver, RowAndColumnSweepsAgree) {
  struct sweep_case {
    int dir, order;
  };
  const sweep_case cases[] = {{1, 1}, {1, 2}, {0, 1}, {0, 2}};
  std::vector<std::vector<double>> heads;
  for (const sweep_case& c : cases) {
    auto ms = aquifer(12, 17, 50.0, 20.0, 2e-4, 0.15);
    ms->project.gw_lsor_dir = c.dir;
    ms->lsor_order = c.order;
    ms->project.gw_lsor_con = 1e-9;
    for (int r = 1; r <= 12; ++r) ms->gwbound[static_cast<size_t>(ms->mask[r][1])] = 2;
    ms->gw_static_flux[static_cast<size_t>(ms->mask[7][14])] = 0.02 / 2500.0;
    for (int step = 0; step < 5; ++step) solve_groundwater(view_of_groundwater(*ms), 3600.0);
    ASSERT_FALSE(error_record.stop);
    heads.emplace_back(ms->elevgw.data(), ms->elevgw.data() + ms->elevgw.size());
  }
  for (size_t c = 1; c < heads.size(); ++c)
    for (size_t j = 1; j < heads[0].size(); ++j) EXPECT_NEAR(heads[c][j], heads[0][j], 1e-6) << "cell " << j;
}

// A grid large enough for the cell loops to run in a team gives the same
// heads, bit for bit, on one and on four threads.
TEST(GroundwaterSolver, HeadsDoNotDependOnTheThreadCount) {
  std::vector<std::vector<double>> heads;
  const int saved = omp_get_max_threads();
  for (int threads : {1, 4}) {
    omp_set_num_threads(threads);
    auto ms = aquifer(150, 150, 20.0, 30.0, 1e-4, 0.2);
    ms->gw_static_flux[static_cast<size_t>(ms->mask[75][75])] = 0.05 / 400.0;
    ms->gw_static_flux[static_cast<size_t>(ms->mask[20][130])] = -0.02 / 400.0;
    for (int step = 0; step < 3; ++step) solve_groundwater(view_of_groundwater(*ms), 3600.0);
    ASSERT_FALSE(error_record.stop);
    heads.emplace_back(ms->elevgw.data(), ms->elevgw.data() + ms->elevgw.size());
  }
  omp_set_num_threads(saved);
  EXPECT_TRUE(heads[0] == heads[1]);
}

// A single row along the lines is solved exactly by one sweep: the second
// sweep changes nothing.
TEST(GroundwaterSweeps, OneRowAlongTheLinesTakesOneSweep) {
  auto ms = aquifer(1, 6, 10.0, 5.0, 1e-4, 0.2);
  ASSERT_TRUE(alloc_groundwater_solver(*ms, *ms));
  const double c = 1e-4 * 5.0 / 100.0;
  std::vector<double> head(7, 5.0), above(7, 0.0), left(7, c), diag(7, -2 * c - 1e-3), right(7, c), below(7, 0.0),
      rhs(7, -1e-3 * 5.0);
  left[1] = right[6] = 0.0;
  diag[1] = diag[6] = -c - 1e-3;
  rhs[3] = -1e-3 * 5.0 - 1e-5;
  std::vector<double> w1(8), w2(8), w3(8), w4(8);
  const gw_sweep_result r = gw_lsor_sweeps(head, 1.0, 1, 6, {above, left, diag, right, below, rhs}, 1e-12,
                                           {w1, w2, w3, w4}, 1, 1, ms->mask);
  EXPECT_TRUE(r.converged);
  EXPECT_EQ(r.sweeps, 2);
}

// Guards: sweeps that cannot converge stop at their bound with the
// non-convergence message and code 4000; faces with no transmissivity on
// either side carry nothing and the heads stay finite.
TEST(GroundwaterSolver, SweepsStopAtTheirBoundWithTheMessage) {
  auto ms = aquifer(3, 3, 10.0, 5.0, 1e-4, 0.2);
  ms->project.gw_relax_coeff = 1e-12;  // the heads barely move: no sweep ever settles
  ms->gw_static_flux[5] = 1e-5;
  torva_test::stdout_capture out;
  solve_groundwater(view_of_groundwater(*ms), 3600.0);
  const std::string text = out.finish();
  EXPECT_NE(text.find("Error: Non-convergence in the groundwater after 10000 tries.\n"), std::string::npos) << text;
  EXPECT_TRUE(error_record.stop);
  error_record.clear();
}

TEST(GroundwaterSolver, ZeroConductivityOnBothSidesKeepsTheHeads) {
  auto ms = aquifer(3, 3, 10.0, 5.0, 0.0, 0.2);
  ms->gw_static_flux[5] = 1e-6;
  solve_groundwater(view_of_groundwater(*ms), 100.0);
  ASSERT_FALSE(error_record.stop);
  for (int i = 1; i <= 9; ++i) {
    EXPECT_TRUE(std::isfinite(ms->elevgw[static_cast<size_t>(i)]));
    EXPECT_EQ(ms->gw_coef_left[static_cast<size_t>(i)], 0.0);
  }
  // Only the pumped cell loses water: 1e-6 m/s x 100 s / 0.2.
  EXPECT_NEAR(ms->elevgw[5], 5.0 - 1e-6 * 100.0 / 0.2, 1e-12);
  EXPECT_DOUBLE_EQ(ms->elevgw[1], 5.0);
}

// Leakage of 0.36 cm/h (1e-6 m/s) to the deep aquifer for an hour, from a
// lone 10 m cell with storage 0.2 and nothing else going in or out: 3.6 mm
// of water, 0.36 m3, leave; the head falls 3.6 mm / 0.2 = 18 mm.
TEST(GroundwaterSolver, LeakageDrainsItsRateForTheStep) {
  auto ms = aquifer(1, 1, 10.0, 5.0, 1e-4, 0.2);
  ms->project.gw_leakage_rate = 0.36;
  const double added = solve_groundwater(view_of_groundwater(*ms), 3600.0);
  ASSERT_FALSE(error_record.stop);
  EXPECT_NEAR(ms->gw_leakage[1], 1e-6, 1e-18);
  EXPECT_NEAR(added, -0.36, 1e-12);
  EXPECT_NEAR(ms->elevgw[1], 5.0 - 0.018, 1e-12);
}

// A stream over two cells of a row: 5 m3 from the aquifer of the free cell
// into the stream lowers its table by 5 / (100 x 0.2) = 0.25 m less what its
// fixed-head neighbour sends it; the 3 m3 the stream loses into the
// fixed-head cell cross the head boundary: the fixed head keeps its level
// and the boundary total books them, once.
TEST(GroundwaterSolver, StreamExchangeOnAFixedHeadCellCrossesTheBoundary) {
  auto ms = aquifer(1, 2, 10.0, 5.0, 0.0, 0.2);
  ms->chan_explicit = 1;
  alloc_1d_double(ms->gw_river_vol, 2, "gw_river_vol");
  ms->gwbound[1] = 2;
  ms->gw_river_vol[1] = -3.0;  // the stream loses into the fixed head
  ms->gw_river_vol[2] = 5.0;   // the aquifer feeds the stream
  const double added = solve_groundwater(view_of_groundwater(*ms), 60.0);
  ASSERT_FALSE(error_record.stop);
  EXPECT_EQ(ms->gw_river_vol[1], 0.0);
  EXPECT_EQ(ms->gw_river_vol[2], 0.0);
  EXPECT_DOUBLE_EQ(ms->elevgw[1], 5.0);
  EXPECT_NEAR(ms->gw_head_bound_total, -3.0, 1e-12);
  EXPECT_NEAR(added, 3.0 - 5.0, 1e-12);
  EXPECT_NEAR(ms->elevgw[2], 5.0 - 0.25, 1e-9);  // no conductivity: nothing flows between them
}

// The sweeps stop at their tolerance, short of the solution; the water the
// heads hold still changes by what the solver says it added, to round-off,
// however loose the tolerance: a well and leakage in a 5 x 5 aquifer, 2 m
// thick, over ten steps, at a tolerance of 1e-6 and of 1 cm.
TEST(GroundwaterSolver, TheAquifersWaterChangesByWhatWasAddedAtAnySweepTolerance) {
  for (double tolerance : {1e-6, 1e-2}) {
    SCOPED_TRACE(tolerance);
    auto ms = aquifer(5, 5, 10.0, 2.0, 1e-4, 0.2);
    ms->project.gw_lsor_con = tolerance;
    ms->project.gw_relax_coeff = 1.2;
    ms->project.gw_leakage_rate = 0.036;
    ms->gw_static_flux[7] = 1e-5;
    ms->gw_static_flux[19] = -2e-6;  // an injection well
    const auto water = [&ms] {
      double w = 0.0;
      for (int i = 1; i <= 25; ++i) w += 0.2 * ms->elevgw[static_cast<size_t>(i)] * 100.0;
      return w;
    };
    const double start = water();
    double added = 0.0;
    for (int s = 0; s < 10; ++s) {
      added += solve_groundwater(view_of_groundwater(*ms), 600.0);
      ASSERT_FALSE(error_record.stop);
    }
    EXPECT_LT(added, -1.0);
    EXPECT_NEAR(water() - start, added, 1e-12 * start);
  }
}

// ---- Head boundaries: the flux the solver applied, booked once ----

// One row of 50 m cells, K = 1e-4 m/s, storage 0.3, over 300 s steps; the
// types, heads and bottoms of each cell.
struct boundary_case {
  const char* name;
  std::vector<int> types;
  std::vector<double> heads, bottoms;
  int steps;
};

std::unique_ptr<model_state> strip(const boundary_case& c) {
  const int n = static_cast<int>(c.types.size());
  auto ms = aquifer(1, n, 50.0, 5.0, 1e-4, 0.3);
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<size_t>(i);
    ms->gwbound[k] = c.types[k - 1];
    ms->elevgw[k] = c.heads[k - 1];
    ms->bottom_elev[k] = c.bottoms[k - 1];
  }
  return ms;
}

double free_water(const model_state& ms) {
  double w = 0.0;
  for (int i = 1; i <= ms.num_cells; ++i) {
    const auto k = static_cast<size_t>(i);
    if (ms.gwbound[k] != 2 && ms.gwbound[k] != 5) w += ms.gw_storage[k] * (ms.elevgw[k] - ms.bottom_elev[k]) * 2500.0;
  }
  return w;
}

class HeadBoundary : public ::testing::TestWithParam<boundary_case> {};

// The free cells' water changes by exactly what the solver added and what
// the head boundaries gave less what they took, whatever the boundary type
// (2 or 5), whatever the free cell beside it (type 0 or 1, drying or rising).
TEST_P(HeadBoundary, TheAquifersWaterAndTheBoundaryTotalsAgree) {
  const boundary_case& c = GetParam();
  auto ms = strip(c);
  const double start = free_water(*ms);
  double added = 0.0;
  for (int s = 0; s < c.steps; ++s) {
    added += solve_groundwater(view_of_groundwater(*ms), 300.0);
    ASSERT_FALSE(error_record.stop);
  }
  const double change = free_water(*ms) - start;
  EXPECT_GT(ms->gw_head_bound_in_total + ms->gw_head_bound_out_total, 1.0) << "the boundary moved water";
  EXPECT_NEAR(ms->gw_head_bound_total, ms->gw_head_bound_in_total - ms->gw_head_bound_out_total, 1e-9);
  EXPECT_NEAR(change, added + ms->gw_head_bound_total, 1e-12 * std::fabs(change) + 1e-9)
      << "in " << ms->gw_head_bound_in_total << " out " << ms->gw_head_bound_out_total;
}

INSTANTIATE_TEST_SUITE_P(
    GroundwaterSolver, HeadBoundary,
    ::testing::Values(
        boundary_case{"drain_into_type2", {1, 1, 1, 1, 1, 2}, {5, 5, 5, 5, 5, 2}, {0, 0, 0, 0, 0, 0}, 288},
        boundary_case{"type2_feeds", {1, 1, 1, 1, 1, 2}, {5, 5, 5, 5, 5, 7}, {0, 0, 0, 0, 0, 0}, 288},
        boundary_case{"neighbour_dries", {1, 1, 1, 1, 1, 2}, {5, 5, 5, 5, 5, 2}, {0, 0, 0, 0, 4, 0}, 288},
        boundary_case{"drain_into_type5", {1, 1, 1, 1, 1, 5}, {5, 5, 5, 5, 5, 2}, {0, 0, 0, 0, 0, 0}, 288},
        boundary_case{"type0_beside_type2", {1, 1, 1, 1, 0, 2}, {5, 5, 5, 5, 5, 2}, {0, 0, 0, 0, 0, 0}, 288},
        boundary_case{"fixed_heads_both_ends", {2, 1, 1, 0, 5}, {7, 5, 5, 5, 3}, {0, 0, 0, 0, 0}, 50}),
    [](const ::testing::TestParamInfo<boundary_case>& info) { return std::string(info.param.name); });

// A fixed head read at its cell's bottom stands below the floor: raised to
// it, the 1 mm x 0.3 x 2500 m2 it gains comes from outside the aquifer and is
// booked as the boundary's, so the water the balance measures (every cell,
// the fixed heads too) changes by what the solver added and the boundaries
// gave.
TEST(GroundwaterSolver, FixedHeadRaisedToTheFloorIsTheBoundarysWater) {
  auto ms = strip({"fixed_head_at_its_bottom", {1, 1, 2}, {5, 5, 0}, {0, 0, 0}, 1});
  const auto measured = [&ms] { return aquifer_water_volume(*ms, *ms, ms->elevation.data(), 3, 2500.0); };
  const double start = measured();
  const double added = solve_groundwater(view_of_groundwater(*ms), 300.0);
  ASSERT_FALSE(error_record.stop);
  EXPECT_DOUBLE_EQ(ms->elevgw[3], 0.001);
  EXPECT_NEAR(measured() - start, added + ms->gw_head_bound_total, 1e-9);
  EXPECT_GT(ms->gw_head_bound_in_total, 0.001 * 0.3 * 2500.0 - 1e-12);
}

// One free cell beside a fixed head, one step: the solver's face is the
// harmonic mean of both transmissivities over the two half widths. Solved by
// hand as the fixed point of h = (S/dt h0 + c hf) / (S/dt + c), with
// c = 2 T T_f / (T + T_f) / dx^2 and T = K max(h - bottom, 0.001): the
// boundary books c (hf - h) dx^2 dt, not the fixed cell's own T_f.
TEST(GroundwaterSolver, HeadBoundaryBooksTheSolversFace) {
  const struct {
    const char* name;
    double h0, hf, bottom;
  } cases[] = {{"draining", 5.0, 2.0, 0.0}, {"feeding", 5.0, 7.0, 0.0}, {"thin", 0.3, 2.0, 0.0}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    auto ms = strip({t.name, {1, 2}, {t.h0, t.hf}, {t.bottom, 0.0}, 1});
    ms->project.gw_lsor_con = 1e-12;
    const double k = 1e-4, dx = 50.0, s = 0.3, dt = 3600.0, tf = k * t.hf;
    double h = t.h0;
    for (int it = 0; it < 200; ++it) {
      const double tc = k * std::max(h - t.bottom, 0.001);
      const double c = 2.0 * tc * tf / (tc + tf) / (dx * dx);
      h = (s / dt * t.h0 + c * t.hf) / (s / dt + c);
    }
    const double tc = k * std::max(h - t.bottom, 0.001);
    const double face = 2.0 * tc * tf / (tc + tf) / (dx * dx) * (t.hf - h) * dx * dx * dt;
    solve_groundwater(view_of_groundwater(*ms), dt);
    ASSERT_FALSE(error_record.stop);
    EXPECT_NEAR(ms->elevgw[1], h, 2e-3);
    EXPECT_NEAR(ms->gw_head_bound_total, s * (ms->elevgw[1] - t.h0) * dx * dx, 1e-9);
    EXPECT_NEAR(ms->gw_head_bound_total, face, 0.01 * std::fabs(face));
    // The fixed cell's own transmissivity would book another volume.
    const double own = (t.hf - h) / dx * t.hf * dx * k * dt;
    if (t.h0 < 1.0) {
      EXPECT_GT(std::fabs(own - face), 0.5 * std::fabs(face));
    }
  }
}

// ---- Cells the step dries: held at the floor, the water booked ----

// 5 x 5 cells of 10 m, storage 0.2, no head boundary anywhere, the middle
// cell (13) interior, its table 5 cm over its bottom at 4.2 m: on a ridge
// whose neighbours stand 35 cm lower (over a bottom at 3.8 m), or in a thin
// aquifer whose neighbours stand 5 cm higher; a well in the middle cell or
// none. A day of 600 s steps lets the middle cell send its neighbours more
// than it holds, which the floor puts back.
struct dry_case {
  const char* name;
  double others_head, others_bottom;  // m
  double k;                           // m/s
  double well;                        // m/s from the middle cell
  bool dries;
};

const dry_case dry_cases[] = {
    {"ridge_drains_into_its_neighbours", 3.9, 3.8, 1e-3, 0.0, true},
    {"well_on_a_ridge", 3.9, 3.8, 1e-3, 1e-5, true},
    {"well_beyond_what_the_ridge_holds", 3.9, 3.8, 1e-3, 1e-3, true},
    {"well_in_a_thin_aquifer_fed_by_its_neighbours", 4.3, 4.2, 3e-4, 1e-5, false},
};

class DryCell : public ::testing::TestWithParam<dry_case> {};

// The aquifer's water changes by exactly the volume the solver says it
// added, and that is the pumping booked (no other sink or source): what the
// floor adds comes off the pumping the cell could not give, or back from the
// neighbours it flowed into; nothing is left owed, no table below its floor.
TEST_P(DryCell, TheFloorsWaterIsBookedAgainstWhatDrainedTheCell) {
  const dry_case& c = GetParam();
  auto ms = aquifer(5, 5, 10.0, c.others_head, c.k, 0.2);
  for (int i = 1; i <= 25; ++i) ms->bottom_elev[static_cast<size_t>(i)] = c.others_bottom;
  ms->bottom_elev[13] = 4.2;
  ms->elevgw[13] = 4.25;
  ms->gw_static_flux[13] = c.well;
  const auto water = [&ms] {
    double w = 0.0;
    for (int i = 1; i <= 25; ++i) {
      const auto k = static_cast<size_t>(i);
      w += 0.2 * (ms->elevgw[k] - ms->bottom_elev[k]) * 100.0;
    }
    return w;
  };
  const double start = water();
  double added = 0.0, pumped = 0.0;
  bool dried = false;
  for (int s = 0; s < 144; ++s) {
    added += solve_groundwater(view_of_groundwater(*ms), 600.0);
    ASSERT_FALSE(error_record.stop);
    pumped += 600.0 * ms->gw_well_rate[13] * 100.0;
    dried = dried || ms->elevgw[13] - 4.2 < 0.001 + 1e-12;
  }
  const double change = water() - start;
  EXPECT_NEAR(change, added, 1e-12 * start) << "pumped " << pumped;
  EXPECT_NEAR(added, -pumped, 1e-9 * start);
  EXPECT_EQ(ms->gw_head_bound_total, 0.0);
  for (int i = 1; i <= 25; ++i) {
    const auto k = static_cast<size_t>(i);
    EXPECT_GE(ms->elevgw[k] - ms->bottom_elev[k], 0.001 - 1e-12) << "cell " << i;
    EXPECT_NEAR(ms->gw_trickery[k], 0.0, 1e-6) << "cell " << i;  // cm: none owed beyond the solver's tolerance
  }
  EXPECT_EQ(dried, c.dries) << ms->elevgw[13];
}

INSTANTIATE_TEST_SUITE_P(GroundwaterSolver, DryCell, ::testing::ValuesIn(dry_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The soil zone of the redistribution method around the table ----

// One cell, ground at 10 m, upper part C = 30 cm, zone D = 100 cm, retained
// content 0.2, porosity 0.45, residual 0.05, 0.1 left below the zone.
struct zone_case {
  const char* name;
  double old_depth, new_depth;  // table below the ground, cm
  double water;                 // zone water before, cm (all in the upper part when the zone is thin)
  double zone_after, recharge, trickery;
  int exfil;
};

const zone_case zone_cases[] = {
    // 0.2 x (80 - 50) cm filled from the aquifer into the lower part.
    {"fall_within_the_zone_fills_the_new_part", 50.0, 80.0, 10.0, 80.0, -6.0, 0.0, 0},
    // A rising table gives the aquifer the water of the band it takes, each
    // part at its own content (upper 6 cm over 30 cm, lower 4 cm over the rest).
    {"rise_to_the_upper_part_returns_the_lower_part", 50.0, 30.0, 10.0, 30.0, 4.0, 0.0, 0},
    {"rise_within_the_lower_part_returns_its_band", 80.0, 60.0, 10.0, 60.0, 4.0 * 20.0 / 50.0, 0.0, 0},
    {"rise_into_the_upper_part_returns_both_bands", 50.0, 15.0, 10.0, 15.0, 4.0 + 6.0 * 15.0 / 30.0, 0.0, 0},
    // To the zone's bottom: 0.2 x 50 cm; the 50 cm below it leave 0.1 x 50 cm.
    {"fall_below_the_zone_leaves_water_behind", 50.0, 150.0, 10.0, 100.0, -10.0, -5.0, 0},
    // Back from 150 cm into the zone: the 50 cm of column below the zone give
    // their 0.1 x 50 cm to the aquifer, the zone the 50 cm of its lower part.
    {"rise_from_below_into_the_zone_returns_the_columns_water", 150.0, 50.0, 10.0, 50.0, 4.0 * 50.0 / 70.0, 5.0, 0},
    // At the ground the zone's water goes to the aquifer and the cell exfiltrates.
    {"table_at_the_ground_takes_the_zone", 50.0, 0.0, 10.0, 0.0, 10.0, 0.0, 1},
};

class SoilZone : public ::testing::TestWithParam<zone_case> {};

TEST_P(SoilZone, FollowsTheTable) {
  const zone_case& c = GetParam();
  auto ms = aquifer(1, 1, 10.0, 0.0, 1e-4, 0.3);
  ms->infil = &infil_method_of(infil_type::redist);
  ms->top_layer_depth = 30.0;
  ms->soil_moist_depth = 100.0;
  for (auto* a : {&ms->sm_depth, &ms->sm_store, &ms->sm_top_store, &ms->sm_low_store, &ms->cum_gw_recharge,
                  &ms->gw_inf_redist_theta, &ms->ga_col6_theta, &ms->soil_porosity, &ms->resid_sat,
                  &ms->gw_head_old})
    alloc_1d_double(*a, 1, "zone");
  alloc_1d_int(ms->yes_exfil, 1, "yes_exfil");
  ms->elevation[1] = 10.0;
  ms->gw_head_old[1] = 10.0 - c.old_depth / 100.0;
  ms->elevgw[1] = 10.0 - c.new_depth / 100.0;
  ms->sm_depth[1] = std::min(c.old_depth, 100.0);
  ms->sm_store[1] = c.water;
  ms->sm_top_store[1] = c.water * 0.6;
  ms->sm_low_store[1] = c.water * 0.4;
  ms->gw_inf_redist_theta[1] = 0.1;
  ms->ga_col6_theta[1] = 0.2;
  ms->soil_porosity[1] = 0.45;
  ms->resid_sat[1] = 0.05;
  fit_soil_zone(view_of_groundwater(*ms), 1);
  EXPECT_NEAR(ms->sm_depth[1], c.zone_after, 1e-12);
  EXPECT_NEAR(ms->gw_recharge[1], c.recharge, 1e-12);
  EXPECT_NEAR(ms->gw_trickery[1], c.trickery, 1e-12);
  EXPECT_NEAR(ms->sm_store[1], c.water - c.recharge, 1e-12);
  EXPECT_NEAR(ms->sm_top_store[1] + ms->sm_low_store[1], ms->sm_store[1], 1e-12);
  // A zone no deeper than its upper part keeps nothing in the lower one.
  if (c.zone_after <= 30.0) {
    EXPECT_NEAR(ms->sm_low_store[1], 0.0, 1e-12);
  }
  EXPECT_EQ(ms->yes_exfil[1], c.exfil);
}

INSTANTIATE_TEST_SUITE_P(Groundwater, SoilZone, ::testing::ValuesIn(zone_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Wells and the step's clock ----

TEST(Wells, ConstantRatesPerCellAreaAndUnknownSeriesGiveZero) {
  auto ms = aquifer(2, 2, 10.0, 5.0, 1e-4, 0.2);
  ms->well_list = {{3, 0, 0.01, 0}, {2, 1, 0.0, 77}};
  std::vector<double> rate(5, -1.0);
  torva_test::stdout_capture out;
  apply_well_rates(*ms, *ms, rate, 2451000.0, ms->gridsize);
  const std::string text = out.finish();
  EXPECT_DOUBLE_EQ(rate[3], 1e-4);
  EXPECT_EQ(rate[2], 0.0);
  EXPECT_EQ(rate[1], -1.0);  // no well: kept
  EXPECT_NE(text.find("The specified time series index is 77"), std::string::npos) << text;
  EXPECT_TRUE(error_record.stop);
  error_record.clear();
}

// A step due at 30 s whose clock expected it at 25 s (an interval that is
// not a multiple of the time step) books the 30 s that passed.
TEST(GroundwaterStep, LateStepBooksTheTimeThatPassed) {
  auto ms = aquifer(1, 3, 10.0, 5.0, 1e-4, 0.2);
  alloc_1d_int(ms->yes_exfil, 3, "yes_exfil");
  ms->gw_simulation = 1;
  ms->infil = &infil_method_of(infil_type::green_ampt);
  ms->gw_static_flux[2] = 1e-5;
  const double start = 2451000.0;
  clock_set_interval(ms->groundwater_clock, 25.0);
  clock_set_times(ms->groundwater_clock, start, start + 25.0 / seconds_per_day);
  ms->time_tolerance = clock_tolerance_days;
  ms->current_time = start + 30.0 / seconds_per_day;
  groundwater_step(view_of_groundwater(*ms));
  EXPECT_NEAR(ms->gw_pumping_total, 1e-5 * 100.0 * 30.0, 1e-7);  // Julian days hold about 0.1 ms
  // Green-Ampt over the aquifer: the heads are solved, and the pumped cell
  // falls while the aquifer loses what was pumped.
  EXPECT_LT(ms->elevgw[2], 5.0);
  EXPECT_NEAR(ms->gw_net_input_total, -ms->gw_pumping_total, 1e-9);
}

}  // namespace
