// The Richards columns against closed forms and hand values: the soil
// curves, the node counts, the tridiagonal solver against a direct solve,
// constant infiltration into dry sand against the piston-front solution.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "subsurface/richards_curves.h"
#include "subsurface/richards_soil_table.h"
#include "subsurface/richards_step.h"
#include "subsurface/solve_tridiag.h"

namespace {

// ---- Soil curves ----

// One node of a column store with the given curve parameters.
struct one_node {
  richards_column_store store{2};
  richards_column col = store.view();
  one_node(double ts, double tr) {
    col.THETAS[1] = ts;
    col.THETAR[1] = tr;
  }
};

TEST(RichardsCurves, BrooksCoreyHandValues) {
  // lambda 0.5, bubbling pressure -20 cm: the near-saturation segment
  // starts at 4/5 of saturation and at 0.8^-2 times the bubbling pressure.
  one_node n(0.45, 0.05);
  n.col.LAM[1] = 0.5;
  n.col.BP[1] = -20.0;
  brooks_segment(n.col, 1);
  EXPECT_DOUBLE_EQ(n.col.thehac[1], 0.45 * 0.8);
  EXPECT_NEAR(n.col.BChc[1], -20.0 / 0.64, 1e-12);

  struct row {
    double h, se, k;
  } rows[] = {
      {-40.0, std::pow(0.5, 0.5), std::pow(2.0, -3.5)},   // twice the bubbling pressure
      {-80.0, std::pow(0.25, 0.5), std::pow(4.0, -3.5)},
      {5.0, 1.0, 1.0},                                   // ponded: saturated
  };
  for (const row& r : rows) {
    n.col.PHEAD[1] = r.h;
    theta_from_head(n.col, 1, curve_brooks_corey);
    EXPECT_NEAR(n.col.THETA[1], 0.05 + 0.40 * r.se, 1e-12) << r.h;
    brooks_props(n.col, 1);
    EXPECT_NEAR(n.col.KHEAD[1], r.k, 1e-12) << r.h;
    EXPECT_EQ(n.col.KHEAD[0], n.col.KHEAD[1]);
    if (r.h < 0.0) {
      // The capacity is the derivative of the content.
      const double dh = 1e-4;
      n.col.PHEAD[1] = r.h + dh;
      theta_from_head(n.col, 1, curve_brooks_corey);
      const double up = n.col.THETA[1];
      n.col.PHEAD[1] = r.h - dh;
      theta_from_head(n.col, 1, curve_brooks_corey);
      n.col.PHEAD[1] = r.h;
      brooks_props(n.col, 1);
      EXPECT_NEAR(n.col.WATCAP[1], (up - n.col.THETA[1]) / (2 * dh), 1e-8) << r.h;
      // And the head comes back from the content.
      theta_from_head(n.col, 1, curve_brooks_corey);
      n.col.PHEAD[1] = 0.0;
      head_from_theta(n.col, 1, curve_brooks_corey);
      EXPECT_NEAR(n.col.PHEAD[1], r.h, 1e-9);
    } else {
      EXPECT_EQ(n.col.WATCAP[1], 0.0);
    }
  }
  // Near saturation the conductivity follows the content, and a content at
  // or above saturation gives a head of 0, not a number that is none.
  n.col.PHEAD[1] = -10.0;
  theta_from_head(n.col, 1, curve_brooks_corey);
  brooks_props(n.col, 1);
  EXPECT_NEAR(n.col.KHEAD[1], std::pow((n.col.THETA[1] - 0.05) / 0.40, 3.0 + 2.0 / 0.5), 1e-12);
  n.col.THETA[1] = 0.46;
  head_from_theta(n.col, 1, curve_brooks_corey);
  EXPECT_EQ(n.col.PHEAD[1], 0.0);
}

TEST(RichardsCurves, HavercampHalfSaturationAtAlpha) {
  one_node n(0.287, 0.075);
  n.col.ALPHA[1] = 1.611e6;
  n.col.BETA[1] = 3.96;
  n.col.AHAV[1] = 1.175e6;
  n.col.BHAV[1] = 4.74;
  // At |h| = alpha half the pore space is full.
  const double alpha_head = -std::pow(1.611e6, 1.0 / 3.96);
  n.col.ALPHA[1] = std::pow(1.611e6, 1.0 / 3.96);  // alpha as a head, cm
  n.col.PHEAD[1] = alpha_head;
  theta_from_head(n.col, 1, curve_havercamp);
  EXPECT_NEAR(n.col.THETA[1], 0.075 + 0.212 / 2.0, 1e-12);
  havercamp_props(n.col, 1);
  EXPECT_NEAR(n.col.KHEAD[1], 1.175e6 / (1.175e6 + std::pow(-alpha_head, 4.74)), 1e-12);
  EXPECT_NEAR(n.col.WATCAP[1], 0.212 * 3.96 / n.col.ALPHA[1] / 4.0, 1e-12);
  n.col.PHEAD[1] = 0.0;
  head_from_theta(n.col, 1, curve_havercamp);
  EXPECT_NEAR(n.col.PHEAD[1], alpha_head, 1e-9);
  n.col.PHEAD[1] = 3.0;
  theta_from_head(n.col, 1, curve_havercamp);
  havercamp_props(n.col, 1);
  EXPECT_EQ(n.col.THETA[1], 0.287);
  EXPECT_EQ(n.col.KHEAD[1], 1.0);
  EXPECT_EQ(n.col.WATCAP[1], 0.0);
}

// ---- Node counts ----

TEST(RichardsNodes, LayerAndAquiferCounts) {
  const double depth[3] = {12.0, 30.0, 10.0}, spacing[3] = {2.0, 5.0, 5.0};
  const layer_nodes dry = richards_layer_nodes(depth, spacing, false);
  EXPECT_EQ(dry.num1, 6);
  EXPECT_EQ(dry.num2, 12);
  EXPECT_EQ(dry.num3, 15);
  EXPECT_EQ(richards_layer_nodes(depth, spacing, true).num3, 14);
  // Depths that are whole numbers of spacings count whole.
  const double fine[3] = {10.0, 0.3, 0.7}, fine_spacing[3] = {0.1, 0.1, 0.1};
  EXPECT_EQ(richards_layer_nodes(fine, fine_spacing, false).num3, 100 + 3 + 7 + 1);

  struct row {
    double aquifer_in_spacings;
    int added;
  } rows[] = {{1.3, 3}, {1.2, 2}, {0.6, 2}, {0.0, 1}, {-0.5, 1}, {3.25, 5}};
  for (const row& r : rows)
    EXPECT_EQ(richards_nodes_to_bottom(14, r.aquifer_in_spacings * 0.1, 0.1), 14 + r.added) << r.aquifer_in_spacings;
}

// ---- The tridiagonal solver ----

TEST(SolveTridiag, AgreesWithADirectSolve) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int n : {1, 2, 7, 40}) {
    std::vector<double> a(n + 2), b(n + 2), c(n + 2), d(n + 2);
    std::vector<std::vector<double>> full(n + 1, std::vector<double>(n + 2, 0.0));
    for (int i = 1; i <= n; ++i) {
      a[i] = u(gen);
      c[i] = u(gen);
      b[i] = 2.5 + u(gen);
      d[i] = 10.0 * u(gen);
      full[i][i] = b[i];
      if (i < n) full[i][i + 1] = a[i];
      if (i > 1) full[i][i - 1] = c[i];
      full[i][n + 1] = d[i];
    }
    // Gauss-Jordan with partial pivoting on the dense matrix.
    for (int col = 1; col <= n; ++col) {
      int p = col;
      for (int r = col + 1; r <= n; ++r)
        if (std::fabs(full[r][col]) > std::fabs(full[p][col])) p = r;
      std::swap(full[p], full[col]);
      for (int r = 1; r <= n; ++r) {
        if (r == col) continue;
        const double f = full[r][col] / full[col][col];
        for (int k = col; k <= n + 1; ++k) full[r][k] -= f * full[col][k];
      }
    }
    ASSERT_TRUE(solve_tridiag(1, n, a.data(), b.data(), c.data(), d.data()));
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(d[i], full[i][n + 1] / full[i][i], 1e-10) << n << " " << i;
  }
  // A zero pivot is reported, not divided by.
  double a[3] = {0, 1, 0}, b[3] = {0, 1, 1}, c[3] = {0, 0, 1}, d[3] = {0, 1, 1};
  EXPECT_FALSE(solve_tridiag(1, 2, a, b, c, d));
}

