// Explicit channel routing: the volume balance of a pass against hand
// values, the sub-step clock, and the routing of a two-link trapezoid
// network (first with a stand-in flow pass that holds the discharges fixed,
// then with the link flows): Courant division, halving and its stop, the
// head boundary, the refusals, normal depth and the water balance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "channel/chan_input.h"
#include "channel/ex_flow_route.h"
#include "channel/ex_section.h"
#include "channel/link_area_update.h"
#include "channel/link_flows.h"
#include "channel/route_stability.h"
#include "channel/substep_clock.h"
#include "input/time_series.h"
#include "base/error_record.h"
#include "run/channel_view_of.h"
#include "run/model_state.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;

const std::string route_dir = std::string(TORVA_TEST_DATA) + "/channel/route/";

// ---- Sub-step clock ----

TEST(SubstepClock, CourantDivisionAndRemainders) {
  struct row {
    const char* what;
    double step, courant, preset;  // preset > 0 replaces the sub-step after the limit
    std::vector<double> substeps;
  };
  const row rows[] = {
      {"below the limit: one sub-step", 10.0, 0.1, 0.0, {10.0}},
      {"exactly the limit: two", 10.0, 0.2, 0.0, {5.0, 5.0}},
      {"2.5 times the limit: three", 10.0, 0.5, 0.0, {10.0 / 3, 10.0 / 3, 10.0 / 3}},
      {"a remainder of 0.0008 s joins the last sub-step", 1.0, 0.0, 0.4996, {0.4996, 0.5004}},
      {"a remainder of 0.004 s is a sub-step of its own", 1.0, 0.0, 0.498, {0.498, 0.498, 0.004}},
  };
  for (const row& r : rows) {
    substep_clock clock(r.step);
    clock.limit(r.courant, 0.2);
    if (r.preset > 0.0) clock.dt = r.preset;
    std::vector<double> taken;
    double total = 0.0;
    while (taken.size() < 10) {
      ASSERT_TRUE(clock.begin()) << r.what;
      taken.push_back(clock.dt);
      total += clock.dt;
      if (clock.done()) break;
    }
    ASSERT_EQ(taken.size(), r.substeps.size()) << r.what;
    for (std::size_t k = 0; k < taken.size(); ++k) EXPECT_NEAR(taken[k], r.substeps[k], 1e-12) << r.what << " " << k;
    EXPECT_NEAR(total, r.step, 1e-12) << r.what;
  }
}

TEST(SubstepClock, HalvingGivesTheTimeBackAndStopsBelowAMillisecond) {
  substep_clock clock(1.0);
  ASSERT_TRUE(clock.begin());
  clock.halve();
  EXPECT_DOUBLE_EQ(clock.dt, 0.5);
  EXPECT_DOUBLE_EQ(clock.remaining, 1.0);
  clock.dt = 0.0009;
  EXPECT_FALSE(clock.begin());
  EXPECT_DOUBLE_EQ(clock.remaining, 1.0);
}

// ---- A network in a run's record ----

// The two-link trapezoid network of route/uniform.chan: links of two
// computational nodes 100 m apart, beds falling 1 m per 100 m throughout
// (9.5, 8.5 | 7.5, 6.5; node 2 of link 2 is the outlet), bottom width 2 m,
// side slope 1, n = 0.04. The
// arrays the channel set-up adds are allocated; water at the bed.
class RoutedNetwork : public ::testing::Test {
 protected:
  std::unique_ptr<model_state> ms = init_model_state();

  void SetUp() override {
    error_record.clear();
    summary_log = nullptr;
    chan_input_options options;
    options.notices = false;
    options.read_grid_stream = false;
    stdout_capture out;
    const bool ok = read_chan_input(route_dir + "uniform.chan", options, chan_grid_view{}, *ms, *ms);
    const std::string console = out.finish();
    ASSERT_TRUE(ok) << console;
    for (array2d<double>* a : {&ms->chan_depth, &ms->area, &ms->area_old, &ms->conv, &ms->qlat})
      alloc_2d_double(ms->node_extent, ms->link_extent, *a, "test");
    ms->project.max_courant_number = 0.2;
    ASSERT_TRUE(ex_section(*ms, *ms, section_from_surface, ms->area));
  }
  void TearDown() override {
    free_time_series_list();
    error_record.clear();
  }

