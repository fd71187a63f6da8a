// Channel water-quality routing against answers known in closed form: the
// Courant sub-steps, a pulse whose centre of mass travels at the water's
// velocity, dispersion between two still nodes (the trapezoid rule's decay
// factor), a structure that passes its donor's mass in either direction, and
// the channel-lake exchange with a lake that holds no water, and first-order
// decay; a stream filling from dry, a net sink above what its node holds
// and a node that dries. In every case the mass of the nodes and lakes
// together is what it was, with what decay and the sinks took.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "chan_sediment_network.h"
#include "run/model_state.h"
#include "transport/chan_wq_route.h"

namespace {

using torva_test::link_spec;
using torva_test::sediment_network;

// A network with the routing's water arrays: every node holds `area` at
// both ends of the interval and passes `q` m3/s downstream.
std::unique_ptr<model_state> wq_network(const std::vector<link_spec>& links, double dx, double area, double q,
                                        double dt, int lakes = 0, double lake_volume = 0.0) {
  std::unique_ptr<model_state> ms = sediment_network(links, dx, area, lakes, lake_volume, 100.0);
  for (array2d<double>* a : {&ms->area_old, &ms->qp_vol})
    alloc_2d_double(ms->node_extent, ms->link_extent, *a, "test");
  alloc_1d_double(ms->lake_volume_last_chan, std::max(lakes, 1), "test");
  for (int L = 1; L <= lakes; ++L) ms->lake_volume_last_chan[L] = lake_volume;
  for (int i = 1; i <= ms->num_links; ++i)
    for (int k = 1; k <= ms->nx[i]; ++k) {
      ms->area_old[k][i] = ms->area[k][i];
      ms->qp_vol[k][i] = is_routed_link(ms->ltype[i]) || (ms->ltype[i] & ltype_structure) ? q * dt : 0.0;
    }
  return ms;
}

std::size_t flat(const model_state& ms, int link, int node) {
  return static_cast<std::size_t>(link) * ms.node_extent + static_cast<std::size_t>(node);
}

// Sets node (link, node) to concentration c with its mass.
void put(model_state& ms, wq_rows& w, int link, int node, double c) {
  const std::size_t e = flat(ms, link, node);
  w.conc[e] = c;
  w.mass[e] = c * ms.area[node][link] * ms.chan_dx[link];
}

double routed_mass(const model_state& ms, const wq_rows& w) {
  double m = 0.0;
  for (int i = 1; i <= ms.num_links; ++i)
    if (is_routed_link(ms.ltype[i]))
      for (int k = 1; k <= ms.nx[i]; ++k) m += w.mass[flat(ms, i, k)];
  return m;
}

// What left the network by the outlet face of the last link's last node, g.
double outlet_mass(const model_state& ms, const wq_rows& w) {
  return w.adv_flux_sum[flat(ms, ms.num_links, ms.nx[ms.num_links])];
}

TEST(ChanWqRoute, CourantSubStepsSumToTheInterval) {
  // One link of 10 nodes, 10 m apart, area 1 m2: the Courant number over the
  // interval is q dt / 10. Up to 0.5 one sub-step; 2 gives 15 s sub-steps;
  // 10 asks for 0.05 s and gets the shortest sub-step, 0.1 s.
  struct row {
    double q, dt;
    int substeps;
  } rows[] = {{0.05, 60.0, 1}, {1.0 / 12.0, 60.0, 1}, {1.0 / 3.0, 60.0, 4}, {0.5, 60.0, 6}, {100.0, 1.0, 10}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.q);
    auto ms = wq_network({{ltype_trapezoid, 10, 0, {}}}, 10.0, 1.0, r.q, r.dt);
    wq_rows w;
    size_wq_rows(w, *ms);
    put(*ms, w, 1, 1, 1.0);
    chan_wq_route(*ms, *ms, r.dt, w);
    EXPECT_EQ(w.substeps, r.substeps);
  }
  // An interval of 0 changes nothing.
  auto ms = wq_network({{ltype_trapezoid, 3, 0, {}}}, 10.0, 1.0, 1.0, 60.0);
  wq_rows w;
  size_wq_rows(w, *ms);
  put(*ms, w, 1, 2, 3.0);
  const wq_rows before = w;
  chan_wq_route(*ms, *ms, 0.0, w);
  EXPECT_EQ(w.substeps, 0);
  EXPECT_EQ(w.conc, before.conc);
  EXPECT_EQ(w.mass, before.mass);
}