// ---- Infiltration into dry sand ----

// A column of 1 cm nodes of one Brooks-Corey sand at a uniform content,
// draining freely at the bottom.
struct sand_column {
  static constexpr int nodes = 80;
  static constexpr double ks = 20.0, ts = 0.40, tr = 0.05, lambda = 0.6, hb = -15.0, initial = 0.08;
  richards_column_store store{nodes + 2};
  richards_column col = store.view();
  richards_cell cell;
  richards_settings s;
  richards_work w;

  sand_column() {
    fill_brooks_column(col, nodes, {ks, ts, tr, lambda, hb, 1.0}, initial);
    cell.numcells = nodes;
    cell.dtr = 10.0 / 3600.0;
  }
  double water() const {
    double v = 0.0;
    for (int j = 1; j <= nodes - 1; ++j) v += col.THETA[j] * col.DZ[j];
    return v;
  }
};

// Depth (cm) at which the content falls through the midpoint between the
// content behind the front and the initial one.
double front_depth(const sand_column& sand, double behind) {
  const double mid = 0.5 * (behind + sand_column::initial);
  const richards_column& c = sand.col;
  for (int j = 1; j < sand_column::nodes - 1; ++j)
    if (c.THETA[j] >= mid && c.THETA[j + 1] < mid)
      return j - 0.5 + (c.THETA[j] - mid) / (c.THETA[j] - c.THETA[j + 1]);  // node centres at j - 0.5 cm
  return 0.0;
}

