// Channel lakes over the stream nodes: a lake takes the nodes whose cells it
// floods, from the lake upward, overtakes a link that loses them all, takes
// the inflow of the links above it, and gives the nodes back from node 1
// when their cells dry, each filled to the lake level.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "channel/chan_input.h"
#include "channel/ex_flow_route.h"
#include "channel/ex_section.h"
#include "channel/lake_capture.h"
#include "channel/link_flows.h"
#include "base/error_record.h"
#include "run/channel_view_of.h"
#include "run/model_state.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;

const std::string route_dir = std::string(TORVA_TEST_DATA) + "/channel/route/";

// Every routed node passes 0.5 m3/s.
bool half_cubic_metre(channel_network& net, const channel_state&, const link_flow_inputs&, const array2d<double>&, double,
                      array2d<double>& flow) {
  for (int link = 1; link <= net.num_links; ++link)
    for (int j = 1; j <= net.nx[link]; ++j) flow[j][link] = 0.5;
  return true;
}

// route/lake.chan on a 3 x 4 grid of 10 m cells: link 1 (beds 103.5,
// 102.5) flows into link 2 (beds 101.5, 100.5), which ends in lake 1 (link
// 3, level 101), drained by link 4. route/lake.gst puts node 1 of link 2 in
// cell 1, its node 2 in cell 2, both nodes of link 1 in cell 5 and both
// nodes of link 4 in cell 11. Every
// channel node starts 0.5 m deep; no cell is flooded.
class LakeCapture : public ::testing::Test {
 protected:
  std::unique_ptr<model_state> ms = init_model_state();
  array2d<int> mask = new_2d_int(4, 5);
  array1d<double> elevation;
  std::string console;

  void SetUp() override {
    error_record.clear();
    summary_log = nullptr;
    alloc_1d_double(elevation, 12, "elevation");
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 4; ++c) mask[r][c] = (r - 1) * 4 + c;
    for (int cell = 1; cell <= 12; ++cell) elevation[cell] = 100.0 + (cell - 1) * 0.5;
    chan_input_options options;
    options.notices = false;
    options.grid_stream_file = route_dir + "lake.gst";
    const chan_grid_view grid{3, 4, &mask, &elevation, 10.0, 12, nullptr};
    stdout_capture out;
    const bool ok = read_chan_input(route_dir + "lake.chan", options, grid, *ms, *ms) &&
                    read_grid_stream(options.grid_stream_file, grid, *ms, false);
    console = out.finish();
    ASSERT_TRUE(ok) << console;
    for (array2d<double>* a : {&ms->chan_depth, &ms->area, &ms->area_old, &ms->conv, &ms->qlat})
      alloc_2d_double(ms->node_extent, ms->link_extent, *a, "test");
    ms->project.max_courant_number = 0.2;
    for (int link : {1, 2, 4})
      for (int j = 1; j <= ms->nx[link]; ++j) ms->yp[j][link] = ms->bel[j][link] + 0.5;
    ASSERT_TRUE(ex_section(*ms, *ms, section_from_surface, ms->area));
  }
  void TearDown() override { error_record.clear(); }

  void flood(int cell, int lake) { ms->lake_mask[cell] = lake; }
  route_result route(double dt) {
    route_links links;
    links.flows = half_cubic_metre;
    stdout_capture out;
    const route_result r = ex_flow_route(view_of_channel(*ms), dt, links);
    console = out.finish();
    return r;
  }
};

TEST_F(LakeCapture, ANodeAboveAFreeNodeStays) {
  flood(1, 1);  // node 1 of link 2 only: node 2 below it is free
  ASSERT_EQ(route(0.0).qriv_state, 0) << console;
  EXPECT_EQ(ms->nx[2], 2);
  EXPECT_EQ(ms->status_node[1][2], 0);
  EXPECT_DOUBLE_EQ(ms->pct_flooded[1][2], 1.0);
  EXPECT_EQ(console, "");
}

