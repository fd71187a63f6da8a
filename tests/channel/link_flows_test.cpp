// Link flows over small networks built in memory: Manning flow between
// nodes and links by hand, flow into a lake, structures between their
// levels and limited to the water at hand, the outlet with and without the
// head boundary, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>

#include "channel/channel_network.h"
#include "channel/link_flows.h"
#include "channel/structure_flows.h"
#include "input/time_series.h"
#include "base/alloc.h"
#include "base/error_record.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;

// A network of `links` links of at most `nodes` nodes, its water, and the
// flow and area arrays of one pass.
struct flow_net {
  // The network, its water and the arrays of one pass stay together here, so a test can change any
  // of them between two calls of run.
  channel_network net;
  channel_state st;
  array2d<double> area, flow, qlat;
  link_flow_inputs in;

  // Links, nodes and lakes count from 1, so the extents are one more than the counts and index 0
  // stays unused. With 2 links of 3 nodes, link_extent is 3, node_extent 4 and link_node_size 12.
  flow_net(int links, int nodes, int lakes = 0) {
    net.num_links = links;
    net.max_link_nodes = nodes;
    net.link_extent = links + 1;
    net.node_extent = nodes + 1;
    net.link_node_size = net.link_extent * net.node_extent;
    for (array1d<int>* a : {&net.ltype, &net.ndep, &net.dslink, &net.nx, &net.nx1, &net.lakes.lake2link})
      alloc_1d_int(*a, net.link_extent, "link array");
    alloc_1d_double(net.chan_dx, net.link_extent, "chan_dx");
    alloc_2d_int(net.uslinks, net.link_extent, 3, "uslinks");
    for (array2d<double>* a : {&net.bel, &st.yp, &st.chan_depth, &st.conv, &area, &flow, &qlat})
      alloc_2d_double(net.node_extent, net.link_extent, *a, "node array");
    net.lakes.num_lakes = lakes;
    alloc_1d_double(st.lake_elev, lakes, "lake_elev");
    net.link_structs.resize(static_cast<std::size_t>(links) + 1);
    // Element 0 is a placeholder: the first element added gets index 1, the number the error
    // messages count from.
    net.struct_elem.resize(1);
    // This points into the object itself. A copied flow_net would still read the qlat of the one
    // it was copied from, so the builders below hand networks out by unique_ptr.
    in.qlat = &qlat;
  }

  void link(int l, int type, int nx, double dx, int down, std::initializer_list<int> ups = {}) {
    net.ltype[l] = type;
    net.nx[l] = nx;
    net.nx1[l] = nx;
    net.chan_dx[l] = dx;
    net.dslink[l] = down;
    // The count is raised before it is used as the index, so upstream links fill the slots from 1
    // and ndep ends as their number. A second call for the same link would append to the list, not
    // replace it.
    for (int u : ups) net.uslinks[l][++net.ndep[l]] = u;
  }
  // Bed, depth (water surface bed + depth), conveyance and a roomy area.
  void node(int k, int l, double bed, double depth, double conv) {
    net.bel[k][l] = bed;
    st.chan_depth[k][l] = depth;
    st.yp[k][l] = bed + depth;
    st.conv[k][l] = conv;
    // Large enough that the water at hand does not limit a structure: 100 m2 over 100 m in 10 s
    // would allow 1000 m3/s. A test of that limit must lower the area after this call.
    area[k][l] = 100.0;
  }
  // The link keeps just the first and last index and a count, so the elements of one link must be
  // added in a row, with none of another link's between them.
  void add_element(int l, const struct_elem_t& e) {
    net.struct_elem.push_back(e);
    link_struct& ls = net.link_structs[static_cast<std::size_t>(l)];
    const int i = static_cast<int>(net.struct_elem.size()) - 1;
    // The index can only be lowered here, so a new link_struct has to start with a first_elem
    // above any real index for the first element to register.
    if (ls.first_elem > i) ls.first_elem = i;
    ls.last_elem = i;
    ++ls.num_structs;
    ++net.num_struct_elems;
  }
  // The flow array is not cleared first: a second run starts with the flows of the one before, and
  // entries that a refused pass did not reach keep their old values.
  bool run(double dt, std::string* console = nullptr) {
    stdout_capture out;
    const bool result = link_flows(net, st, in, area, dt, flow);
    const std::string text = out.finish();
    if (console) *console = text;
    return result;
  }
};