TEST(ChanWqRoute, PulseCentreTravelsAtTheWaterVelocity) {
  // 100 nodes of 10 m, area 2 m2, 1 m3/s: velocity 0.5 m/s. A pulse at
  // nodes 10..12 moves 0.5 x 600 = 300 m in ten minutes (30 nodes) with its
  // mass whole; the scheme spreads it but keeps its centre of mass moving at
  // the water's speed.
  auto ms = wq_network({{ltype_trapezoid, 100, 0, {}}}, 10.0, 2.0, 1.0, 60.0);
  wq_rows w;
  size_wq_rows(w, *ms);
  for (int k = 10; k <= 12; ++k) put(*ms, w, 1, k, 5.0);
  auto centre = [&] {
    double m = 0.0, mx = 0.0;
    for (int k = 1; k <= 100; ++k) {
      m += w.mass[flat(*ms, 1, k)];
      mx += k * w.mass[flat(*ms, 1, k)];
    }
    return mx / m;
  };
  const double m0 = routed_mass(*ms, w), x0 = centre();
  for (int step = 0; step < 10; ++step) chan_wq_route(*ms, *ms, 60.0, w);
  EXPECT_NEAR(routed_mass(*ms, w), m0, 1e-9 * m0);
  EXPECT_NEAR(centre() - x0, 30.0, 1e-3);
  // Every face passed mass downstream only.
  for (int k = 1; k <= 100; ++k) EXPECT_GE(w.adv_flux_sum[flat(*ms, 1, k)], -1e-12);
}

TEST(ChanWqRoute, DispersionBetweenStillNodesByTheImplicitStep) {
  // Two still nodes, dx 10 m, area 1 m2, E = 1 m2/s: the difference of
  // their concentrations decays per interval by 1 / (1 + x), x = 2 E dt /
  // dx^2: the corrector, each pass averaging the newest fluxes with the
  // running average, settles on the implicit (backward Euler) step.
  struct row {
    double dt;
  } rows[] = {{5.0}, {20.0}};
  for (const row& r : rows) {
    auto ms = wq_network({{ltype_trapezoid, 2, 0, {}}}, 10.0, 1.0, 0.0, r.dt);
    wq_rows w;
    size_wq_rows(w, *ms);
    put(*ms, w, 1, 1, 10.0);
    put(*ms, w, 1, 2, 2.0);
    for (int k = 1; k <= 2; ++k) w.disp[flat(*ms, 1, k)] = 1.0;
    chan_wq_route(*ms, *ms, r.dt, w);
    const double x = 2.0 * r.dt / 100.0;
    const double c1 = w.conc[flat(*ms, 1, 1)], c2 = w.conc[flat(*ms, 1, 2)];
    EXPECT_NEAR(c1 - c2, 8.0 / (1.0 + x), 1e-5);
    EXPECT_NEAR(c1 + c2, 12.0, 1e-12);
  }
}