  // Every node at flow area a (depths and conveyances to match).
  void set_areas(double a) {
    for (int link = 1; link <= 2; ++link)
      for (int j = 1; j <= ms->nx[link]; ++j) ms->area[j][link] = a;
    ASSERT_TRUE(ex_section(*ms, *ms, section_from_area, ms->area));
  }
  double storage() const {
    double v = 0.0;
    for (int link = 1; link <= 2; ++link)
      for (int j = 1; j <= ms->nx[link]; ++j) v += ms->chan_dx[link] * ms->area[j][link];
    return v;
  }
};

// ---- The stability rate of the network ----

TEST_F(RoutedNetwork, StabilityRateByHand) {
  // Every node 0.5 m deep: A 1.25 m2, P 2 + sqrt(2), K = 25 A (A / P)^(2/3)
  // = 15.99299 m3/s; every face (and the outlet) falls 1 m over 100 m:
  // Q = 0.1 K, k = Q / 2, c = 5/3 Q / A, top width 3 m. The two inner
  // nodes have two faces: (c + 2 k / 3) / 100 = 0.026655.
  // The outlet node 1 m deep (A 3, K 107.5, top width 4) passes 0.1 K at
  // c = 5/3 Q / 3 and levels with the node above over 0.5 m,
  // k = 15.99299 sqrt(0.005) / (2 x 0.5): (c + k / 4) / 100 = 0.033166
  // leads, unless the head boundary holds that node.
  // The outlet node 0.2 m deep: the node above it falls 1.3 m to it,
  // Q = 15.99299 sqrt(0.013), k = Q / 2.6, and leads with
  // (5/3 Q / 1.25 + (0.79965 + k) / 3) / 100 = 0.029316 either way.
  struct row {
    const char* what;
    double outlet_depth;
    int head_bound;
    double rate;
  };
  const row rows[] = {
      {"uniform: the inner nodes", 0.5, 0, 0.026654977761302254},
      {"uniform under the head boundary", 0.5, 1, 0.026654977761302254},
      {"a deep outlet", 1.0, 0, 0.03316603914687142},
      {"a deep outlet held by the head boundary", 1.0, 1, 0.026654977761302254},
      {"a shallow outlet", 0.2, 0, 0.02931637445613098},
      {"a shallow outlet held by the head boundary", 0.2, 1, 0.02931637445613098},
  };
  for (const row& r : rows) {
    for (int link = 1; link <= 2; ++link)
      for (int j = 1; j <= 2; ++j) ms->yp[j][link] = ms->bel[j][link] + 0.5;
    ms->yp[2][2] = ms->bel[2][2] + r.outlet_depth;
    ASSERT_TRUE(ex_section(*ms, *ms, section_from_surface, ms->area));
    ASSERT_TRUE(ex_section(*ms, *ms, section_from_area, ms->area));
    EXPECT_NEAR(channel_stability::network_rate(*ms, *ms, r.head_bound != 0), r.rate, 1e-12) << r.what;
  }
}

// ---- Volume balance of one pass ----

// Flows of the pass: link 1 nodes 1, 2; link 2 nodes 1, 2 (the outlet).
void fill_flows(array2d<double>& flow) {
  flow[1][1] = 1.0;
  flow[2][1] = 2.0;
  flow[1][2] = 0.5;
  flow[2][2] = 3.0;
}