class LinkFlows : public ::testing::Test {
 protected:
  // The error record is shared by all tests, so a stop left by one refusal would otherwise show up
  // in the next test.
  void SetUp() override { error_record.clear(); }
  void TearDown() override { error_record.clear(); }
};

// Link 1 (2 nodes, dx 100) into link 2 (3 nodes, dx 50), the outlet.
std::unique_ptr<flow_net> two_links() {
  auto p = std::make_unique<flow_net>(2, 3);
  flow_net& f = *p;
  f.link(1, ltype_trapezoid, 2, 100.0, 2);
  f.link(2, ltype_trapezoid, 3, 50.0, 0, {1});
  f.node(1, 1, 100.0, 1.0, 11.0);  // surface 101.0
  f.node(2, 1, 99.8, 1.0, 12.0);   // surface 100.8
  f.node(1, 2, 99.65, 1.0, 21.0);  // surface 100.65
  f.node(2, 2, 99.1, 1.0, 22.0);
  f.node(3, 2, 99.0, 1.0, 23.0);
  return p;
}

TEST_F(LinkFlows, ManningBetweenNodesAndLinksBySquareRootOfSlopeTimesConveyance) {
  auto p = two_links();
  flow_net& f = *p;
  ASSERT_TRUE(f.run(10.0));
  // The falls 0.2 / 100, 0.15 / 75 and 0.1 / 50 all give this slope. The conveyances differ from
  // node to node, so each expected flow also shows which node's conveyance was taken.
  const double s = std::sqrt(0.002);
  struct row {
    const char* what;
    int k, l;
    double q;
  };
  const row rows[] = {
      {"within link 1: 0.2 m over 100 m", 1, 1, s * 11.0},
      {"link 1 into link 2: 0.15 m over (100 + 50) / 2", 2, 1, s * 12.0},
      {"within link 2: 0.55 m over 50 m", 1, 2, std::sqrt(0.55 / 50.0) * 21.0},
      {"within link 2, 0.1 m", 2, 2, std::sqrt(0.1 / 50.0) * 22.0},
      {"outlet: bed slope 0.1 m over 50 m", 3, 2, s * 23.0},
  };
  for (const row& r : rows) EXPECT_NEAR(f.flow[r.k][r.l], r.q, 1e-12) << r.what;

  // Water standing higher downstream flows back with the conveyance of the
  // node it leaves.
  f.node(1, 1, 100.0, 0.6, 11.0);  // surface 100.6 below 100.8
  f.node(1, 2, 99.65, 1.45, 21.0);  // surface 101.1 above 100.8
  ASSERT_TRUE(f.run(10.0));
  // Node 2 of link 1 stays at 100.8. It now stands 0.2 m above node 1 and 0.3 m below the first
  // node of link 2, so both flows turn negative, the first with conveyance 12 and the second with
  // 21.
  EXPECT_NEAR(f.flow[1][1], -s * 12.0, 1e-12);
  EXPECT_NEAR(f.flow[2][1], -std::sqrt(0.3 / 75.0) * 21.0, 1e-12);
}

TEST_F(LinkFlows, ChannelIntoALakeFlowsOnlyDownhill) {
  // Link 1 into lake link 2 (lake 1), which drains into link 3.
  flow_net f(3, 3, 1);
  f.link(1, ltype_trapezoid, 2, 100.0, 2);
  // No nodes are set for the lake link: its level comes from lake_elev, found through lake2link,
  // which is indexed by link and holds the lake's number.
  f.link(2, ltype_lake, 2, 0.0, 3, {1});
  f.link(3, ltype_trapezoid, 2, 50.0, 0, {2});
  f.net.lakes.lake2link[2] = 1;
  f.node(1, 1, 101.0, 1.0, 11.0);
  f.node(2, 1, 100.0, 1.0, 12.0);  // surface 101.0
  f.node(1, 3, 99.0, 0.5, 31.0);
  f.node(2, 3, 98.9, 0.5, 32.0);
  f.st.lake_elev[1] = 100.6;  // 0.4 m below the node over 2 x 100 m
  ASSERT_TRUE(f.run(10.0));
  EXPECT_NEAR(f.flow[2][1], std::sqrt(0.4 / 200.0) * 12.0, 1e-12);
  // The first run left a positive flow in this entry, so the exact zero below shows that the pass
  // writes it and does not just skip the link.
  f.st.lake_elev[1] = 101.5;  // the lake above the node: nothing flows back
  ASSERT_TRUE(f.run(10.0));
  EXPECT_EQ(f.flow[2][1], 0.0);
}

