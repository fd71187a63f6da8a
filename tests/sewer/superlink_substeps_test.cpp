// The superlink hydraulics in sub-steps: a step the frozen reduction can
// take is taken whole; a small junction draining a long pipe at a long step
// passes on no more water than it received, at the user's step as at a
// short one; water a floor still makes is counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/alloc.h"
#include "sewer/comp_pipes.h"
#include "sewer/superlink_network.h"
#include "sewer/superlink_solve.h"
#include "sewer/superlink_substeps.h"
#include "sewer/superlink_update.h"
#include "sewer/superlink_work.h"

namespace {

// Junction 1 (free, plan area `area`) -> one pipe of 0.3 m and `length` m at
// 0.33 % -> junction 2, a fixed head 0.5 m below the pipe's outlet; the pipe
// in `pieces` equal computational pipes, as the network reader cuts it.
struct one_pipe {
  superlink_network net;

  one_pipe(double area, double length, int pieces = 1) {
    const int D = pieces + 3;
    net.n_sjunc = 2;
    net.n_slink = 1;
    net.max_nnodes = pieces;
    net.max_dim = net.node_dim = D;
    for (array1d<double>* a :
         {&net.ground_elev, &net.junc_bottom, &net.As_sjunc, &net.sjunc_head, &net.Q_junc, &net.us_Zinv, &net.ds_Zinv})
      alloc_1d_double(*a, D, "one_pipe");
    for (array1d<int>* a : {&net.bound, &net.us_sjunc, &net.ds_sjunc, &net.nnodes, &net.superlink_cnodes})
      alloc_1d_int(*a, D, "one_pipe");
    alloc_2d_int(net.inlet_type, D, D, "one_pipe");
    alloc_2d_int(net.sec_type, D, D, "one_pipe");
    for (array2d<double>* a : {&net.slink_node_Zinv, &net.As, &net.slink_node_depth, &net.Q_node, &net.diameter,
                               &net.width, &net.S0, &net.M_n, &net.dxc, &net.dx, &net.node_ground_elev})
      alloc_2d_double(D, D, *a, "one_pipe");
    const double drop = 0.0033 * length;
    net.junc_bottom[1] = 9.0;
    net.ground_elev[1] = 12.0;
    net.As_sjunc[1] = area;
    net.inlet_type[0][1] = 2;
    net.junc_bottom[2] = 9.0 - drop - 0.5;
    net.ground_elev[2] = 12.0;
    net.inlet_type[0][2] = 999;
    net.bound[2] = 1;
    net.us_sjunc[1] = 1;
    net.ds_sjunc[1] = 2;
    net.nnodes[1] = net.superlink_cnodes[1] = pieces;
    for (int k = 1; k <= pieces + 1; ++k) {
      net.slink_node_Zinv[k][1] = 9.0 - drop * (k - 1) / pieces;
      net.node_ground_elev[k][1] = 12.0;
      if (k > pieces) break;
      net.sec_type[k][1] = 1;
      net.diameter[k][1] = 0.3;
      net.S0[k][1] = 0.0033;
      net.M_n[k][1] = 0.013;
      net.dx[k][1] = length / pieces;
    }
    net.As[1][1] = net.As[pieces + 1][1] = 0.5;
  }
};

struct totals {
  // Storage: its change over the run.
  double in = 0.0, out = 0.0, created = 0.0, storage = 0.0, largest_out_step = 0.0;
  bool outflow_within_reach = true;  // no step passed on more than the network held and received
};

// `minutes` of inflow q into junction 1, then as long again without, in
// updates of dt seconds, as the superlink update drives the hydraulics.
totals run(double area, double length, int pieces, double q, double minutes, double dt) {
  one_pipe p(area, length, pieces);
  superlink_work w;
  EXPECT_TRUE(start_superlink_work(p.net, w, 0));
  totals t;
  const double start = superlink_storage(p.net, w);
  const int steps = static_cast<int>(minutes * 60.0 / dt);
  for (int i = 0; i < 2 * steps; ++i) {
    const double held = superlink_storage(p.net, w);
    p.net.Q_junc[1] = i < steps ? q : 0.0;
    p.net.Q_junc[2] = 0.0;
    const superlink_substeps s = superlink_hydraulics_in_substeps(p.net, w, dt);
    EXPECT_TRUE(s.ok);
    const double in = dt * p.net.Q_junc[1], out = w.link[1].vol_ds;
    t.in += in;
    t.out += out;
    t.created += s.created;
    t.largest_out_step = std::max(t.largest_out_step, out);
    if (out > held + in + 1e-6 + std::max(s.created, 0.0)) t.outflow_within_reach = false;
  }
  t.storage = superlink_storage(p.net, w) - start;
  return t;
}

TEST(SuperlinkSubsteps, SmallJunctionOnALongPipeHoldsItsBalanceAtLongSteps) {
  // A 1 m2 junction on a 300 m pipe with 2.6 l/s for half an hour: the
  // reduction frozen over 30 s once drew more from the junction than it
  // held and the head floor refilled it, sending out three times the inflow.
  // The pipe is taken in pieces of at most 25 m, as the reader cuts it.
  const double q = 0.0026, minutes = 30.0;
  const int pieces = static_cast<int>(std::ceil(300.0 / comp_pipe_longest));
  const totals fine = run(1.0, 300.0, pieces, q, minutes, 1.0);
  for (double dt : {30.0, 120.0, 300.0}) {
    SCOPED_TRACE(dt);
    const totals t = run(1.0, 300.0, pieces, q, minutes, dt);
    EXPECT_NEAR(t.in, q * minutes * 60.0, 1e-9);
    EXPECT_TRUE(t.outflow_within_reach);
    // In = out + what stays + what the solver made, and what it made is small.
    EXPECT_NEAR(t.in, t.out + t.storage - t.created, 1e-6 * t.in);
    EXPECT_LT(std::fabs(t.created), 0.005 * t.in);
    EXPECT_LE(t.out, t.in + t.created + 1e-9);
    // The long step delivers what the short one does.
    EXPECT_NEAR(t.out, fine.out, 0.02 * fine.out);
  }
}

TEST(SuperlinkSubsteps, AStepThatNeedsNoSubStepIsOneReductionAndSolve) {
  // A wide junction on a short pipe at steady inflow: sub-stepped and plain
  // hydraulics give the same state to the last bit.
  one_pipe a(50.0, 40.0), b(50.0, 40.0);
  superlink_work wa, wb;
  ASSERT_TRUE(start_superlink_work(a.net, wa, 0));
  ASSERT_TRUE(start_superlink_work(b.net, wb, 0));
  for (int i = 0; i < 400; ++i) {
    a.net.Q_junc[1] = b.net.Q_junc[1] = 0.01;
    a.net.Q_junc[2] = b.net.Q_junc[2] = 0.0;
    ASSERT_TRUE(superlink_hydraulics_in_substeps(a.net, wa, 10.0).ok);
    ASSERT_TRUE(superlink_hydraulics(b.net, wb, 10.0));
  }
  // Once steady the two are one scheme: the last update took one step.
  EXPECT_EQ(wa.last_substeps, 1);
  EXPECT_NEAR(a.net.sjunc_head[1], b.net.sjunc_head[1], 1e-9);
  EXPECT_NEAR(wa.link[1].Q_ds, 0.01, 1e-6);
  // What the outfall receives is the pipe's discharge less what the end
  // node took up: at steady state, nothing.
  EXPECT_NEAR(wa.link[1].vol_ds, 10.0 * wa.link[1].Q_ds, 1e-6);
}

TEST(SuperlinkSubsteps, WaterAFloorStillMakesIsCounted) {
  // A free junction without superlinks losing 0.1 m3/s from 2 m2 for 10 s
  // would fall 0.5 m below its bottom: the head is raised back at every
  // sub-step that would take it more than 1 mm under, so the water taken is
  // made, less the 1 mm the head may stand below, and the count says so.
  one_pipe p(2.0, 40.0);
  p.net.n_slink = 0;
  superlink_work w;
  ASSERT_TRUE(start_superlink_work(p.net, w, 0));
  p.net.Q_junc[1] = -0.1;
  const superlink_substeps s = superlink_hydraulics_in_substeps(p.net, w, 10.0);
  ASSERT_TRUE(s.ok);
  EXPECT_NEAR(p.net.sjunc_head[1], p.net.junc_bottom[1], 0.001);
  EXPECT_NEAR(s.created, 1.0, 2.0 * 0.001);
  EXPECT_GT(s.created, 0.99);
  EXPECT_GT(s.taken, 1 << (superlink_max_halvings - 1));
}

// The steps of the sewer's clock, taken from times in days, differ in their
// sixth digit. Each update's first solve still starts its storage widths
// toward the depths the last updates carry on to, so a rising inflow is
// solved as often at such steps as at steps exactly alike (taken as unequal,
// two updates in three were solved twice).
TEST(SuperlinkSubsteps, StepsThatDifferInTheirLastDigitsStillCarryTheDepthsOn) {
  const auto solves = [](bool uneven) {
    one_pipe p(1.0, 100.0, 4);
    superlink_work w;
    EXPECT_TRUE(start_superlink_work(p.net, w, 0));
    int count = 0;
    for (int i = 0; i < 120; ++i) {
      p.net.Q_junc[1] = 0.00025 * i;
      p.net.Q_junc[2] = 0.0;
      const double dt = uneven ? 10.0 * (1.0 + 4e-6 * (i % 3 - 1)) : 10.0;
      const superlink_substeps s = superlink_hydraulics_in_substeps(p.net, w, dt);
      EXPECT_TRUE(s.ok);
      count += s.solves;
    }
    return count;
  };
  const int even = solves(false), uneven = solves(true);
  EXPECT_LE(uneven, even + 2) << even;
}

}  // namespace
