// The channel and lake rows of the constituents: a node of water takes the
// initial concentration with its mass, a dry node and a structure keep 0, a
// lake of 100 m3 at 2 g/m3 holds 200 g, and every initial mass enters the
// channel, lake and global totals once.
#include <gtest/gtest.h>

#include "chan_sediment_network.h"
#include "run/constituents_view_of.h"
#include "run/model_state.h"
#include "transport/chan_contam_steps.h"

namespace {

using torva_test::link_spec;
using torva_test::sediment_network;

std::unique_ptr<model_state> contam_network(const std::vector<link_spec>& links, int lakes, double lake_volume) {
  auto ms = sediment_network(links, 10.0, 1.5, lakes, lake_volume, 50.0);
  ms->chan_explicit = 1;
  ms->chan_con_trans = 1;
  ms->init_chan_conc = 2.0;
  ms->chan_decay_coef = 8.64;  // per day
  ms->chan_disp_coef = 0.3;
  ms->num_constituents = 2;
  grow_fill_safe_array(ms->constituent_type, 2, 1);
  grow_safe_array(ms->GLOBAL_MASS_INIT, 2);
  return ms;
}

TEST(InitChannelConstituents, NodesLakesAndStructuresStartAsSet) {
  // Link 1 (3 nodes, node 2 dry) -> structure 2 -> lake link 3 (lake 1 of
  // 100 m3) -> link 4 (2 nodes).
  auto ms = contam_network({{ltype_trapezoid, 3, 2, {}},
                            {ltype_structure, 1, 3, {1}},
                            {ltype_lake, 1, 4, {2}, 1},
                            {ltype_trapezoid, 2, 0, {3}}},
                           1, 100.0);
  ms->area[2][1] = 0.0;
  init_channel_constituents(view_of_constituents(*ms));
  ASSERT_EQ(ms->chan_contam_ready, 1);
  auto e = [&](int link, int node) { return static_cast<int>(link * ms->node_extent + node); };
  for (int c = 1; c <= 2; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(ms->chan_conc.at(c, e(1, 1)), 2.0);
    EXPECT_EQ(ms->chan_node_mass.at(c, e(1, 1)), 2.0 * 1.5 * 10.0);
    EXPECT_EQ(ms->chan_conc.at(c, e(1, 2)), 0.0);  // no water
    EXPECT_EQ(ms->chan_node_mass.at(c, e(1, 2)), 0.0);
    EXPECT_EQ(ms->chan_node_disp.at(c, e(1, 2)), 0.3);
    EXPECT_NEAR(ms->node_decay_coef[c][e(1, 2)], 1e-4, 1e-18);
    // The structure holds nothing.
    EXPECT_EQ(ms->chan_conc.at(c, e(2, 1)), 0.0);
    EXPECT_EQ(ms->chan_node_disp.at(c, e(2, 1)), 0.0);
    EXPECT_EQ(ms->node_decay_coef[c][e(2, 1)], 0.0);
    EXPECT_EQ(ms->lake_mass[c][1], 200.0);
    EXPECT_NEAR(ms->lake_decay_coef[c][1], 1e-4, 1e-18);
    // Four wet nodes of 15 m3 and the lake: 0.12 + 0.2 kg.
    EXPECT_NEAR(ms->chan_totals[c][ct_init], 4 * 0.03, 1e-12);
    EXPECT_NEAR(ms->chan_totals[c][lt_init], 0.2, 1e-12);
    EXPECT_NEAR(ms->GLOBAL_MASS_INIT[c], 0.32, 1e-12);
    EXPECT_NEAR(channel_dissolved_mass(*ms, *ms, c) + lakes_dissolved_mass(*ms, c), 320.0, 1e-9);
  }
  // Without the card nothing is made.
  auto off = contam_network({{ltype_trapezoid, 2, 0, {}}}, 0, 0.0);
  off->chan_con_trans = 0;
  init_channel_constituents(view_of_constituents(*off));
  EXPECT_EQ(off->chan_contam_ready, 0);
  EXPECT_EQ(off->chan_conc.rows, 0);
}

}  // namespace