// Link 1 (2 nodes) through structure link 2 into link 3 (2 nodes), the outlet.
std::unique_ptr<flow_net> structure_between(double H1, double H2) {
  // Bed plus depth puts the last node of link 1 at H1 and the first node of link 3 at H2, the two
  // levels the structure sees. The last bed lies 0.1 m lower than the one above it, which keeps
  // the outlet slope positive.
  auto p = std::make_unique<flow_net>(3, 2);
  flow_net& f = *p;
  f.link(1, ltype_trapezoid, 2, 100.0, 2);
  f.link(2, ltype_structure, 2, 0.0, 3, {1});
  f.link(3, ltype_trapezoid, 2, 50.0, 0, {2});
  f.node(1, 1, H1 - 0.5, 1.0, 10.0);
  f.node(2, 1, H1 - 1.0, 1.0, 10.0);
  f.node(1, 3, H2 - 1.0, 1.0, 10.0);
  f.node(2, 3, H2 - 1.1, 1.0, 10.0);
  return p;
}

struct_elem_t crest(double z) {
  struct_elem_t e;
  e.type = struct_weir;
  e.invert_up = z;
  e.length = 2.0;
  e.coef_forward = 0.6;
  e.coef_reverse = 0.5;
  return e;
}

TEST_F(LinkFlows, StructureFlowsBetweenItsLevelsAndFeedsTheLinkAbove) {
  auto p = structure_between(100.5, 100.1);
  flow_net& f = *p;
  f.add_element(2, crest(100.0));
  // The level below, 100.1, stands 0.1 m over the first crest but 0.1 m under this one, so the two
  // elements work under different conditions.
  f.add_element(2, crest(100.2));  // a second, higher crest adds its own flow
  ASSERT_TRUE(f.run(10.0));
  const double q = weir_flow(crest(100.0), 100.5, 100.1) + weir_flow(crest(100.2), 100.5, 100.1);
  // If the second crest passed nothing, the sum would hold even with that element ignored.
  EXPECT_GT(weir_flow(crest(100.2), 100.5, 100.1), 0.0);
  EXPECT_DOUBLE_EQ(f.flow[1][2], q);
  EXPECT_DOUBLE_EQ(f.flow[2][2], q);
  EXPECT_DOUBLE_EQ(f.flow[2][1], q);  // the link above hands its last node's water to the structure
}

TEST_F(LinkFlows, StructurePassesNoMoreThanTheNodeItDrawsFromHolds) {
  struct row {
    const char* what;
    double H1, H2, up_area, down_area, q;
  };
  // dt 10 s: 0.01 m2 over 100 m is 0.1 m3/s; 0.02 m2 over 50 m too.
  const row rows[] = {
      {"downstream, little water above", 100.5, 100.1, 0.01, 100.0, 0.1},
      {"upstream, little water below", 100.1, 100.5, 100.0, 0.02, -0.1},
      {"downstream, dry node above", 100.5, 100.1, 0.0, 100.0, 0.0},
  };
  for (const row& r : rows) {
    auto p = structure_between(r.H1, r.H2);
    flow_net& f = *p;
    f.add_element(2, crest(100.0));
    // The limit is area x dx / dt of the node the water leaves: the last node of link 1 for
    // forward flow, the first node of link 3 for reverse flow. The other side keeps 100 m2, so
    // using the wrong node would leave the flow unlimited.
    f.area[2][1] = r.up_area;
    f.area[1][3] = r.down_area;
    ASSERT_TRUE(f.run(10.0)) << r.what;
    EXPECT_DOUBLE_EQ(f.flow[1][2], r.q) << r.what;
  }
}

