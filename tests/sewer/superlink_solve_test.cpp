// The superlink hydraulics against hand-worked states: steady flow through a
// superlink reaches Manning's normal depth and carries the inflow; a
// superjunction without superlinks fills by its inflow; a fixed head stays;
// a singular system is refused.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/error_record.h"
#include "sewer/pipe_hydraulics.h"
#include "sewer/superlink_network.h"
#include "sewer/superlink_solve.h"
#include "sewer/superlink_substeps.h"
#include "sewer/superlink_update.h"
#include "sewer/superlink_work.h"

namespace {

struct pipe_spec {
  int type = 1;
  double dia = 0.5, width = 0.0, slope = 0.01, manning = 0.013, length = 50.0;
};

// A network of J superjunctions and of superlinks each given as (us, ds,
// pipes); node inverts fall along the pipes from `top`.
struct net_builder {
  superlink_network net;

  net_builder(int J, int L, int max_pipes) {
    net.n_sjunc = J;
    net.n_slink = L;
    net.max_nnodes = max_pipes;
    const int D = std::max({J, L, max_pipes}) + 2;
    net.max_dim = D;
    net.node_dim = D;
    alloc_1d_double(net.ground_elev, D, "ground_elev");
    alloc_1d_double(net.junc_bottom, D, "junc_bottom");
    alloc_1d_double(net.As_sjunc, D, "As_sjunc");
    alloc_1d_double(net.sjunc_head, D, "sjunc_head");
    alloc_1d_double(net.Q_junc, D, "Q_junc");
    alloc_1d_int(net.bound, D, "bound");
    for (array1d<int>* a : {&net.us_sjunc, &net.ds_sjunc, &net.nnodes, &net.superlink_cnodes})
      alloc_1d_int(*a, D, "links");
    alloc_1d_double(net.us_Zinv, D, "us_Zinv");
    alloc_1d_double(net.ds_Zinv, D, "ds_Zinv");
    alloc_2d_int(net.inlet_type, D, D, "inlet_type");
    alloc_2d_int(net.sec_type, D, D, "sec_type");
    for (array2d<double>* a : {&net.slink_node_Zinv, &net.As, &net.slink_node_depth, &net.Q_node, &net.diameter,
                               &net.width, &net.S0, &net.M_n, &net.dxc, &net.dx, &net.node_ground_elev})
      alloc_2d_double(D, D, *a, "table");
  }

  void junction(int j, double bottom, double area, int type) {
    net.junc_bottom[j] = bottom;
    net.ground_elev[j] = bottom + 5.0;
    net.As_sjunc[j] = area;
    net.inlet_type[0][j] = type;
    net.bound[j] = type > 10 ? 1 : 0;
  }