TEST_F(LakeCapture, ALakeOvertakesALinkTakesItsInflowAndGivesItBack) {
  const double node_area = 2.0 * 0.5 + 0.5 * 0.5;  // b h + z h^2
  ASSERT_DOUBLE_EQ(ms->area[1][2], node_area);
  const double lake0 = ms->lake_volume[1];

  // Both cells of link 2 flood: node 2 goes first, then node 1 above it.
  flood(1, 1);
  flood(2, 1);
  ASSERT_EQ(route(0.0).qriv_state, 0) << console;
  EXPECT_EQ(console,
            "node taken: [2][2] lake_elev:  101.00, dslink:3 nx: 1\n"
            "node taken: [1][2] lake_elev:  101.00, dslink:3 nx: 0\n"
            "***TORVA  has overtaken link: 2***\n");
  EXPECT_EQ(ms->nx[2], 0);
  EXPECT_NE(ms->ltype[2] & ltype_overtaken, 0);
  EXPECT_FALSE(is_routed_link(ms->ltype[2]));
  EXPECT_EQ(ms->lakes.lake2link[2], 1);
  EXPECT_NEAR(ms->lake_volume[1] - lake0, 2.0 * 100.0 * node_area, 1e-9);
  EXPECT_NEAR(ms->lake_in_dv[1], 2.0 * 100.0 * node_area, 1e-9);
  for (int j = 1; j <= 2; ++j) {
    EXPECT_EQ(ms->status_node[j][2], 1);
    EXPECT_EQ(ms->area[j][2], 0.0);
    EXPECT_EQ(ms->yp[j][2], 0.0);
  }
  EXPECT_EQ(ms->nx[1], 2);  // link 1's cell is dry: it keeps its nodes

  // 20 s of 0.5 m3/s: link 1 now pours into the lake, which gives the same
  // to link 4.
  const double in0 = ms->lake_in_dv[1], out0 = ms->lake_out_dv[1], volume0 = ms->lake_volume[1];
  ASSERT_EQ(route(20.0).qriv_state, 0) << console;
  EXPECT_NEAR(ms->lake_in_dv[1] - in0, 10.0, 1e-9);
  EXPECT_NEAR(ms->lake_out_dv[1] - out0, 10.0, 1e-9);
  EXPECT_NEAR(ms->lake_volume[1], volume0, 1e-9);

  // The cells dry: node 1 (bed above the lake) comes back 0.01 m deep, then
  // node 2 at the lake level, 0.5 m deep.
  flood(1, 0);
  flood(2, 0);
  const double before = ms->lake_volume[1], out1 = ms->lake_out_dv[1];
  ASSERT_EQ(route(0.0).qriv_state, 0) << console;
  EXPECT_EQ(console,
            "node released:[1][2], elev:101.5, depth:0.010, lakeelev:101.0, dslink:3,nx: 1, nx1_og: 2\n"
            "node released:[2][2], elev:100.5, depth:0.500, lakeelev:101.0, dslink:3,nx: 2, nx1_og: 2\n");
  EXPECT_EQ(ms->nx[2], 2);
  EXPECT_EQ(ms->ltype[2] & ltype_overtaken, 0);
  EXPECT_EQ(ms->lakes.lake2link[2], 0);
  const double given = 100.0 * ((2.0 * 0.01 + 0.01 * 0.01) + node_area);
  EXPECT_NEAR(ms->area[1][2] + ms->area[2][2], given / 100.0, 1e-12);
  EXPECT_NEAR(before - ms->lake_volume[1], given, 1e-9);
  EXPECT_NEAR(ms->lake_out_dv[1] - out1, given, 1e-9);
  EXPECT_NEAR(ms->yp[2][2], 101.0, 1e-12);
}