TEST(ChanWqRoute, DecayTakesTheExactShareOfWhatEachNodeHolds) {
  // Still nodes: M e^(-k dt) stays, whatever k dt, and decay took the rest.
  // A flowing stream: what stays, what left and what decay took are the
  // mass it held, and decay never takes more than that at a long interval.
  for (const double k_dt : {0.015, 0.15, 1.0, 20.0}) {
    SCOPED_TRACE(k_dt);
    auto ms = wq_network({{ltype_trapezoid, 2, 0, {}}}, 10.0, 1.0, 0.0, 60.0);
    wq_rows w;
    size_wq_rows(w, *ms);
    put(*ms, w, 1, 1, 10.0);
    put(*ms, w, 1, 2, 4.0);
    for (int k = 1; k <= 2; ++k) w.decay_rate[flat(*ms, 1, k)] = k_dt / 60.0;
    const double m1 = w.mass[flat(*ms, 1, 1)], m2 = w.mass[flat(*ms, 1, 2)];
    chan_wq_route(*ms, *ms, 60.0, w);
    EXPECT_NEAR(w.mass[flat(*ms, 1, 1)], m1 * std::exp(-k_dt), 1e-12 * m1);
    EXPECT_NEAR(w.mass[flat(*ms, 1, 2)], m2 * std::exp(-k_dt), 1e-12 * m2);
    EXPECT_NEAR(w.decay_taken[flat(*ms, 1, 1)], m1 * -std::expm1(-k_dt), 1e-12 * m1);
  }
  for (const double dt : {30.0, 300.0, 3000.0}) {
    SCOPED_TRACE(dt);
    auto ms = wq_network({{ltype_trapezoid, 20, 0, {}}}, 10.0, 2.0, 1.0, dt);
    wq_rows w;
    size_wq_rows(w, *ms);
    for (int k = 1; k <= 20; ++k) {
      put(*ms, w, 1, k, 200.0);
      w.decay_rate[flat(*ms, 1, k)] = 5e-4;
    }
    const double m0 = routed_mass(*ms, w);
    chan_wq_route(*ms, *ms, dt, w);
    double taken = 0.0;
    for (double g : w.decay_taken) taken += g;
    EXPECT_GE(taken, 0.0);
    EXPECT_NEAR(routed_mass(*ms, w) + outlet_mass(*ms, w) + taken, m0, 1e-9 * m0);
  }
}