TEST_F(RoutedNetwork, PassBalanceByHand) {
  // Areas 1 m2, qlat 0.001 m2/s, dt 10 s over dx 100 m: each node gains
  // dt / dx x (inflow - outflow + 0.1).
  array2d<double> flow = new_2d_double(ms->node_extent, ms->link_extent);
  fill_flows(flow);
  array1d<double> point_flow, sewer_vol;
  array1d<int> sewer_node, sewer_link;
  alloc_1d_double(point_flow, ms->link_node_size + 1, "test");
  alloc_1d_double(sewer_vol, 1, "test");
  alloc_1d_int(sewer_node, 1, "test");
  alloc_1d_int(sewer_link, 1, "test");
  time_series* series = new_time_series();
  series->name = "steady";
  series->times = {0.0, 1e7};
  series->values = {0.2, 0.2};

  struct row {
    const char* what;
    void (*setup)(model_state&, area_inputs&, array1d<double>&, array1d<double>&, array1d<int>&, array1d<int>&,
                  const time_series*);
    double expected[4];  // link 1 nodes 1, 2; link 2 nodes 1, 2
    double sewer;
  };
  const row rows[] = {
      {"flows, lateral inflow and the head inflow",
       [](model_state&, area_inputs& in, array1d<double>&, array1d<double>&, array1d<int>&, array1d<int>&,
          const time_series*) { in.first_order_chan_q = 0.7; },
       {0.98, 0.91, 1.16, 0.76},
       0.0},
      {"the head boundary holds the outlet",
       [](model_state&, area_inputs& in, array1d<double>&, array1d<double>&, array1d<int>&, array1d<int>&,
          const time_series*) { in.head_bound = true; },
       {0.91, 0.91, 1.16, 1.0},
       0.0},
      {"a point inflow of 0.3 m3/s at node 1 of link 1",
       [](model_state& m, area_inputs& in, array1d<double>& pf, array1d<double>&, array1d<int>&, array1d<int>&,
          const time_series*) {
         pf[static_cast<std::size_t>(1 + 1 * m.node_extent)] = 0.3;
         in.point_flow = &pf;
       },
       {0.94, 0.91, 1.16, 0.76},
       0.0},
      {"a sewer outlet delivering 60 m3 over a 60 s step at node 1 of link 1",
       [](model_state&, area_inputs& in, array1d<double>&, array1d<double>& sv, array1d<int>& sn, array1d<int>& sl,
          const time_series*) {
         sv[1] = 60.0;
         sn[1] = 1;
         sl[1] = 1;
         in.sewer = {1, &sv, &sn, &sl};
       },
       {1.01, 0.91, 1.16, 0.76},
       10.0},
      {"a point-source series of 0.2 m3/s at node 1 of link 2",
       [](model_state& m, area_inputs&, array1d<double>&, array1d<double>&, array1d<int>&, array1d<int>&,
          const time_series* s) {
         m.stream_pointsource = array2d<const time_series*>::make_contiguous(m.node_extent + 2, m.link_extent + 1);
         m.stream_pointsource[1][2] = s;
       },
       {0.91, 0.91, 1.18, 0.76},
       0.0},
  };
  for (const row& r : rows) {
    set_areas(1.0);
    for (int link = 1; link <= 2; ++link)
      for (int j = 1; j <= 2; ++j) ms->qlat[j][link] = 0.001;
    area_inputs in;
    in.qlat = &ms->qlat;
    in.now = 2450000.0;
    ms->stream_pointsource.reset();
    r.setup(*ms, in, point_flow, sewer_vol, sewer_node, sewer_link, series);
    const double sewer = link_area_update(*ms, in, flow, ms->area, 10.0, 60.0);
    const double got[4] = {ms->area[1][1], ms->area[2][1], ms->area[1][2], ms->area[2][2]};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], r.expected[k], 1e-12) << r.what << " node " << k;
    EXPECT_NEAR(sewer, r.sewer, 1e-12) << r.what;
    point_flow[static_cast<std::size_t>(1 + 1 * ms->node_extent)] = 0.0;
  }
}