TEST(RichardsColumn, ConstantFluxBelowConductivityFollowsThePistonFront) {
  sand_column sand;
  const double q = 1.8;  // cm/h, below the conductivity of 20 cm/h
  const double step_h = 1.0 / 60.0;
  // Behind the front the conductivity carries the flux: K(theta) = q.
  const double se = std::pow(q / sand_column::ks, 1.0 / (3.0 + 2.0 / sand_column::lambda));
  const double behind = sand_column::tr + (sand_column::ts - sand_column::tr) * se;
  const double water0 = sand.water();
  bool ponded = false;
  double front_3h = 0.0;
  for (int i = 1; i <= 360; ++i) {
    sand.cell.depth += q * step_h / 100.0;  // the rain of the step, m
    richards_cell_step(sand.col, sand.cell, sand.s, sand.w, step_h);
    ponded = ponded || sand.cell.bound_type != 1 || sand.cell.depth > 1e-12;
    if (i == 180) front_3h = front_depth(sand, behind);
  }
  const double hours = 6.0;
  EXPECT_FALSE(ponded);
  EXPECT_NEAR(sand.cell.cum_inf, q * hours / 100.0, 1e-9);
  EXPECT_NEAR(sand.water() - water0, q * hours, 0.01 * q * hours);
  for (int j = 1; j <= 10; ++j) EXPECT_NEAR(sand.col.THETA[j], behind, 0.002) << "node " << j;
  // The front moves at the piston speed q / (theta - theta_i), and stands
  // within a few cm of where the water fills the soil to that content.
  const double speed = q / (behind - sand_column::initial);
  const double front_6h = front_depth(sand, behind);
  EXPECT_NEAR(front_6h - front_3h, speed * 3.0, 2.0) << "piston speed " << speed << " cm/h";
  EXPECT_NEAR(front_6h, speed * hours, 5.0);
}

// Rain below the saturated conductivity never ponds on a deep uniform soil
// (the Green-Ampt time to ponding is infinite), so the soil takes all of it
// whatever the initial content and whichever surface face is chosen, even when
// the thin top node saturates for a moment.
TEST(RichardsColumn, DrySandTakesRainBelowConductivityWithEveryUpperOption) {
  const double q = 10.0;  // cm/h, half the conductivity
  for (int option : {0, 1, 2, 3}) {
    sand_column sand;
    sand.s.upper_option = option;
    const double water0 = sand.water();
    const double step_h = 1.0 / 60.0;
    for (int i = 0; i < 60; ++i) {
      sand.cell.depth += q * step_h / 100.0;
      richards_cell_step(sand.col, sand.cell, sand.s, sand.w, step_h);
    }
    EXPECT_GE(sand.cell.cum_inf * 100.0, 0.99 * q) << "option " << option;
    // What left the surface is in the column or drained below it.
    EXPECT_NEAR(sand.water() - water0 + sand.cell.recharge, sand.cell.cum_inf * 100.0, 0.01 * q)
        << "option " << option;
    EXPECT_NEAR(sand.cell.cum_inf + sand.cell.depth, q / 100.0, 1e-9) << "option " << option;
  }
}