TEST(ChanWqRoute, StructurePassesItsDonorsMassInEitherDirection) {
  // Link 1 (3 nodes) -> structure 2 -> link 3 (3 nodes). Forward flow
  // carries node (1,3)'s concentration, backward flow node (3,1)'s; what
  // one side loses the other gains.
  struct row {
    const char* what;
    double q;
    int donor_link, donor_node;
  } rows[] = {{"forward", 0.01, 1, 3}, {"backward", -0.01, 3, 1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    auto ms = wq_network({{ltype_trapezoid, 3, 2, {}}, {ltype_structure, 1, 3, {1}}, {ltype_trapezoid, 3, 0, {2}}},
                         10.0, 1.0, r.q, 60.0);
    wq_rows w;
    size_wq_rows(w, *ms);
    put(*ms, w, 1, 3, 4.0);
    put(*ms, w, 3, 1, 1.0);
    // Garbage in the structure's own row must not matter.
    w.conc[flat(*ms, 2, 1)] = 1e6;
    const double m0 = routed_mass(*ms, w);
    chan_wq_route(*ms, *ms, 60.0, w);
    // Nothing is made or lost but what the outlet face passes: clean water
    // coming back in brings nothing.
    EXPECT_NEAR(routed_mass(*ms, w) + outlet_mass(*ms, w), m0, 1e-12);
    if (r.q < 0.0) {
      EXPECT_EQ(outlet_mass(*ms, w), 0.0);
    }
    if (r.q > 0.0) {
      EXPECT_GT(outlet_mass(*ms, w), 0.0);
    }
    const double moved = w.adv_flux_sum[flat(*ms, 2, 1)];
    // One implicit sub-step of Courant number 0.06: the donor, fed only by
    // clean water, ends at c0 / 1.06 and passes q dt times that.
    const double c_donor = (r.donor_link == 1 ? 4.0 : 1.0) / 1.06;
    EXPECT_NEAR(moved, r.q * 60.0 * c_donor, 2e-5);  // the corrector settles to 1e-6 g/m3
    EXPECT_DOUBLE_EQ(w.adv_flux_sum[flat(*ms, 1, 3)], moved);
  }
}

TEST(ChanWqRoute, LakeExchangeKeepsTheMassAndAnEmptyLakeHasNoConcentration) {
  // Link 1 -> lake link 2 (lake 1) -> link 3. The lake of 1,000 m3 at 2
  // g/m3 sends water into link 3 and takes link 1's in; the routed nodes and
  // the lake hold the same mass together afterwards.
  auto ms = wq_network({{ltype_trapezoid, 3, 2, {}}, {ltype_lake, 1, 3, {1}, 1}, {ltype_trapezoid, 3, 0, {2}}},
                       10.0, 1.0, 0.02, 60.0, 1, 1000.0);
  ms->qp_vol[1][2] = 0.02 * 60.0;  // the lake's outflow at its last node
  wq_rows w;
  size_wq_rows(w, *ms);
  for (int k = 1; k <= 3; ++k) put(*ms, w, 1, k, 3.0);
  w.lake_conc[1] = 2.0;
  w.lake_mass[1] = 2000.0;
  w.lake_source_rate[1] = 0.5;  // g/s
  const double m0 = routed_mass(*ms, w) + w.lake_mass[1];
  chan_wq_route(*ms, *ms, 60.0, w);
  EXPECT_NEAR(routed_mass(*ms, w) + w.lake_mass[1] + outlet_mass(*ms, w), m0 + 0.5 * 60.0, 1e-9);
  EXPECT_NEAR(w.lake_in[1], 0.02 * 60.0 * 3.0, 5e-3);
  EXPECT_NEAR(w.lake_out[1], 0.02 * 60.0 * 2.0, 0.03);
  EXPECT_NEAR(w.lake_conc[1], w.lake_mass[1] / 1000.0, 1e-12);

  // A lake of no water: its concentration is 0, never a division by zero.
  auto dry = wq_network({{ltype_trapezoid, 2, 2, {}}, {ltype_lake, 1, 0, {1}, 1}}, 10.0, 1.0, 0.01, 60.0, 1, 0.0);
  wq_rows d;
  size_wq_rows(d, *dry);
  put(*dry, d, 1, 2, 1.0);
  chan_wq_route(*dry, *dry, 60.0, d);
  EXPECT_GT(d.lake_mass[1], 0.0);
  EXPECT_EQ(d.lake_conc[1], 0.0);
}

// A lake of 1 m3 holding 100 g passes 1 m3/s on to its channel: in a
// sub-step of more than a second its concentration would send more than it
// holds. It sends no more than it holds, so it never goes below zero, and the
// nodes and the lake keep the mass together.
TEST(ChanWqRoute, ALakeSendsItsChannelNoMoreThanItHolds) {
  auto ms = wq_network({{ltype_trapezoid, 3, 2, {}}, {ltype_lake, 1, 3, {1}, 1}, {ltype_trapezoid, 3, 0, {2}}},
                       10.0, 1.0, 0.002, 60.0, 1, 1.0);
  ms->qp_vol[1][2] = 1.0 * 60.0;  // the lake's outflow at its last node
  wq_rows w;
  size_wq_rows(w, *ms);
  w.lake_conc[1] = 100.0;
  w.lake_mass[1] = 100.0;
  const double m0 = routed_mass(*ms, w) + w.lake_mass[1];
  chan_wq_route(*ms, *ms, 60.0, w);
  EXPECT_GE(w.lake_mass[1], -1e-9);
  EXPECT_LE(w.lake_out[1], 100.0 + 1e-9);
  EXPECT_GT(w.lake_out[1], 50.0);
  EXPECT_NEAR(routed_mass(*ms, w) + w.lake_mass[1] + outlet_mass(*ms, w), m0, 1e-9 * m0);
  for (int k = 1; k <= 3; ++k) EXPECT_GE(w.mass[flat(*ms, 3, k)], -1e-9);
}

TEST(ChanWqRoute, AStreamFillingFromDryTakesSubStepsByTheWaterItWillHold) {
  // Five dry nodes of 30 m fill to 0.3 m2 over ten minutes while 0.5 m3/s
  // passes (a Courant number of 33 against the water at the end), and node
  // 1 takes 1 g/s. The sub-steps follow the water the nodes hold at the end
  // of the interval, not the litres the interpolated area gives them early
  // on (which held every sub-step at 0.1 s: more than 6,000 of them); the
  // mass is whole, and what leaves is what twenty 30 s intervals pass.
  auto filling = [](int pieces) {
    auto ms = wq_network({{ltype_trapezoid, 5, 0, {}}}, 30.0, 0.3, 0.5, 600.0 / pieces);
    wq_rows w;
    size_wq_rows(w, *ms);
    w.source_rate[flat(*ms, 1, 1)] = 1.0;
    int substeps = 0;
    double out = 0.0;
    for (int j = 0; j < pieces; ++j) {
      for (int k = 1; k <= 5; ++k) {
        ms->area_old[k][1] = 0.3 * j / pieces;
        ms->area[k][1] = 0.3 * (j + 1) / pieces;
      }
      chan_wq_route(*ms, *ms, 600.0 / pieces, w);
      substeps += w.substeps;
      out += outlet_mass(*ms, w);
    }
    EXPECT_NEAR(routed_mass(*ms, w) + out, 600.0, 1e-9);
    return std::make_pair(substeps, out);
  };
  const auto [substeps, out] = filling(1);
  const double fine_out = filling(20).second;
  EXPECT_LT(substeps, 100);
  EXPECT_NEAR(out, fine_out, 0.05 * fine_out);
}

TEST(ChanWqRoute, ANetSinkTakesOnlyWhatItsNodeStillHoldsAndReportsTheRest) {
  // Three nodes of 10 m3 at 10 g/m3 with 1 m3/s through them over 60 s
  // (Courant 6): node 1, fed by clean water, sends most of its 100 g down
  // in the first sub-steps, while its net sink asks for all 100 g spread
  // over the interval. The sink takes what the node still holds; what it
  // could not take is reported, never made up by cutting the node to 0.
  // The lake below it, holding 50 g, loses 800 g a minute.
  auto ms = wq_network({{ltype_trapezoid, 3, 2, {}}, {ltype_lake, 1, 3, {1}, 1}, {ltype_trapezoid, 1, 0, {2}}}, 10.0,
                       1.0, 1.0, 60.0, 1, 1000.0);
  ms->qp_vol[1][2] = 60.0;
  wq_rows w;
  size_wq_rows(w, *ms);
  for (int k = 1; k <= 3; ++k) put(*ms, w, 1, k, 10.0);
  w.source_rate[flat(*ms, 1, 1)] = -100.0 / 60.0;
  w.lake_mass[1] = 50.0;
  w.lake_conc[1] = 0.05;
  w.lake_source_rate[1] = -800.0 / 60.0;
  const double m0 = routed_mass(*ms, w) + w.lake_mass[1];
  chan_wq_route(*ms, *ms, 60.0, w);
  double short_g = 0.0;
  for (double g : w.sink_short) short_g += g;
  EXPECT_GT(short_g, 10.0);
  EXPECT_LT(short_g, 100.0);
  EXPECT_GT(w.lake_sink_short[1], 0.0);
  for (int k = 1; k <= 3; ++k) EXPECT_GE(w.mass[flat(*ms, 1, k)], -1e-12);
  EXPECT_GE(w.lake_mass[1], -1e-12);
  // What the sinks took is what they asked for less what they could not.
  const double taken = 100.0 - short_g + 800.0 - w.lake_sink_short[1];
  EXPECT_NEAR(routed_mass(*ms, w) + w.lake_mass[1] + outlet_mass(*ms, w) + taken, m0, 1e-9 * m0);
}

TEST(ChanWqRoute, ANodeThatDriesKeepsItsMassUntilWaterComesBack) {
  // Node 2 of a still link holds 40 g and empties over the interval: it
  // keeps the 40 g at no concentration; when water comes back the next
  // interval finds the mass in it, at 40 g over its new volume.
  auto ms = wq_network({{ltype_trapezoid, 3, 0, {}}}, 10.0, 1.0, 0.0, 60.0);
  wq_rows w;
  size_wq_rows(w, *ms);
  put(*ms, w, 1, 2, 4.0);
  ms->area[2][1] = 0.0;
  chan_wq_route(*ms, *ms, 60.0, w);
  EXPECT_NEAR(w.mass[flat(*ms, 1, 2)], 40.0, 1e-12);
  EXPECT_EQ(w.conc[flat(*ms, 1, 2)], 0.0);
  ms->area_old[2][1] = 0.0;
  ms->area[2][1] = 0.5;
  chan_wq_route(*ms, *ms, 60.0, w);
  EXPECT_NEAR(w.mass[flat(*ms, 1, 2)], 40.0, 1e-12);
  EXPECT_NEAR(w.conc[flat(*ms, 1, 2)], 8.0, 1e-12);
}

}  // namespace