TEST_F(RoutedNetwork, SeepageTakesAtMostWhatTheNodeHolds) {
  // Link 1 node 2 of the flows above, no lateral inflow: W = -10 m3 over dt 10 s.
  array2d<double> flow = new_2d_double(ms->node_extent, ms->link_extent);
  fill_flows(flow);
  alloc_2d_double(ms->node_extent, ms->link_extent, ms->qriv, "test");
  struct row {
    const char* what;
    double area, qriv, expected_area, expected_qriv;
  };
  const row rows[] = {
      {"a small loss is taken whole", 1.0, -0.001, 0.89, -0.001},
      {"a gain is taken whole", 1.0, 0.002, 0.92, 0.002},
      // 90 m3 held after the flows: the loss is cut to 90 / (100 x 10).
      {"a loss beyond the water is cut to it", 1.0, -1.0, 0.0, -0.09},
      // The flows alone overdraw the node (5 - 10 m3): no seepage, and the
      // negative area is left for the routing to halve the sub-step.
      {"flows that overdraw stop the loss", 0.05, -1.0, -0.05, 0.0},
  };
  for (const row& r : rows) {
    set_areas(1.0);
    ms->area[2][1] = r.area;
    ms->qriv[2][1] = r.qriv;
    area_inputs in;
    in.qriv = &ms->qriv;
    link_area_update(*ms, in, flow, ms->area, 10.0, 10.0);
    EXPECT_NEAR(ms->area[2][1], r.expected_area, 1e-12) << r.what;
    EXPECT_NEAR(ms->qriv[2][1], r.expected_qriv, 1e-12) << r.what;
  }
}

// ---- The sub-step loop with flows held fixed ----

// A stand-in flow pass: every node of the routed links passes `held_q`,
// except the outlet, which passes `held_outlet_q`. Counts its calls.
double held_q = 0.0;
double held_outlet_q = 0.0;
int held_calls = 0;

bool held_flows(channel_network& net, const channel_state&, const link_flow_inputs&, const array2d<double>&, double,
                array2d<double>& flow) {
  ++held_calls;
  for (int link = 1; link <= net.num_links; ++link)
    for (int j = 1; j <= net.nx[link]; ++j) flow[j][link] = held_q;
  flow[net.nx[net.num_links]][net.num_links] = held_outlet_q;
  return true;
}

class HeldFlows : public RoutedNetwork {
 protected:
  route_links links;

  void SetUp() override {
    RoutedNetwork::SetUp();
    links.flows = held_flows;
    held_calls = 0;
  }
  // Areas a, every discharge q entering at the head and leaving the outlet.
  void steady(double a, double q) {
    set_areas(a);
    held_q = held_outlet_q = q;
    ms->first_order_chan_q = q;
    for (int link = 1; link <= 2; ++link)
      for (int j = 1; j <= 2; ++j) ms->qp[j][link] = q;
  }
  route_result route(double dt, std::string& console) {
    stdout_capture out;
    const route_result r = ex_flow_route(view_of_channel(*ms), dt, links);
    console = out.finish();
    return r;
  }
};

TEST_F(HeldFlows, CourantNumberSetsTheSubSteps) {
  // Courant number of every node: dt / 100 m x q / 1 m2.
  struct row {
    const char* what;
    double dt, q;
    int substeps;
  };
  const row rows[] = {
      {"below the limit", 20.0, 0.5, 1},
      {"exactly the limit", 20.0, 1.0, 2},
      {"a flow upstream counts by its size", 20.0, -1.0, 2},
      {"2.5 times the limit", 20.0, 2.5, 3},
  };
  for (const row& r : rows) {
    steady(1.0, r.q);
    std::string console;
    const route_result res = route(r.dt, console);
    EXPECT_EQ(res.qriv_state, 0) << r.what << console;
    EXPECT_EQ(res.substeps, r.substeps) << r.what;
    // Steady through-flow: the areas stay, the outlet passes dt x q.
    EXPECT_NEAR(ms->outlet_step_vol, r.dt * r.q, 1e-9) << r.what;
    EXPECT_NEAR(storage(), 400.0, 1e-9) << r.what;
  }
}

TEST_F(HeldFlows, AStepOfNoTimeRoutesNothing) {
  steady(1.0, 1.0);
  ms->outlet_step_vol = 99.0;
  for (double dt : {0.0, 1e-17}) {
    std::string console;
    const route_result res = route(dt, console);
    EXPECT_EQ(res.qriv_state, 0);
    EXPECT_EQ(res.substeps, 0);
    EXPECT_EQ(ms->outlet_step_vol, 0.0);
    EXPECT_EQ(held_calls, 0);
  }
}