TEST(RichardsColumn, SupplyAboveConductivityPondsAndTakesTheSaturatedRate) {
  sand_column sand;
  sand.s.upper_option = 2;  // the ponded surface face at the saturated conductivity
  sand.cell.depth = 0.20;   // 20 cm standing
  const double step_h = 1.0 / 60.0;
  for (int i = 0; i < 15; ++i) richards_cell_step(sand.col, sand.cell, sand.s, sand.w, step_h);
  EXPECT_EQ(sand.cell.bound_type, 2);
  EXPECT_GT(sand.cell.depth, 0.0);
  // Everything that left the surface is in the column.
  EXPECT_NEAR(sand.cell.cum_inf, 0.20 - sand.cell.depth, 1e-9);
  // Under a head the rate exceeds the saturated conductivity.
  EXPECT_GT(sand.cell.inf_rate, sand_column::ks);
}

// Soil evaporation of a long-term run: roots over the top 10 cm take the
// demand from a soil at field capacity, nothing from one at the wilting
// point, and never more than the demand of the sub-step.
TEST(RichardsColumn, RootUptakeTakesTheDemandAboveFieldCapacityOnly) {
  struct row {
    double content, evaporated_cm;
  } rows[] = {{0.20, 0.1 * 2.0}, {0.06, 0.0}};
  for (const row& r : rows) {
    sand_column sand;
    for (int j = 0; j <= sand_column::nodes; ++j) {
      sand.col.THETAFC[j] = 0.15;
      sand.col.THETAWP[j] = 0.06;
      sand.col.THETA[j] = r.content;
      head_from_theta(sand.col, j, curve_brooks_corey);
    }
    brooks_props(sand.col, sand_column::nodes);
    sand.s.long_term = true;
    sand.cell.root_depth = 10.0;  // cm
    sand.cell.demand = sand.cell.demand_cap = 0.1;  // cm/h
    const double water0 = sand.water();
    double evaporated = 0.0;
    for (int i = 0; i < 2; ++i) evaporated += richards_cell_step(sand.col, sand.cell, sand.s, sand.w, 1.0);
    EXPECT_NEAR(evaporated * 100.0, r.evaporated_cm, 1e-9) << r.content;
    EXPECT_NEAR(water0 - sand.water() - sand.cell.recharge, r.evaporated_cm, 1e-6) << r.content;
  }
}

// A column standing on a water table 40 cm down: the table's saturated node
// fixes the heads below, the nodes above start at equilibrium with it. The
// column's water changes by exactly what enters at the top less what leaves
// through the table face, whether the rain runs down to the table or the
// table draws water up into a drying column.
TEST(RichardsColumn, OnATableKeepsExactlyTheWaterItsFacesMove) {
  for (const double q : {1.8, 0.0}) {
    sand_column sand;
    constexpr int nc = 40;
    sand.cell.numcells = nc;
    sand.s.water_table = true;
    for (int j = 1; j < nc; ++j) {
      // Drier than equilibrium without rain, so the table feeds the column.
      sand.col.PHEAD[j] = -(nc - j - 0.5) - (q > 0.0 ? 0.0 : 30.0);
      theta_from_head(sand.col, j, curve_brooks_corey);
    }
    sand.col.PHEAD[nc] = 0.5;
    sand.col.THETA[nc] = sand_column::ts;
    brooks_props(sand.col, nc);
    double water0 = 0.0;
    for (int j = 1; j < nc; ++j) water0 += sand.col.THETA[j] * sand.col.DZ[j];
    const double step_h = 1.0 / 60.0;
    for (int i = 0; i < 240; ++i) {
      sand.cell.depth += q * step_h / 100.0;
      richards_cell_step(sand.col, sand.cell, sand.s, sand.w, step_h);
    }
    double water = 0.0;
    for (int j = 1; j < nc; ++j) water += sand.col.THETA[j] * sand.col.DZ[j];
    SCOPED_TRACE(q);
    EXPECT_NEAR(water - water0, sand.cell.inf_rich * 100.0 - sand.cell.recharge, 1e-9 * (1.0 + std::fabs(water)));
    if (q > 0.0)
      EXPECT_GT(sand.cell.recharge, 0.0);
    else
      EXPECT_LT(sand.cell.recharge, 0.0);
  }
}

}  // namespace