  void superlink(int l, int us, int ds, double top, const std::vector<pipe_spec>& pipes, double node_area = 0.0) {
    net.us_sjunc[l] = us;
    net.ds_sjunc[l] = ds;
    const int n = static_cast<int>(pipes.size());
    net.nnodes[l] = net.superlink_cnodes[l] = n;
    double z = top;
    for (int k = 1; k <= n + 1; ++k) {
      net.slink_node_Zinv[k][l] = z;
      net.node_ground_elev[k][l] = z + 5.0;
      net.As[k][l] = node_area;
      if (k <= n) {
        const pipe_spec& p = pipes[static_cast<std::size_t>(k) - 1];
        net.sec_type[k][l] = p.type;
        net.diameter[k][l] = p.dia;
        net.width[k][l] = p.width;
        net.S0[k][l] = p.slope;
        net.M_n[k][l] = p.manning;
        net.dx[k][l] = p.length;
        z -= p.slope * p.length;
      }
    }
  }
};

// Manning's normal depth of uniform flow q in a circular pipe, worked from
// the segment geometry by bisection (independent of the solver's routines).
double manning_depth(double dia, double n, double slope, double q) {
  double lo = 1e-9, hi = dia * 0.95;
  for (int i = 0; i < 200; ++i) {
    const double y = 0.5 * (lo + hi);
    const double r = dia / 2.0, th = std::acos((r - y) / r);
    const double A = r * r * (th - std::sin(th) * std::cos(th)), R = A / (dia * th);
    (A * std::pow(R, 2.0 / 3.0) * std::sqrt(slope) / n - q > 0.0 ? hi : lo) = y;
  }
  return 0.5 * (lo + hi);
}

// Runs `steps` updates of dt seconds with a constant inflow into junction 1.
bool run_steady(superlink_network& net, superlink_work& w, double inflow, int steps, double dt) {
  for (int s = 0; s < steps; ++s) {
    for (int j = 1; j <= net.n_sjunc; ++j) net.Q_junc[j] = 0.0;
    net.Q_junc[1] = inflow;
    if (!superlink_hydraulics(net, w, dt)) return false;
  }
  return true;
}

TEST(SuperlinkSolve, SteadyFlowCarriesInflowAtNormalDepth) {
  // Inlet junction -> two equal pipes of 0.5 m at 1 % -> free outfall (a
  // fixed head 1 m below the outlet invert). Friction is the only loss, so
  // the middle node stands at Manning's normal depth however long the pipes.
  const double q = 0.05;
  for (double length : {50.0, 500.0}) {
    SCOPED_TRACE(length);
    net_builder b(2, 1, 2);
    b.junction(1, 10.0, 1.0, 0);
    pipe_spec p;
    p.length = length;
    b.junction(2, 10.0 - 0.02 * length - 1.0, 1.0, 500);
    b.superlink(1, 1, 2, 10.0, {p, p}, 0.5);
    superlink_work w;
    ASSERT_TRUE(start_superlink_work(b.net, w, 0));
    ASSERT_TRUE(run_steady(b.net, w, q, length > 100.0 ? 8000 : 3000, 5.0));
    const superlink_state& s = w.link[1];
    EXPECT_NEAR(s.Q_us, q, 1e-4 * q);
    EXPECT_NEAR(s.Q_ds, q, 1e-4 * q);
    EXPECT_NEAR(s.Q[1], q, 1e-4 * q);
    const double yn = manning_depth(0.5, 0.013, 0.01, q);
    EXPECT_NEAR(b.net.slink_node_depth[2][1], yn, 0.002 * yn);
    EXPECT_NEAR(b.net.slink_node_depth[1][1], yn, 0.002 * yn);
    EXPECT_DOUBLE_EQ(b.net.sjunc_head[2], 10.0 - 0.02 * length - 1.0);  // the fixed head stays
  }
}

// Runs `updates` updates of dt seconds in sub-steps with a constant inflow
// into junction 1, as the network's update drives the hydraulics.
bool run_steady_in_substeps(superlink_network& net, superlink_work& w, double inflow, int updates, double dt) {
  for (int u = 0; u < updates; ++u) {
    for (int j = 1; j <= net.n_sjunc; ++j) net.Q_junc[j] = 0.0;
    net.Q_junc[1] = inflow;
    if (!superlink_hydraulics_in_substeps(net, w, dt).ok) return false;
  }
  return true;
}

// Pieces of `piece` m that make up `length` m of one pipe's section.
std::vector<pipe_spec> cut(pipe_spec p, double length, double piece) {
  p.length = piece;
  return std::vector<pipe_spec>(static_cast<std::size_t>(std::lround(length / piece)), p);
}

// Depth of critical flow q in a circle of diameter dia (Q^2 B = g A^3), by
// bisection on the segment's geometry.
double critical_depth(double dia, double q) {
  double lo = 1e-6, hi = dia * 0.999;
  for (int i = 0; i < 200; ++i) {
    const double y = 0.5 * (lo + hi), r = dia / 2.0, th = std::acos((r - y) / r);
    const double A = r * r * (th - std::sin(th) * std::cos(th)), B = dia * std::sin(th);
    (q * q * B > sl_gravity * A * A * A ? lo : hi) = y;
  }
  return 0.5 * (lo + hi);
}

// The profile of gradually varied flow, dy/dx = (S0 - Sf) / (1 - Fr^2),
// integrated upstream over `length` m from depth y by fourth-order steps.
double profile_upstream(double dia, double n, double q, double slope, double length, double y) {
  const auto dydx = [&](double d) {
    const double r = dia / 2.0, th = std::acos((r - d) / r);
    const double A = r * r * (th - std::sin(th) * std::cos(th)), B = dia * std::sin(th), R = A / (dia * th);
    const double sf = n * n * q * q / (A * A * std::pow(R, 4.0 / 3.0));
    return (slope - sf) / (1.0 - q * q * B / (sl_gravity * A * A * A));
  };
  const int steps = 20000;
  const double h = -length / steps;
  for (int i = 0; i < steps; ++i) {
    const double k1 = dydx(y), k2 = dydx(y + 0.5 * h * k1), k3 = dydx(y + 0.5 * h * k2), k4 = dydx(y + h * k3);
    y += h * (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0;
  }
  return y;
}

// A 0.45 m pipe of 200 m at 0.5 % fed with a share of its full-pipe flow
// (0.2016 m3/s) to a free outfall. Up to Manning's largest part-full flow,
// 1.076 times the full pipe's, it runs part full, below the crown, on the
// profile drawn down from critical depth at the outfall to Manning's depth
// (which near the largest flow it approaches only slowly); above that flow
// it fills and the inlet's head rises over the crown.
TEST(SuperlinkSolve, APipeRunsPartFullUpToItsManningMaximum) {
  const double d = 0.45, n = 0.013, slope = 0.005, full = 0.2016;
  for (double share : {0.9, 1.04, 1.07, 1.2}) {
    SCOPED_TRACE(share);
    const double q = share * full;
    net_builder b(2, 1, 8);
    b.junction(1, 10.0, 1.0, 0);
    b.junction(2, 10.0 - 1.0 - 1.0, 1.0, 500);
    pipe_spec p;
    p.dia = d;
    p.slope = slope;
    b.superlink(1, 1, 2, 10.0, cut(p, 200.0, 25.0), 1.0);
    superlink_work w;
    ASSERT_TRUE(start_superlink_work(b.net, w, 0));
    ASSERT_TRUE(run_steady_in_substeps(b.net, w, q, 1500, 10.0));
    EXPECT_NEAR(w.link[1].Q_ds, q, 1e-4);
    const double inlet = b.net.sjunc_head[1] - 10.0;
    if (share < 1.076) {
      EXPECT_LT(manning_depth(d, n, slope, q), 0.94 * d);
      // The inlet and the nodes of the upper half, 0 to 100 m from it.
      const double yc = critical_depth(d, q);
      for (int k = 1; k <= 5; ++k) {
        const double y = k == 1 ? inlet : b.net.slink_node_depth[k][1];
        const double expected = profile_upstream(d, n, q, slope, 200.0 - 25.0 * (k - 1), yc + 1e-4);
        EXPECT_NEAR(y, expected, 0.005 * expected) << k;
        EXPECT_LT(y, d) << k;
      }
    } else {
      EXPECT_GT(inlet, d);
    }
  }
}

// 0.05 m3/s through a flat pipe of 50 m, then an adverse one of 50 m rising
// 0.1 m to a manhole, from which two steep pipes fall to a free outfall (all
// 0.45 m): the water falls freely into the manhole at critical depth, and the
// profile of gradually varied flow integrated up from there gives the heads
// of the two upper junctions, whatever the length of the pieces.
TEST(SuperlinkSolve, FlatAndAdversePipesStandOnTheGraduallyVariedProfile) {
  const double d = 0.45, n = 0.013, q = 0.05;
  const double yc = critical_depth(d, q);
  const double y_j2 = profile_upstream(d, n, q, -0.002, 50.0, yc + 1e-4);
  const double y_in = profile_upstream(d, n, q, 0.0, 50.0, y_j2);
  ASSERT_NEAR(y_j2, 0.345, 0.001);
  ASSERT_NEAR(y_in, 0.362, 0.001);
  for (double piece : {25.0, 10.0, 5.0}) {
    SCOPED_TRACE(piece);
    net_builder b(4, 3, 10);
    b.junction(1, 95.0, 1.0, 0);
    b.junction(2, 95.0, 1.2, 0);
    b.junction(3, 95.1, 1.2, 0);
    b.junction(4, 94.0, 1.0, 500);
    pipe_spec p;
    p.dia = d;
    p.slope = 0.0;
    b.superlink(1, 1, 2, 95.0, cut(p, 50.0, piece), 1.0);
    p.slope = -0.002;
    b.superlink(2, 2, 3, 95.0, cut(p, 50.0, piece), 1.0);
    p.slope = 0.005;
    b.superlink(3, 3, 4, 95.1, cut(p, 100.0, 25.0), 1.0);
    superlink_work w;
    ASSERT_TRUE(start_superlink_work(b.net, w, 0));
    ASSERT_TRUE(run_steady_in_substeps(b.net, w, q, 2000, 10.0));
    EXPECT_NEAR(w.link[3].Q_ds, q, 1e-5);
    EXPECT_NEAR(b.net.sjunc_head[1] - 95.0, y_in, 0.02 * y_in);
    EXPECT_NEAR(b.net.sjunc_head[2] - 95.0, y_j2, 0.02 * y_j2);
    // The adverse pipe's end stands at critical depth above the manhole.
    const int n2 = w.link[2].n;
    EXPECT_NEAR(b.net.slink_node_depth[n2 + 1][2], yc, 0.002 * yc);
    EXPECT_LT(b.net.sjunc_head[3] - 95.1, yc);
  }
}

// A pipe run at twice its capacity against a fixed outfall head above its
// crown: the head rises from the outfall by friction alone, (n Q)^2 L /
// (A^2 R^(4/3)), however the 60 m are cut into pipes; a full pipe's section
// does not change along it, so no inertia of the free surface enters.
TEST(SuperlinkSolve, SurchargedHeadsComeFromFrictionWhateverTheCut) {
  const double q = 0.1375, d = 0.3, n = 0.013, slope = 0.005;
  const double A = 3.14159265358979 * d * d / 4.0, R = d / 4.0;
  const double friction = n * n * q * q / (A * A * std::pow(R, 4.0 / 3.0));  // per metre
  const std::vector<std::vector<double>> cuts = {{30.0, 30.0}, {15.0, 15.0, 15.0, 15.0}, {10.0, 20.0, 30.0},
                                                 {60.0}};
  for (const std::vector<double>& cut : cuts) {
    SCOPED_TRACE(cut.size());
    net_builder b(2, 1, static_cast<int>(cut.size()));
    std::vector<pipe_spec> pipes;
    for (double len : cut) {
      pipe_spec p;
      p.dia = d;
      p.slope = slope;
      p.length = len;
      pipes.push_back(p);
    }
    b.junction(1, 10.0, 1.0, 0);
    // The outfall head stands 0.5 m above the outlet crown: every pipe runs full.
    const double outlet = 10.0 - slope * 60.0;
    b.junction(2, outlet + d + 0.5, 1.0, 500);
    b.superlink(1, 1, 2, 10.0, pipes, 1.0);
    superlink_work w;
    ASSERT_TRUE(start_superlink_work(b.net, w, 0));
    ASSERT_TRUE(run_steady(b.net, w, q, 3000, 10.0));
    EXPECT_NEAR(w.link[1].Q_ds, q, 1e-5);
    // The pipe's end meets the outfall's water at its level: no velocity
    // head is added at a submerged end.
    const double expected = outlet + d + 0.5 + friction * 60.0;
    EXPECT_NEAR(b.net.sjunc_head[1], expected, 0.005 * (expected - outlet));
  }
}

// While a superlink fills, its end nodes take up water at every step. The
// back-substitution takes each inner depth from the backward relations and
// the discharge above it from the forward ones: the two describe one system,
// so every inner node's continuity, Q(k-1) - Q(k) = E y(k) - D, holds to
// round-off. The end pipes carry the end discharges, except where an end
// stands at its control depth (the free fall into the outfall): that end node
// keeps its own continuity, its pipe bringing the end discharge and what the
// node takes up, so the water it stores is not taken from the outfall's.
TEST(SuperlinkSolve, EveryInnerNodeKeepsItsWaterWhileTheEndsFill) {
  for (int n : {2, 3, 6}) {
    SCOPED_TRACE(n);
    net_builder b(2, 1, n);
    b.junction(1, 10.0, 1.0, 0);
    b.junction(2, 10.0 - 0.01 * 25.0 * n - 1.0, 1.0, 500);
    pipe_spec p;
    p.length = 25.0;
    b.superlink(1, 1, 2, 10.0, std::vector<pipe_spec>(static_cast<std::size_t>(n), p), 0.5);
    superlink_work w;
    ASSERT_TRUE(start_superlink_work(b.net, w, 0));
    const superlink_state& s = w.link[1];
    int checked = 0, free_ends = 0;
    for (int step = 0; step < 60; ++step) {
      for (int j = 1; j <= 2; ++j) b.net.Q_junc[j] = 0.0;
      b.net.Q_junc[1] = step < 30 ? 0.08 : 0.0;
      const double end_start = b.net.slink_node_depth[static_cast<std::size_t>(n) + 1][1];
      ASSERT_TRUE(superlink_hydraulics(b.net, w, 10.0));
      EXPECT_DOUBLE_EQ(s.Q[1], s.Q_us);
      const double end_now = b.net.slink_node_depth[static_cast<std::size_t>(n) + 1][1];
      if (s.kH_ds == 0.0 && s.kQ_ds != 0.0) {
        ++free_ends;
        EXPECT_EQ(s.free_ds, s.E[static_cast<std::size_t>(n) + 1]);
        EXPECT_NEAR(s.Q[static_cast<std::size_t>(n)] - s.Q_ds, s.free_ds * (end_now - end_start), 1e-12);
      } else {
        EXPECT_EQ(s.free_ds, 0.0);
        EXPECT_DOUBLE_EQ(s.Q[static_cast<std::size_t>(n)], s.Q_ds);
      }
      if (s.clamped) continue;  // a dry node raised to 0 makes water by design
      ++checked;
      for (int k = 2; k <= n; ++k) {
        const auto K = static_cast<std::size_t>(k);
        const double stored = s.E[K] * b.net.slink_node_depth[K][1] - s.D[K];
        EXPECT_NEAR(s.Q[K - 1] - s.Q[K], stored, 1e-10) << "step " << step << " node " << k;
      }
    }
    EXPECT_GT(checked, 50);
    EXPECT_GT(free_ends, 50);
  }
}

// A dry pipe's sections are taken at a film of 0.0001 m so that none is 0,
// but the nodes' depths, and so the water they hold, are left as they are.
TEST(SuperlinkSolve, DryNodesAreNotFilledToTheFloor) {
  net_builder b(2, 1, 2);
  b.junction(1, 10.0, 1.0, 0);
  b.junction(2, 8.0, 1.0, 500);
  b.superlink(1, 1, 2, 10.0, {pipe_spec{}, pipe_spec{}}, 0.5);
  superlink_work w;
  ASSERT_TRUE(start_superlink_work(b.net, w, 0));
  for (int k = 1; k <= 3; ++k) b.net.slink_node_depth[k][1] = k == 2 ? 0.00004 : 0.0;
  superlink_coefficients(b.net, 1, w.link[1], 10.0);
  EXPECT_EQ(b.net.slink_node_depth[1][1], 0.0);
  EXPECT_EQ(b.net.slink_node_depth[2][1], 0.00004);
  EXPECT_EQ(b.net.slink_node_depth[3][1], 0.0);
  EXPECT_GT(w.link[1].A[1], 0.0);
  EXPECT_GT(w.link[1].hyd_R[2], 0.0);
  // The inner node's continuity starts from the water it holds.
  EXPECT_DOUBLE_EQ(w.link[1].D[2], w.link[1].E[2] * 0.00004);
}

// A pass solved again from the start of its step, with the storage widths
// taken towards the depths the first pass found, keeps the pipes' geometry
// and momentum of that start: its reduction is the one a superlink working
// everything out anew from the same start gives, to the last bit.
TEST(SuperlinkSolve, APassSolvedAgainReducesAsOneWorkedOutAnew) {
  const auto start = [](net_builder& b) {
    for (int k = 1; k <= 4; ++k) b.net.slink_node_depth[k][1] = 0.05 + 0.04 * k;
    b.net.sjunc_head[1] = 10.1;
    b.net.sjunc_head[2] = 10.0 - 0.01 * 75.0 - 0.6;
    b.net.Q_junc[1] = 0.05;
  };
  const auto make = [&](net_builder& b, superlink_work& w) {
    b.junction(1, 10.0, 1.0, 0);
    b.junction(2, 10.0 - 0.01 * 75.0 - 1.0, 1.0, 0);
    pipe_spec p;
    p.length = 25.0;
    b.superlink(1, 1, 2, 10.0, {p, p, p}, 0.5);
    ASSERT_TRUE(start_superlink_work(b.net, w, 0));
    start(b);
    for (int k = 1; k <= 3; ++k) w.link[1].Q[static_cast<std::size_t>(k)] = 0.02 * k;
  };
  net_builder again(2, 1, 3), anew(2, 1, 3);
  superlink_work wa, wn;
  make(again, wa);
  make(anew, wn);
  superlink_state& sa = wa.link[1];
  const std::vector<double> Q0(sa.Q.begin(), sa.Q.end());
  ASSERT_TRUE(superlink_hydraulics(again.net, wa, 10.0));
  std::vector<double> found(5, 0.0);
  for (int k = 1; k <= 4; ++k) found[static_cast<std::size_t>(k)] = again.net.slink_node_depth[k][1];
  ASSERT_NE(found[2], 0.05 + 0.08);
  for (net_builder* b : {&again, &anew}) start(*b);
  std::copy(Q0.begin(), Q0.end(), sa.Q.begin());
  for (superlink_state* s : {&sa, &wn.link[1]}) {
    std::copy(found.begin(), found.end(), s->y_guess.begin());
    s->secant = true;
  }
  sa.momentum_kept = true;
  superlink_coefficients(again.net, 1, sa, 10.0);
  superlink_coefficients(anew.net, 1, wn.link[1], 10.0);
  const superlink_state& sn = wn.link[1];
  for (std::size_t k = 1; k <= 4; ++k) {
    for (const auto member : {&superlink_state::a, &superlink_state::b, &superlink_state::c, &superlink_state::P,
                              &superlink_state::gA, &superlink_state::E, &superlink_state::D, &superlink_state::U,
                              &superlink_state::V, &superlink_state::W, &superlink_state::X, &superlink_state::Y,
                              &superlink_state::Z})
      EXPECT_EQ((sa.*member)[k], (sn.*member)[k]) << k;
  }
}

// The section superlink 1 keeps for pipe `pipe` at depth y of node `node`
// is the section routine's answer for that pipe.
void expect_kept_section(const superlink_network& net, const superlink_state& s, std::size_t pipe, std::size_t node,
                         double y) {
  const end_section& kept = pipe_end_section(net, 1, s, pipe, node, y);
  const slot_geometry direct = slot_section(net.diameter[pipe][1], y, net.width[pipe][1], net.sec_type[pipe][1]);
  EXPECT_EQ(kept.area, direct.area) << pipe << " " << node << " " << y;
  EXPECT_EQ(kept.top_width, direct.top_width) << pipe << " " << node << " " << y;
}

// The sections a superlink keeps per pipe end are the sections themselves:
// asked again at a depth, after other depths, or at more depths than it keeps,
// each answer is the one the section routine gives.
TEST(SuperlinkSolve, KeptPipeSectionsAreTheSectionsAtEveryDepth) {
  net_builder b(2, 1, 2);
  b.junction(1, 100.0, 1.0, 0);
  b.junction(2, 99.0, 1.0, 0);
  b.superlink(1, 1, 2, 100.0, {pipe_spec{}, pipe_spec{pipe_box, 0.6, 1.2}});
  superlink_state s;
  s.resize(2);
  const double depths[] = {0.1, 0.25, 0.1, 0.7, 0.0, -0.2, 0.25, 0.55, 0.9, 0.1, 0.7, 0.7};
  for (std::size_t pipe = 1; pipe <= 2; ++pipe)
    for (std::size_t node : {pipe, pipe + 1})
      for (const double y : depths) {
        expect_kept_section(b.net, s, pipe, node, y);
      }
}

// Pipes of one section meeting at a node keep their sections there once;
// whichever pipe end asks, in whatever order, the answer is the section of
// the asking pipe, and pipes that differ in type or width keep their own.
TEST(SuperlinkSolve, PipesOfOneSectionShareTheirNodeSections) {
  net_builder b(2, 1, 4);
  b.junction(1, 100.0, 1.0, 0);
  b.junction(2, 99.0, 1.0, 0);
  b.superlink(1, 1, 2, 100.0,
              {pipe_spec{}, pipe_spec{}, pipe_spec{pipe_box, 0.6, 1.2}, pipe_spec{pipe_box, 0.6, 1.0}});
  superlink_work w;
  ASSERT_TRUE(start_superlink_work(b.net, w, 0));
  const superlink_state& s = w.link[1];
  EXPECT_TRUE(node_section_shared(s, 2));
  EXPECT_FALSE(node_section_shared(s, 3));
  EXPECT_FALSE(node_section_shared(s, 4));
  const double depths[] = {0.1, 0.25, 0.1, 0.7, 0.0, 0.25, 0.55, 0.9, 0.1, 0.7, 0.3, 0.25};
  for (const double y : depths)
    for (std::size_t node = 1; node <= 5; ++node)
      for (std::size_t pipe : {node - 1, node}) {
        if (pipe < 1 || pipe > 4) continue;
        expect_kept_section(b.net, s, pipe, node, y);
      }
}

TEST(SuperlinkSolve, JunctionsWithoutSuperlinksFillByTheirInflow) {
  net_builder b(3, 0, 1);
  b.junction(1, 10.0, 2.0, 0);
  b.junction(2, 5.0, 4.0, 3);
  b.junction(3, 1.0, 1.0, 500);
  superlink_work w;
  ASSERT_TRUE(start_superlink_work(b.net, w, 0));
  b.net.Q_junc[1] = 0.1;
  b.net.Q_junc[2] = 0.2;
  b.net.Q_junc[3] = 0.3;
  ASSERT_TRUE(solve_superjunctions(b.net, w, 10.0));
  EXPECT_NEAR(b.net.sjunc_head[1], 10.0 + 10.0 * 0.1 / 2.0, 1e-12);
  EXPECT_NEAR(b.net.sjunc_head[2], 5.0 + 10.0 * 0.2 / 4.0, 1e-12);
  EXPECT_DOUBLE_EQ(b.net.sjunc_head[3], 1.0);
  // A head that would fall more than 1 mm below the bottom stays at it and
  // is counted as raised; one within 1 mm stands at the bottom too, where
  // the storage counts it empty, without refusing the sub-step.
  b.net.Q_junc[1] = -0.5 * 2.0 / 10.0;  // would fall 0.5 m below the bottom
  b.net.sjunc_head[1] = 10.0;
  ASSERT_TRUE(solve_superjunctions(b.net, w, 10.0));
  EXPECT_DOUBLE_EQ(b.net.sjunc_head[1], 10.0);
  EXPECT_EQ(w.heads_raised, 1);
  b.net.Q_junc[1] = -0.0005 * 2.0 / 10.0;
  ASSERT_TRUE(solve_superjunctions(b.net, w, 10.0));
  EXPECT_DOUBLE_EQ(b.net.sjunc_head[1], 10.0);
  EXPECT_EQ(w.heads_raised, 0);
}

TEST(SuperlinkSolve, FreeJunctionWithoutAreaOrLinksIsSingular) {
  // The junction named is the one whose row is empty, first or last.
  for (const int empty : {1, 2}) {
    net_builder b(2, 0, 1);
    b.junction(1, 10.0, empty == 1 ? 0.0 : 1.0, 0);
    b.junction(2, 5.0, empty == 2 ? 0.0 : 1.0, 0);
    superlink_work w;
    ASSERT_TRUE(start_superlink_work(b.net, w, 0));
    error_record.clear();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(solve_superjunctions(b.net, w, 10.0));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(error_record.code, 134);
    EXPECT_EQ(w.failed_junction, empty);
    error_record.clear();
  }
}

TEST(SuperlinkSolve, TwoSuperlinksBetweenTheSameJunctionsShareTheFlow) {
  net_builder b(2, 2, 1);
  b.junction(1, 10.0, 4.0, 0);
  b.junction(2, 8.0, 1.0, 500);
  b.superlink(1, 1, 2, 10.0, {pipe_spec{}});
  b.superlink(2, 1, 2, 10.0, {pipe_spec{}});
  superlink_work w;
  ASSERT_TRUE(start_superlink_work(b.net, w, 0));
  ASSERT_TRUE(run_steady(b.net, w, 0.08, 3000, 5.0));
  EXPECT_NEAR(w.link[1].Q_ds + w.link[2].Q_ds, 0.08, 1e-5);
  EXPECT_NEAR(w.link[1].Q_ds, w.link[2].Q_ds, 1e-9);
  // One-pipe superlinks: the pipe carries the downstream end discharge, less
  // what its free end node takes up, which in the steady state is the
  // round-off of its control depth's last Newton step.
  EXPECT_NEAR(w.link[1].Q[1], w.link[1].Q_ds, 1e-12);
}

}  // namespace