TEST_F(HeldFlows, TheHeadBoundaryHoldsTheOutletArea) {
  // The outlet passes three times what reaches it.
  for (int bound : {0, 1}) {
    steady(1.0, 0.5);
    held_outlet_q = 1.5;
    ms->head_bound = bound;
    std::string console;
    ASSERT_EQ(route(20.0, console).qriv_state, 0) << console;
    if (bound)
      EXPECT_EQ(ms->area[2][2], 1.0);
    else
      EXPECT_NEAR(ms->area[2][2], 1.0 - 20.0 * 1.0 / 100.0, 1e-12);
    EXPECT_NEAR(ms->area[1][2], 1.0, 1e-12);
  }
}

// A stand-in flow pass: every node of the routed links passes
// `drain_rate` x its flow area of the pass (m3/s per m2).
double drain_rate = 0.0;

bool draining_flows(channel_network& net, const channel_state&, const link_flow_inputs&, const array2d<double>& area,
                    double, array2d<double>& flow) {
  for (int link = 1; link <= net.num_links; ++link)
    for (int j = 1; j <= net.nx[link]; ++j) flow[j][link] = drain_rate * area[j][link];
  return true;
}

TEST_F(HeldFlows, NegativeAreasHalveTheSubStep) {
  // Still water (no Courant limit) drained at 30 m3/s per m2 over 100 m
  // nodes: the head node of 1 m2 ends a 20 s sub-step at 1 - 20 x 15 / 100
  // (the corrector's mean flow with a dry prediction), and 10 s at -0.5;
  // 5 s sub-steps keep it wet.
  links.flows = draining_flows;
  drain_rate = 30.0;
  steady(1.0, 0.0);
  std::string console;
  const route_result res = route(20.0, console);
  EXPECT_EQ(res.qriv_state, 0) << console;
  EXPECT_GE(res.substeps, 4);
  for (int link = 1; link <= 2; ++link)
    for (int j = 1; j <= 2; ++j) EXPECT_GE(ms->area[j][link], 0.0);
  // Nothing created or lost: what the store lost left at the outlet.
  EXPECT_GT(ms->outlet_step_vol, 0.0);
  EXPECT_NEAR(storage(), 400.0 - ms->outlet_step_vol, 1e-9);
}

