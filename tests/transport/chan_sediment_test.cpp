// Channel sediment: Yang's concentration and its thresholds against hand
// figures, the section properties of a depth table, the bed of an erodible
// trapezoid, sand moved by the rate through a normal-flow link, and the wash
// load through a junction, structures and a channel lake: what enters is
// what leaves plus what is held.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chan_sediment_network.h"
#include "run/exchange_steps.h"
#include "run/sediment_view_of.h"
#include "transport/chan_sed_kernels.h"
#include "transport/chan_sed_steps.h"
#include "transport/sed_location_calib.h"

namespace {

using torva_test::link_spec;
using torva_test::sediment_network;

// ---- Yang's unit stream power ----

TEST(Yang, ConcentrationAndRateByHand) {
  // Sand of 0.5 mm in water of 1e-6 m2/s: D* = (16.1865e12)^(1/3) x 5e-4 =
  // 12.64797, omega = (sqrt(1 + 0.0139 D*^3) - 1) x 8e-6 / 5e-4 = 0.0703467
  // m/s. A trapezoid b 2, z 1 at 0.5 m: A 1.25, P 3.41421, R 0.366117; S 0.01
  // and Q 2 m3/s: V 1.6, U* 0.189515, Re* 94.76 (Vc 2.05), Ct 12314.77 ppm,
  // rate Q Ct / 2.65e6 = 0.00929417 m3/s.
  const sand_grain g = sand_grain_terms(0.5, 1e-6);
  EXPECT_NEAR(g.omega, 0.07034670237004116, 1e-12);
  const section_props sec = trapezoid_props(2.0, 1.0, 0.5);
  EXPECT_DOUBLE_EQ(sec.area, 1.25);
  EXPECT_NEAR(sec.perimeter, 3.414213562373095, 1e-12);
  const double ct = yang_concentration(g, sec.area / sec.perimeter, 0.01, 2.0 / sec.area);
  EXPECT_NEAR(ct, 12314.770654289225, 1e-6);
  EXPECT_NEAR(yang_sand_rate(2.0, ct), 0.009294166531539038, 1e-14);
  EXPECT_NEAR(yang_sand_rate(-2.0, ct), -0.009294166531539038, 1e-14);
  // 0.2 mm sand, 0.3 m deep, S 0.001, Q 0.5: Re* 9.749, Vc = 2.5 /
  // (log10 Re* - 0.06) + 0.66 = 3.35113, V / omega 26.9, Ct 628.197 ppm.
  const sand_grain fine = sand_grain_terms(0.2, 1e-6);
  const section_props s2 = trapezoid_props(2.0, 1.0, 0.3);
  EXPECT_NEAR(yang_concentration(fine, s2.area / s2.perimeter, 0.001, 0.5 / s2.area), 628.1969809235088, 1e-6);
}

TEST(Yang, ThresholdRegimes) {
  struct row {
    const char* what;
    double re, ratio;
  };
  const row rows[] = {
      {"below 1.2 nothing moves", 1.19, 0.0},
      {"at 1.2 the smooth regime", 1.2, 2.5 / (std::log10(1.2) - 0.06) + 0.66},
      {"just below 70", 69.9, 2.5 / (std::log10(69.9) - 0.06) + 0.66},
      {"from 70 on 2.05", 70.0, 2.05},
      {"rough", 500.0, 2.05},
  };
  for (const row& r : rows) EXPECT_NEAR(yang_critical_ratio(r.re), r.ratio, 1e-12) << r.what;
  // Re* just above 1.2 needs V / omega above about 131.
  EXPECT_NEAR(yang_critical_ratio(1.2001), 131.0, 1.0);
  const sand_grain g = sand_grain_terms(0.5, 1e-6);
  struct flow {
    const char* what;
    double R, S, V;
  };
  const flow still[] = {
      {"no slope", 0.4, 0.0, 2.0},
      {"no velocity", 0.4, 0.01, 0.0},
      {"velocity under the critical ratio", 0.4, 0.01, 2.0 * g.omega},
      {"shear Reynolds number under 1.2", 1e-9, 1e-6, 1.0},
  };
  for (const flow& f : still) EXPECT_EQ(yang_concentration(g, f.R, f.S, f.V), 0.0) << f.what;
}

// ---- Section properties of a depth table ----

TEST(SectionProps, DepthTableInterpolation) {
  section_tables tab;
  tab.num_tables = 1;
  tab.numhts.reset();
  alloc_1d_int(tab.numhts, 1, "t");
  alloc_1d_int(tab.numpairs, 1, "t");
  alloc_1d_double(tab.ht_spc, 1, "t");
  for (array2d<double>* a : {&tab.xarea, &tab.xtw, &tab.xp}) alloc_2d_double(4, 1, *a, "t");
  tab.numhts[1] = 4;
  tab.ht_spc[1] = 0.1;
  const double area[] = {0.0, 1.0, 2.5, 4.5, 7.0}, tw[] = {0.0, 10.0, 12.0, 14.0, 16.0}, wp[] = {0.0, 10.5, 12.7, 14.9, 17.1};
  for (int e = 0; e <= 4; ++e) {
    tab.xarea[e][1] = area[e];
    tab.xtw[e][1] = tw[e];
    tab.xp[e][1] = wp[e];
  }
  struct row {
    const char* what;
    double h, A, P;
  };
  const double third = std::pow(0.5, 5.0 / 3.0);
  const row rows[] = {
      {"half a step: level 1 x 0.5^(5/3)", 0.05, 1.0 * third, 20.5 * third},
      {"between levels 2 and 3", 0.25, 3.5, 26.8},
      {"at the top of the table: the top entry", 0.4, 7.0, 33.1},
      {"above the table: the top interval goes on", 0.45, 8.25, 35.2},
      {"dry", 0.0, 0.0, 0.0},
  };
  for (const row& r : rows) {
    const section_props p = interp_xsec_props(tab, 1, r.h);
    EXPECT_NEAR(p.area, r.A, 1e-12) << r.what;
    EXPECT_NEAR(p.perimeter, r.P, 1e-12) << r.what;
  }
}

// ---- Bed of an erodible trapezoid ----

TEST(TrapezoidBed, FromTheStoredVolume) {
  // b 2, me 0.5, dx 100, porosity 0.4: the full layer is 2 x 0.5 x 100 x
  // 0.6 = 60 m3 with the bed at org_bel 10.
  struct row {
    const char* what;
    double v, z, bed;
  };
  const row rows[] = {
      {"the full layer: the starting bed", 60.0, 1.0, 10.0},
      {"half the layer gone: 0.25 m lower", 30.0, 1.0, 9.75},
      {"all gone: down by the erodible depth", 0.0, 1.0, 9.5},
      {"a deposit of 0.75 m2 on a rectangle: 0.375 m up", 60.0 + 45.0, 0.0, 10.375},
      {"a deposit of 3 m2 with side slope 1: the trapezoid's 1 m", 60.0 + 180.0, 1.0, 11.0},
  };
  for (const row& r : rows)
    EXPECT_NEAR(trapezoid_bed_elevation(r.v, 100.0, 0.4, 2.0, r.z, 0.5, 10.0), r.bed, 1e-12) << r.what;
}

// ---- Sand through a normal-flow link ----

TEST(ChannelSand, NormalFlowMovesTheRateAndKeepsTheBalance) {
  // One erodible trapezoid link of three nodes 100 m apart, beds falling 1 m
  // per 100 m, 0.5 m deep everywhere, 2 m3/s: every node's rate is Yang's
  // 0.00929417 m3/s at S 0.01 (the outlet takes its bed slope).
  auto ms = sediment_network({{ltype_trapezoid | ltype_erodible, 3, 0, {}}}, 100.0, 1.25, 0, 0.0, 0.0, 0.5);
  ASSERT_TRUE(ms->chan_sed.allocated);
  ms->chan_sed.classes.viscosity = 1e-6;
  for (int k = 1; k <= 3; ++k) {
    ms->bel[k][1] = ms->chan_sed.org_bel[k][1] = 10.0 - k;
    ms->bottom[k][1] = 2.0;
    ms->sslope[k][1] = 1.0;
    ms->max_eros[k][1] = 0.5;
    ms->chan_depth[k][1] = 0.5;
    ms->qp[k][1] = 2.0;
    // One sand class (slot 1) and the bed (slot 2).
    ms->chan_sed.ch_sand_vol[k][1][1] = 0.5;
    ms->chan_sed.ch_sand_vol[k][1][2] = 100.0;
  }
  const double before = channel_sand_stored(*ms, *ms);
  const double dt = 60.0, rate = 0.009294166531539038;
  chan_sed_route(view_of_sediment(*ms), dt);
  const channel_sediment_state& cs = ms->chan_sed;
  const int nf = cs.classes.nfine;
  ASSERT_EQ(nf, 1);
  for (int k = 1; k <= 3; ++k) {
    const double* q = cs.qsmax[static_cast<std::size_t>(ms->node_extent) + k];
    EXPECT_NEAR(q[nf + 1] + q[nf + 2], rate, 1e-15) << "node " << k;
  }
  // Node 1 gave the sand slot first: 0.5 m3, then 0.0576 m3 of bed.
  EXPECT_NEAR(cs.qsmax[static_cast<std::size_t>(ms->node_extent) + 1][nf + 1], 0.5 / dt, 1e-15);
  EXPECT_NEAR(cs.sand_out_rate[1] + cs.sand_out_rate[2], rate, 1e-15);
  EXPECT_NEAR(channel_sand_stored(*ms, *ms) + rate * dt, before, 1e-12);
  // Beds, the full layer being 2 x 0.5 x 100 = 100 m3: node 1 holds 100.5 -
  // 0.5576 m3, 0.000576 m2 short of it over 2 m: 0.000288 m down; node 2
  // passes on what it gets, 0.005 m2 above the layer, a deposit of
  // (sqrt(4 + 4 x 0.005) - 2) / 2 m.
  const double moved = rate * dt;
  EXPECT_NEAR(cs.new_bel[1][1], 9.0 - (100.0 - (100.5 - moved)) / 100.0 / 2.0, 1e-12);
  EXPECT_NEAR(cs.new_bel[2][1], 8.0 + (std::sqrt(4.0 + 4.0 * 0.005) - 2.0) / 2.0, 1e-12);
}

// ---- Wash load ----

// The fine class's volume held by node k of link j.
double wash(const model_state& ms, int j, int k) { return ms.chan_sed.ch_wash_vol[k][j][1]; }

TEST(ChannelWash, OneLinkPredictorCorrectorByHand) {
  // Two nodes of 100 m3 of water, 10 m3 past each face in the step, 1 m3 of
  // fines in node 1: predictor fluxes 0.1 and 0, provisional volumes 0.9
  // and 0.1, corrector fluxes 0.09 and 0.01; averaged 0.095 and 0.005.
  auto ms = sediment_network({{ltype_trapezoid, 2, 0, {}}}, 100.0, 1.0);
  ms->chan_sed.ch_wash_vol[1][1][1] = ms->chan_sed.ch_wash_vol[1][1][0] = 1.0;
  ms->qp_vol_sed[1][1] = ms->qp_vol_sed[2][1] = 10.0;
  chan_wash_transport(view_of_sediment(*ms), 10.0);
  EXPECT_NEAR(wash(*ms, 1, 1), 0.905, 1e-15);
  EXPECT_NEAR(wash(*ms, 1, 2), 0.09, 1e-15);
  EXPECT_NEAR(ms->chan_sed.wash_out_rate[1], 0.0005, 1e-15);
  EXPECT_NEAR(ms->chan_sed.wash_out_rate[0], 0.0005, 1e-15);
  // mg/L: 0.09 m3 x 2.65 x 998.2 x 1000 g per m3 over 100 m3.
  EXPECT_NEAR(ms->chan_sed.chan_sed_conc[static_cast<std::size_t>(ms->node_extent) + 2][1], 0.09 * 2645230.0 / 100.0,
              1e-9);
}

// Links: 1 and 2 join into 3 (a junction); 3 passes structure 4 into lake
// link 5; the lake drains through structure 6 into link 7, the outlet.
std::unique_ptr<model_state> junction_structure_lake() {
  const int lake = ltype_lake;
  auto ms = sediment_network({{ltype_trapezoid, 2, 3, {}},
                              {ltype_trapezoid, 2, 3, {}},
                              {ltype_trapezoid, 2, 4, {1, 2}},
                              {ltype_structure, 1, 5, {3}},
                              {lake, 1, 6, {4}, 1},
                              {ltype_structure, 1, 7, {5}},
                              {ltype_trapezoid, 3, 0, {6}}},
                             100.0, 1.0, 1, 5000.0, 2000.0);
  ms->num_cells = 2;
  alloc_1d_int(ms->lake_mask, 2, "test");
  ms->lake_mask[1] = ms->lake_mask[2] = 1;
  alloc_3d_double(2, 2, 3, ms->ov_sediment->vol_sed, "test");
  return ms;
}

double lake_cells_deposit(const model_state& ms) {
  return ms.ov_sediment->vol_sed[1][1][3] + ms.ov_sediment->vol_sed[2][1][3];
}

double held_with_lake(const model_state& ms) {
  return channel_wash_stored(ms, ms) + ms.chan_sed.lakes.SS_vol_lake[1][1];
}

TEST(ChannelWash, JunctionStructuresAndLakeConserveInBothDirections) {
  struct row {
    const char* what;
    double q_up, q_struct_in, q_struct_out;  // m3 per step past the faces
  };
  const row rows[] = {
      {"forward flow everywhere", 12.0, 20.0, 15.0},
      {"the lower structure runs backward", 12.0, 20.0, -8.0},
      {"the upper structure runs backward", 12.0, -6.0, 15.0},
  };
  for (const row& r : rows) {
    auto ms = junction_structure_lake();
    channel_sediment_state& cs = ms->chan_sed;
    // Fines in every channel node and in the lake.
    for (int j : {1, 2, 3, 7})
      for (int k = 1; k <= ms->nx[j]; ++k) cs.ch_wash_vol[k][j][1] = cs.ch_wash_vol[k][j][0] = 0.3 * j + 0.1 * k;
    cs.lakes.SS_vol_lake[1][1] = cs.lakes.SS_vol_lake[1][0] = 4.0;
    ms->SS_conc_vol_lake[1][1] = ms->SS_conc_vol_lake[1][0] = 4.0 / 5000.0;
    const double start = held_with_lake(*ms);
    double out = 0.0, lateral = 0.0;
    const double dt = 30.0;
    for (int step = 0; step < 20; ++step) {
      for (int j : {1, 2})
        for (int k = 1; k <= 2; ++k) ms->qp_vol_sed[k][j] = r.q_up;
      ms->qp_vol_sed[1][3] = 2.0 * r.q_up;
      ms->qp_vol_sed[2][3] = r.q_struct_in;  // the last node above a structure carries its flow
      ms->qp_vol_sed[1][4] = r.q_struct_in;
      ms->qp_vol_sed[1][6] = r.q_struct_out;
      for (int k = 1; k <= 3; ++k) ms->qp_vol_sed[k][7] = 15.0;
      // Fines from the overland into node 1 of link 1.
      cs.qlat_sed[1][1][1] = 0.05;
      lateral += 0.05;
      chan_wash_transport(view_of_sediment(*ms), dt);
      out += cs.wash_out_rate[0] * dt;
      cs.qlat_sed[1][1][1] = 0.0;
    }
    const double settled = lake_cells_deposit(*ms);
    EXPECT_GT(out, 0.0) << r.what;
    EXPECT_GT(settled, 0.0) << r.what;
    EXPECT_NEAR(start + lateral, held_with_lake(*ms) + out + settled, 1e-12) << r.what;
    for (int j : {1, 2, 3, 7})
      for (int k = 1; k <= ms->nx[j]; ++k) EXPECT_GE(wash(*ms, j, k), -1e-15) << r.what << " link " << j;
    // The lake's accounts: what came from the channel less what went back.
    const chan_sed_lakes& l = cs.lakes;
    EXPECT_NEAR(4.0 + l.SS_vol_chan_to_lake[1][1] - l.SS_vol_lake_to_chan[1][1] - settled, l.SS_vol_lake[1][1], 1e-12)
        << r.what;
  }
}

TEST(ChannelWash, DryNodeKeepsItsSedimentAndStructureWithoutFlowPassesNothing) {
  auto ms = junction_structure_lake();
  channel_sediment_state& cs = ms->chan_sed;
  ms->area[2][1] = 0.0;  // node 2 of link 1 dry
  cs.ch_wash_vol[2][1][1] = cs.ch_wash_vol[2][1][0] = 0.7;
  cs.ch_wash_vol[2][3][1] = cs.ch_wash_vol[2][3][0] = 0.4;
  chan_wash_transport(view_of_sediment(*ms), 30.0);
  EXPECT_DOUBLE_EQ(wash(*ms, 1, 2), 0.7);
  EXPECT_DOUBLE_EQ(cs.SS_node_conc_vol[static_cast<std::size_t>(ms->node_extent) + 2][1], 0.0);
  EXPECT_DOUBLE_EQ(wash(*ms, 3, 2), 0.4);
  EXPECT_DOUBLE_EQ(cs.lakes.SS_vol_lake[1][1], 0.0);
}

TEST(ChannelWash, ALinkTakenOverByALakeGivesItItsWashLoad) {
  auto ms = sediment_network({{ltype_trapezoid | ltype_overtaken, 2, 2, {}, 1}, {ltype_lake, 1, 0, {1}, 1}}, 100.0,
                             1.0, 1, 1000.0, 0.0);
  ms->chan_sed.ch_wash_vol[1][1][1] = ms->chan_sed.ch_wash_vol[1][1][0] = 0.5;
  chan_wash_transport(view_of_sediment(*ms), 10.0);
  EXPECT_DOUBLE_EQ(ms->chan_sed.lakes.SS_vol_lake[1][1], 0.5);
  EXPECT_DOUBLE_EQ(wash(*ms, 1, 1), 0.0);
  EXPECT_DOUBLE_EQ(ms->SS_conc_vol_lake[1][1], 0.5 / 1000.0);
}

TEST(ChannelWash, TheOutletTakesNothingBack) {
  auto ms = sediment_network({{ltype_trapezoid, 2, 0, {}}}, 100.0, 1.0);
  ms->chan_sed.ch_wash_vol[2][1][1] = ms->chan_sed.ch_wash_vol[2][1][0] = 1.0;
  ms->qp_vol_sed[1][1] = ms->qp_vol_sed[2][1] = -10.0;
  chan_wash_transport(view_of_sediment(*ms), 10.0);
  EXPECT_EQ(ms->chan_sed.wash_out_rate[0], 0.0);
  EXPECT_NEAR(wash(*ms, 1, 1) + wash(*ms, 1, 2), 1.0, 1e-15);
  EXPECT_GT(wash(*ms, 1, 1), 0.0);
}

// ---- The hand-overs around the channel sediment step ----

// The driver's row after the channel step runs the sediment step once over
// the step's seconds: the network's lateral sediment volumes are taken and
// cleared, and the calibration's sediment location gains the wash load of
// those seconds once; a pass without a channel step leaves both alone.
TEST(ChannelSedimentExchange, RunsOnceOverTheChannelStepsSeconds) {
  auto ms = sediment_network({{ltype_trapezoid, 2, 0, {}}}, 100.0, 1.0);
  ms->chan_sed.ch_wash_vol[1][1][1] = ms->chan_sed.ch_wash_vol[1][1][0] = 1.0;
  ms->qp_vol_sed[1][1] = ms->qp_vol_sed[2][1] = 10.0;
  ms->optimize = ms->optimize_sed = ms->project.in_sed_loc_on = 1;
  ms->nsedloc = 1;
  alloc_1d_int(ms->slink, 1, "test");
  alloc_1d_int(ms->snode, 1, "test");
  ms->slink[1] = 1;
  ms->snode[1] = 2;
  ms->optim_location_peak.assign(2, 0.0);
  ms->optim_location_volume.assign(2, 0.0);
  ms->sediment_step_s = 10.0;
  for (int pass = 0; pass < 2; ++pass) channel_sediment_exchange(*ms);
  EXPECT_EQ(ms->sediment_step_s, -1.0);
  EXPECT_EQ(ms->qp_vol_sed[1][1], 0.0);
  EXPECT_EQ(ms->qp_vol_sed[2][1], 0.0);
  // Node 2 passes on 0.005 m3 of fines in the 10 s (see the predictor-corrector case).
  const double rate = sed_location_wash_rate(view_of_sediment(*ms), 1);
  EXPECT_NEAR(rate, 0.0005, 1e-15);
  EXPECT_EQ(ms->optim_location_volume[1], 10.0 * rate);
  EXPECT_EQ(ms->optim_location_peak[1], rate);

  ms->qp_vol_sed[1][1] = 10.0;
  channel_sediment_exchange(*ms);
  EXPECT_EQ(ms->qp_vol_sed[1][1], 10.0);
  EXPECT_EQ(ms->optim_location_volume[1], 10.0 * rate);
}

// A stream node's share of a cell's overland sediment is offered to the
// sediment-bound constituents (the slot the driver fills) once per piece,
// before the cell's sediment is reduced by it.
TEST(ChannelSedimentExchange, LateralSedimentOffersEachShareOnceBeforeTakingIt) {
  EXPECT_TRUE(init_model_state()->lateral_sed_contam);
  auto ms = sediment_network({{ltype_trapezoid, 2, 0, {}}}, 100.0, 1.0);
  ms->num_cells = 1;
  alloc_1d_double(ms->ov_depth, 1, "test");
  ms->ov_depth[1] = 0.1;
  alloc_3d_double(1, 2, 4, ms->ov_sediment->vol_sed, "test");
  ms->ov_sediment->vol_sed[1][1][2] = 2.0;
  grid_stream_tables& g = ms->gst;
  g.num_stream_cells = 1;
  alloc_1d_int(g.gst_ncellsingrid, 1, "test");
  for (array2d<int>* a : {&g.gst_link, &g.gst_node, &g.gst_gnum}) alloc_2d_int(*a, 1, 1, "test");
  alloc_2d_double(1, 1, g.gst_pct, "test");
  g.gst_ncellsingrid[1] = 1;
  g.gst_link[1][1] = 1;
  g.gst_node[1][1] = 2;
  g.gst_gnum[1][1] = 1;
  g.gst_pct[1][1] = 0.25;
  struct offer {
    int cell, link, node;
    double share, suspended;
  };
  std::vector<offer> offers;
  ms->lateral_sed_contam = [&](int cell, int link, int node, double share) {
    offers.push_back({cell, link, node, share, ms->ov_sediment->vol_sed[1][1][2]});
  };
  ASSERT_TRUE(chan_lateral_sediment(view_of_sediment(*ms)));
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0].cell, 1);
  EXPECT_EQ(offers[0].link, 1);
  EXPECT_EQ(offers[0].node, 2);
  EXPECT_EQ(offers[0].share, 0.25);
  EXPECT_EQ(offers[0].suspended, 2.0);
  EXPECT_EQ(ms->ov_sediment->vol_sed[1][1][2], 1.5);
  EXPECT_EQ(ms->chan_sed.qlat_sed[2][1][1], 0.5);
}

}  // namespace