TEST_F(LakeCapture, TheLastLinkIsNeverTaken) {
  // A lake over every cell, link 4's too: the outlet link stays whole.
  for (int cell = 1; cell <= 12; ++cell) flood(cell, 1);
  ASSERT_EQ(route(0.0).qriv_state, 0) << console;
  EXPECT_EQ(ms->nx[4], 2);
  EXPECT_EQ(ms->nx[2], 0);
  EXPECT_EQ(ms->nx[1], 0);  // link 1 follows once link 2 is overtaken
  EXPECT_EQ(ms->lakes.lake2link[1], 1);
}

TEST_F(LakeCapture, SeepageIsBookedPerCellAndPerLake) {
  // Stream losses of 1e-4 m2/s at every node and piece; lake 1 floods its
  // two cells (9 and 10), which exchange +1e-3 and -5e-4 m2/s with the
  // aquifer. Node 2 of link 2 is taken by the lake first.
  ms->stream_loss = 1;
  ms->lake_loss_on = 1;
  ms->lakes.calc_loss[1] = 1;
  ms->lake_cells[1] = 2;
  ms->gridsize = 10.0;
  ms->mask = new_2d_int(4, 5);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c) ms->mask[r][c] = mask[r][c];
  alloc_2d_double(ms->node_extent, ms->link_extent, ms->qriv, "test");
  for (int link = 1; link <= 4; ++link)
    for (int j = 1; j <= 2; ++j) ms->qriv[j][link] = -1e-4;
  array2d<double> piece_rate = new_2d_double(4, 2), piece_vol = new_2d_double(4, 2);
  for (int i = 1; i <= 4; ++i)
    for (int k = 1; k <= 2; ++k) piece_rate[i][k] = -1e-4;
  array1d<double> lake_seep, lake_source;
  alloc_1d_double(lake_seep, 12, "test");
  alloc_1d_double(lake_source, 12, "test");
  alloc_1d_double(ms->gw_river_vol, 12, "test");
  lake_seep[9] = 1e-3;
  lake_seep[10] = -5e-4;
  flood(2, 1);

  route_links links;
  links.flows = half_cubic_metre;
  links.gst_qriv = &piece_rate;
  links.gst_qriv_vol = &piece_vol;
  links.gw_lake_seep = &lake_seep;
  links.lake_source = &lake_source;
  const double volume0 = ms->lake_volume[1], in0 = ms->lake_in_dv[1], out0 = ms->lake_out_dv[1];
  stdout_capture out;
  const route_result r = ex_flow_route(view_of_channel(*ms), 20.0, links);
  console = out.finish();
  ASSERT_EQ(r.qriv_state, 0) << console;
  ASSERT_EQ(ms->nx[2], 1);
  // Each piece loses 100 m x 1e-4 m2/s x 20 s; the taken node's piece none.
  EXPECT_NEAR(ms->gw_river_vol[1], -0.2, 1e-12);
  EXPECT_EQ(ms->gw_river_vol[2], 0.0);
  EXPECT_EQ(piece_rate[2][1], 0.0);
  EXPECT_NEAR(ms->gw_river_vol[5], -0.4, 1e-12);
  EXPECT_NEAR(ms->gw_river_vol[11], -0.4, 1e-12);
  EXPECT_EQ(piece_vol[1][1], 0.0);  // only with channel constituents
  // The lake: the taken node's 125 m3, 20 s x 10 m x (1e-3 in, 5e-4 out),
  // the inflow of link 2 and the outflow into link 4 (10 m3 each).
  EXPECT_NEAR(lake_source[9], 0.2, 1e-12);
  EXPECT_NEAR(lake_source[10], -0.1, 1e-12);
  EXPECT_NEAR(ms->lake_in_dv[1] - in0, 125.0 + 0.2 + 10.0, 1e-9);
  EXPECT_NEAR(ms->lake_out_dv[1] - out0, 0.1 + 10.0, 1e-9);
  EXPECT_NEAR(ms->lake_volume[1] - volume0, 125.0 + 0.1, 1e-9);
}

}  // namespace