TEST_F(HeldFlows, HalvingBelowAMillisecondStops) {
  // A dry network drained at 1 m3/s from every node: no sub-step is short
  // enough.
  steady(0.0, 1.0);
  ms->first_order_chan_q = 0.0;
  std::string console;
  const route_result res = route(10.0, console);
  EXPECT_EQ(res.qriv_state, -1);
  EXPECT_NE(console.find("The channel routing time step is getting really small\nless than 1/1000 of a second\n"
                         "Reduce the model time step by a factor of 2 and try again.\nProgram stopped.\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(error_record.stop, 1);
}

TEST_F(HeldFlows, BadStatesAndLimitsAreRefused) {
  struct row {
    const char* what;
    void (*spoil)(model_state&);
    const char* message;
  };
  const row rows[] = {
      {"an area that is not a number",
       [](model_state& m) { m.area[1][2] = std::numeric_limits<double>::quiet_NaN(); },
       "In ex_flow_route 1:  cross-sectional area is not a number at link 2 node 1\n"},
      {"a water surface below the bed", [](model_state& m) { m.yp[2][1] = m.bel[2][1] - 0.1; },
       "in ex_flow_route 2, negative depth at link 1 node 2\nprogram stopped.\n"},
      {"a Courant limit of 0", [](model_state& m) { m.project.max_courant_number = 0.0; },
       "the card max_courant_number is 0; it must be above 0.\n"},
  };
  for (const row& r : rows) {
    steady(1.0, 1.0);
    ms->project.max_courant_number = 0.2;
    r.spoil(*ms);
    error_record.clear();
    std::string console;
    EXPECT_EQ(route(10.0, console).qriv_state, -1) << r.what;
    EXPECT_NE(console.find(r.message), std::string::npos) << r.what << ": " << console;
    EXPECT_EQ(error_record.stop, 1) << r.what;
  }
  // The bad area is cleared on the way out.
  steady(1.0, 1.0);
  ms->project.max_courant_number = 0.2;
  ms->area[1][2] = std::numeric_limits<double>::quiet_NaN();
  std::string console;
  route(10.0, console);
  EXPECT_EQ(ms->area[1][2], 0.0);
  EXPECT_EQ(ms->yp[1][2], ms->bel[1][2]);
}

TEST(CourantLimitCard, OnlyALimitAboveZeroIsTaken) {
  struct row {
    double value;
    bool taken;
  };
  const row rows[] = {{0.2, true}, {1e-6, true}, {0.0, false}, {-0.5, false},
                      {std::numeric_limits<double>::quiet_NaN(), false}};
  for (const row& r : rows) {
    error_record.clear();
    stdout_capture out;
    const bool taken = check_max_courant_number(r.value, "basin.prj");
    const std::string console = out.finish();
    EXPECT_EQ(taken, r.taken) << r.value;
    if (!r.taken) {
      EXPECT_NE(console.find("Error in the project file basin.prj: the card max_courant_number is"), std::string::npos)
          << console;
      EXPECT_EQ(error_record.stop, 1);
    }
  }
  error_record.clear();
}

TEST_F(HeldFlows, VolumesAreBookedForTheTransportAndTheTrial) {
  // 0.5 m3/s everywhere over 20 s: 10 m3 per node and location.
  steady(1.0, 0.5);
  ms->chan_con_trans = 1;
  ms->chan_sediment = 1;
  ms->optimize = 1;
  ms->optim_location_volume.assign(101, 0.0);
  ms->nhyd = 2;
  alloc_1d_int(ms->hlink, 2, "test");
  alloc_1d_int(ms->hnode, 2, "test");
  ms->hlink[1] = 1;
  ms->hnode[1] = 2;
  ms->hlink[2] = 2;
  ms->hnode[2] = 2;
  std::string console;
  ASSERT_EQ(route(20.0, console).qriv_state, 0) << console;
  for (int link = 1; link <= 2; ++link)
    for (int j = 1; j <= 2; ++j) {
      EXPECT_NEAR(ms->qp_vol[j][link], 10.0, 1e-12);
      EXPECT_NEAR(ms->qp_vol_sed[j][link], 10.0, 1e-12);
    }
  EXPECT_NEAR(ms->optim_location_volume[1], 10.0, 1e-12);
  EXPECT_NEAR(ms->optim_location_volume[2], 10.0, 1e-12);
  // A trial that scores the wash load books no location volumes.
  ms->optimize_sed = 1;
  ASSERT_EQ(route(20.0, console).qriv_state, 0) << console;
  EXPECT_NEAR(ms->optim_location_volume[1], 10.0, 1e-12);
}

TEST_F(RoutedNetwork, HighestWaterSurfaceOfErodibleBreakPointNodes) {
  // Link 1 taken as an erodible break-point link (first of them).
  ms->ltype[1] = ltype_breakpoint | ltype_erodible;
  ms->bplink[1] = 1;
  ms->num_erode_bp_links = 1;
  alloc_2d_double(1, ms->node_extent, ms->max_yp, "test");
  ms->max_yp[1][1] = 20.0;
  ms->yp[1][1] = 10.0;
  ms->yp[2][1] = 9.0;
  ms->yp[1][2] = 50.0;
  track_max_yp(*ms, *ms, 1);
  track_max_yp(*ms, *ms, 2);  // not erodible: nothing
  EXPECT_EQ(ms->max_yp[1][1], 20.0);
  EXPECT_EQ(ms->max_yp[1][2], 9.0);
  EXPECT_EQ(ms->max_yp[1][3], 0.0);
  array1d<double> outflow;
  alloc_1d_double(outflow, 3, "test");
  outflow[1] = outflow[2] = outflow[3] = 4.0;
  reset_superlink_outflows(2, outflow);
  EXPECT_EQ(outflow[1], 0.0);
  EXPECT_EQ(outflow[2], 0.0);
  EXPECT_EQ(outflow[3], 4.0);
}

// ---- With the link flows ----

// Manning discharge of the fixture's section at depth h on slope s.
double manning_q(double h, double s) {
  const double area = (2.0 + h) * h, perimeter = 2.0 + 2.0 * h * std::sqrt(2.0);
  return 25.0 * area * std::pow(area / perimeter, 2.0 / 3.0) * std::sqrt(s);
}

TEST_F(RoutedNetwork, ConstantInflowReachesNormalDepthAtEveryNode) {
  // Normal depth of 1 m3/s on the fixture's slope 0.01, found by hand
  // (bisection of the Manning formula): 0.3800019908 m.
  const double normal = 0.38000199084807;
  ASSERT_NEAR(manning_q(normal, 0.01), 1.0, 1e-12);
  // The inflow as the head inflow of every first-order link, or as a
  // channel point source at node 1 of link 1.
  for (const bool point_source : {false, true}) {
    ms = init_model_state();
    SetUp();
    if (point_source) {
      chan_point_sources& ps = ms->chan_points;
      ps.chan_points_on = 1;
      alloc_1d_double(ps.chan_point_flow, ms->link_node_size + 1, "test");
      ps.chan_point_flow[static_cast<std::size_t>(1 + 1 * ms->node_extent)] = 1.0;
    } else {
      ms->first_order_chan_q = 1.0;
    }
    double outflow = 0.0;
    const double dt = 10.0;
    const int steps = 1080;  // three hours
    for (int k = 0; k < steps; ++k) {
      stdout_capture out;
      const route_result r = ex_flow_route(view_of_channel(*ms), dt);
      const std::string console = out.finish();
      ASSERT_EQ(r.qriv_state, 0) << "step " << k << console;
      outflow += ms->outlet_step_vol;
    }
    for (int link = 1; link <= 2; ++link)
      for (int j = 1; j <= 2; ++j) {
        EXPECT_NEAR(ms->chan_depth[j][link], normal, 1e-6) << "link " << link << " node " << j << " " << point_source;
        EXPECT_NEAR(ms->qp[j][link], 1.0, 1e-6) << "link " << link << " node " << j << " " << point_source;
      }
    // Water balance: what entered and did not stay left at the outlet.
    EXPECT_NEAR(outflow, steps * dt * 1.0 - storage(), 1e-6) << point_source;
  }
}

TEST_F(RoutedNetwork, AFloodThroughTheNetworkKeepsItsVolume) {
  // A point-source hydrograph at the head of link 1: 0 to 3 m3/s over half
  // an hour and back over an hour, then nothing for two hours.
  const double day = 1.0 / 86400.0;
  time_series* flood = new_time_series();
  flood->name = "flood";
  flood->times = {0.0, 1800.0 * day, 5400.0 * day, 12600.0 * day};
  flood->values = {0.0, 3.0, 0.0, 0.0};
  ms->stream_pointsource = array2d<const time_series*>::make_contiguous(ms->node_extent + 2, ms->link_extent + 1);
  ms->stream_pointsource[1][1] = flood;
  double inflow = 0.0, outflow = 0.0, peak = 0.0;
  int substeps = 0;
  const double dt = 30.0;
  for (int k = 0; k < 420; ++k) {
    ms->current_time = k * dt * day;
    inflow += dt * time_series_value(ms->current_time, flood);
    stdout_capture out;
    const route_result r = ex_flow_route(view_of_channel(*ms), dt);
    const std::string console = out.finish();
    ASSERT_EQ(r.qriv_state, 0) << "step " << k << console;
    outflow += ms->outlet_step_vol;
    peak = std::max(peak, ms->qp[2][2]);
    substeps += r.substeps;
  }
  EXPECT_NEAR(inflow, 0.5 * 3.0 * 5400.0, 1e-6);
  EXPECT_NEAR(outflow + storage(), inflow, 1e-6);
  EXPECT_GT(storage(), 0.0);       // a recession still draining
  EXPECT_LT(storage(), 0.01 * inflow);
  EXPECT_GT(peak, 2.5);
  EXPECT_LE(peak, 3.0 + 1e-9);
  EXPECT_GT(substeps, 420);  // the 30 s steps needed Courant sub-steps
}

}  // namespace