TEST_F(LinkFlows, CurvesAndReleasesFollowTheUpstreamLevelOrTheClock) {
  // The rating curve is interpolated: 100.3 lies 0.1 m into the 0.8 m between 100.2 and 101.0, so
  // q = 1 + 4 x 0.1 / 0.8 = 1.5. The downstream level 100.8 would give 4.0 instead.
  elev_series curve;
  curve.x = {100.0, 100.2, 101.0};
  curve.y = {0.0, 1.0, 5.0};
  time_series release;
  // The clock is set half a day into this one-day span, so the release is halfway between 1.0 and
  // 3.0.
  release.times = {2450000.0, 2450001.0};
  release.values = {1.0, 3.0};
  struct row {
    const char* what;
    int type;
    double q;
  };
  // Upstream at 100.3, downstream higher at 100.8.
  const row rows[] = {
      {"rating curve at the upstream level", struct_rating_curve, 1.5},
      {"rule curve: the lower point's value", struct_rule_curve, 1.0},
      {"scheduled release at the current time", struct_scheduled_release, 2.0},
  };
  for (const row& r : rows) {
    // The level below is the higher one, yet the expected flows are positive: these element types
    // do not turn with the head difference.
    auto p = structure_between(100.3, 100.8);
    flow_net& f = *p;
    f.in.now = 2450000.5;
    struct_elem_t e;
    e.type = r.type;
    // Both series are attached whatever the type, so the type alone decides which is read. The
    // elements hold pointers, so the series must outlive the networks built in this loop.
    e.rating_series = &curve;
    e.release_series = &release;
    f.add_element(2, e);
    ASSERT_TRUE(f.run(10.0)) << r.what;
    EXPECT_NEAR(f.flow[1][2], r.q, 1e-12) << r.what;
  }
}

TEST_F(LinkFlows, StructureBelowALakeTakesTheLakeLevel) {
  flow_net f(3, 2, 1);
  f.link(1, ltype_lake, 2, 0.0, 2);
  f.link(2, ltype_structure, 2, 0.0, 3, {1});
  f.link(3, ltype_trapezoid, 2, 50.0, 0, {2});
  f.net.lakes.lake2link[1] = 1;
  // The lake gives the upper level directly. No node of link 1 is filled in, so neither a surface
  // nor an area is there to be used by mistake.
  f.st.lake_elev[1] = 100.5;
  f.node(1, 3, 99.1, 1.0, 10.0);
  f.node(2, 3, 99.0, 1.0, 10.0);
  f.add_element(2, crest(100.0));
  ASSERT_TRUE(f.run(10.0));
  // No node area limits a lake's outflow.
  EXPECT_DOUBLE_EQ(f.flow[1][2], weir_flow(crest(100.0), 100.5, 100.1));
}

TEST_F(LinkFlows, HeadBoundaryOutletPassesWhatReachesIt) {
  auto p = two_links();
  flow_net& f = *p;
  array2d<double> qriv;
  alloc_2d_double(f.net.node_extent, f.net.link_extent, qriv, "qriv");
  array1d<double> point;
  alloc_1d_double(point, f.net.link_node_size + 1, "point");
  f.qlat[3][2] = 0.004;
  qriv[3][2] = -0.001;
  // Point flows lie in one flat array at node + link x node_extent: node 3 of link 2 is entry 3 +
  // 2 x 4 = 11.
  point[3 + 2 * f.net.node_extent] = 0.25;
  // With the head boundary the outlet no longer follows its bed slope; it passes the flow from the
  // node above plus its own gains, here 50 x 0.004 = 0.2 m3/s.
  f.in.head_bound = true;
  ASSERT_TRUE(f.run(10.0));
  EXPECT_NEAR(f.flow[3][2], f.flow[2][2] + 50.0 * 0.004, 1e-12);
  // River exchange and point flow count only once they are attached. The gain then becomes 50 x
  // 0.003 + 0.25 = 0.4 m3/s.
  f.in.qriv = &qriv;
  f.in.point_flow = &point;
  ASSERT_TRUE(f.run(10.0));
  EXPECT_NEAR(f.flow[3][2], f.flow[2][2] + 50.0 * (0.004 - 0.001) + 0.25, 1e-12);
}

TEST_F(LinkFlows, NegativeOutletSlopeStopsThePass) {
  auto p = two_links();
  flow_net& f = *p;
  // Only the bed changes; the water surface still falls toward the outlet. The refusal therefore
  // rests on the beds, 99.1 followed by 99.2.
  f.net.bel[3][2] = 99.2;  // above the node upstream of it
  std::string console;
  EXPECT_FALSE(f.run(10.0, &console));
  EXPECT_NE(console.find("The outlet slope is negative.  Make sure that the bed\n"
                         "elevation of the most downstream node is lower than\n"
                         "the bed elevation of the node just upstream from it.\n"
                         "Program stopped.\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_EQ(error_record.failed, 1);
}

TEST_F(LinkFlows, CulvertFailureStopsAtOnceAndNoFailureValueEntersAFlow) {
  auto p = structure_between(100.5, 100.1);
  flow_net& f = *p;
  struct_elem_t e;
  e.type = struct_round_culvert;
  e.invert_up = 99.0;
  e.size_a = 1.0;
  e.coef_forward = e.coef_reverse = 0.8;
  // The sound weir comes first, so a flow has already been found when the culvert fails; the
  // structure must not store that partial sum either.
  f.add_element(2, crest(100.0));
  f.add_element(2, e);  // element 2: no barrel length
  // The 5.0 marks entries the pass has not written, which the last two checks rely on.
  for (int k = 1; k <= 2; ++k)
    for (int l = 1; l <= 3; ++l) f.flow[k][l] = 5.0;
  std::string console;
  EXPECT_FALSE(f.run(10.0, &console));
  EXPECT_NE(console.find("Problem in culv_flow (ex_flow_route).  The culvert barrel length\n"
                         "in culvert number 2 is 0.0.  This is not possible. Program terminated.\n"
                         "Error in link number: 2 "),
            std::string::npos)
      << console;
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_EQ(error_record.failed, 1);
  for (int k = 1; k <= 2; ++k)
    for (int l = 1; l <= 3; ++l) EXPECT_NE(f.flow[k][l], -9999.99) << k << " " << l;
  EXPECT_EQ(f.flow[1][2], 5.0);  // the structure stores nothing
  EXPECT_EQ(f.flow[2][1], 5.0);  // the links above it are not reached
}

TEST_F(LinkFlows, NetworksTheFlowsCannotWalkAreRefused) {
  struct row {
    const char* what;
    void (*edit)(flow_net&);
    const char* message;
  };
  // A dslink of 0 is valid only on the last link, and the last link needs two nodes because its
  // slope is taken from the node above the outlet.
  const row rows[] = {
      {"last link of one node", [](flow_net& f) { f.net.nx[2] = 1; },
       "Error in link number 2: the last link must be a channel link with at least two computational nodes; it has 1."},
      {"a link other than the last without a downstream link", [](flow_net& f) { f.net.dslink[1] = 0; },
       "Error in link number 1: the link has no downstream link"},
  };
  for (const row& r : rows) {
    auto p = two_links();
  flow_net& f = *p;
    r.edit(f);
    std::string console;
    EXPECT_FALSE(f.run(10.0, &console)) << r.what;
    EXPECT_NE(console.find(r.message), std::string::npos) << r.what << "\n" << console;
    // Each row must start from a clean record, or the stop of one refusal would carry over into
    // the next row.
    error_record.clear();
  }
  // A structure below a lake link that names no lake.
  {
    auto p = structure_between(100.5, 100.1);
    // Only the type changes: lake2link is still unset for link 1, so the structure has no lake
    // level to draw from.
    p->net.ltype[1] = ltype_lake;
    std::string console;
    EXPECT_FALSE(p->run(10.0, &console));
    EXPECT_NE(console.find("Error in link number 1: the link stands in a channel lake, but names no lake"),
              std::string::npos)
        << console;
    error_record.clear();
  }
  // A sag weir whose crest does not open upward.
  auto p = structure_between(100.5, 100.1);
  flow_net& f = *p;
  struct_elem_t sag;
  sag.type = struct_sag_weir;
  sag.length = 10.0;
  // As the message shows, size_a is the steep slope and size_b the shallow one. The shallow value
  // must be the larger, and 0.1 against 0.5 breaks that rule.
  sag.size_a = 0.5;
  sag.size_b = 0.1;
  f.add_element(2, sag);
  std::string console;
  EXPECT_FALSE(f.run(10.0, &console));
  EXPECT_NE(console.find("Error in link number 2: structure element 1: the sag weir's SHALLOW_SLOPE 0.1 does not "
                         "exceed its STEEP_SLOPE 0.5"),
            std::string::npos)
      << console;
}

}  // namespace
