// Set-up of the channel network for the time loop, over the two-trapezoid
// network (link 1: nodes 1, 2 with beds 9.5, 8.5, dx 100; link 2: nodes 1..3
// with beds 7.9, 7.65, 7.25, dx 50; node extent 5): the hot start, the
// grid-stream rows and columns, the node-spacing check, the two diagnostics
// files, the head boundary, the initial channel volume, the event reset and
// the point-source and channel steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "channel/chan_diagnostics.h"
#include "channel/chan_hotstart.h"
#include "channel/channel_setup.h"
#include "channel/channel_steps.h"
#include "channel/ex_section.h"
#include "channel/grid_stream_setup.h"
#include "run/channel_verbs.h"
#include "run/channel_view_of.h"
#include "base/error_record.h"
#include "run/exchange_steps.h"
#include "base/file_handle.h"
#include "run/model_state.h"
#include "channel_fixture.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

struct node_ref {
  int link, node;
};
// The five nodes in hot-start order.
const node_ref nodes[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}};

class ChannelSetup : public ::testing::Test {
 protected:
  std::unique_ptr<model_state> owner = init_model_state();
  model_state& ms = *owner;
  channel_network& net = ms;
  channel_state& st = ms;
  std::string console;

  void SetUp() override {
    ASSERT_TRUE(torva_test::start_with_two_trapezoids(net, st, console)) << console;
    for (array2d<double>* a : {&st.chan_depth, &st.area, &st.area_old, &st.conv, &st.qlat, &st.yp_max_flood})
      alloc_2d_double(net.node_extent, net.link_extent, *a, "test");
    ms.chan_explicit = 1;
  }
  void TearDown() override { error_record.clear(); }

  // Two stream cells: the first with two pieces, the second with one.
  grid_stream_tables& two_stream_cells() {
    grid_stream_tables& g = net.gst;
    g.num_stream_cells = 2;
    g.max_cell_nodes = 2;
    alloc_1d_int(g.gst_ncellsingrid, 2, "n");
    for (array2d<int>* a : {&g.gst_gnum, &g.gst_link, &g.gst_node}) alloc_2d_int(*a, 2, 2, "gst");
    g.gst_ncellsingrid[1] = 2, g.gst_ncellsingrid[2] = 1;
    return g;
  }

  hotstart_fill fill(const std::vector<std::string>& lines) {
    stdout_capture out;
    const hotstart_fill f = fill_chan_hotstart(lines, "warm.dht", net, st);
    console = out.finish();
    return f;
  }
};

TEST_F(ChannelSetup, HotStartFillsEveryNodeFromItsLine) {
  // Node 1,1 below its bed by an older file's rounding is dry at the bed;
  // node 2,2 takes its area (the one its section holds at the surface given).
  const hotstart_fill f = fill({"1 1 9.4999995 \n", "2 1 9.0", "1 2 8.4", "2 2 8.15 1.5", "3 2 7.75"});
  ASSERT_TRUE(f.ok) << console;
  EXPECT_EQ(f.nodes, 5);
  EXPECT_EQ(st.yp[1][1], 9.5);
  EXPECT_EQ(st.chan_depth[1][1], 0.0);
  EXPECT_DOUBLE_EQ(st.chan_depth[2][1], 0.5);
  EXPECT_DOUBLE_EQ(st.chan_depth[1][2], 0.5);
  EXPECT_DOUBLE_EQ(st.chan_depth[2][2], 0.5);
  EXPECT_EQ(st.area[2][2], 1.5);
  EXPECT_EQ(st.area[1][2], 0.0);  // no fourth number: the area waits for the sections
  EXPECT_TRUE(channel_holds_water(net, st));
}

// A file short of a node, a line for another node, a line too many, a value
// that does not read whole: each refused naming the file and the line.
TEST_F(ChannelSetup, HotStartLinesMustBeTheNetworksNodesReadWhole) {
  struct row {
    std::vector<std::string> lines;
    const char* message;
  };
  const row rows[] = {
      {{}, "Error in the channel hot-start file warm.dht: the file holds no line"},
      {{"1 1 10.0", "2 1 9.25"},
       "Error in the channel hot-start file warm.dht: the file ends after line 2 with 2 of the 5 lines the "
       "network needs (one per node of each link with a section): node 1 of link 2 has none."},
      {{"1 1 9.8", "2 1"}, "Error in the channel hot-start file warm.dht, line 2: \"2 1\": the water-surface "
                           "elevation (m) lacks a value"},
      {{"1 1 9.8", "1 2 9.0"}, "line 2: \"1 2 9.0\" names node 1 of link 2; the line of node 2 of link 1 belongs "
                               "here"},
      {{"1 1 9.8", "2 1 10,129113"}, "line 2: \"2 1 10,129113\": the water-surface elevation (m) holds "
                                     "\"10,129113\", which is not a number"},
      {{"1 1 9.8", "2 1e400 9.0"}, "line 2: \"2 1e400 9.0\": the link holds \"1e400\""},
      {{"1 1 9.8", "2 1 9.0 -1"}, "line 2: the flow area -1 of node 2 of link 1 lies below 0 m2"},
      {{"1 1 9.8", "2 1 9.0 1 2"}, "line 2: \"2 1 9.0 1 2\" holds more than its values: \"2\" follows them"},
      {{"1 1 9.5", "2 1 9.0", "1 2 8.4", "2 2 8.15", "3 2 7.75", "4 2 7.5"},
       "line 6: \"4 2 7.5\" is a line more than the 5 nodes of the network's links with a section"},
      // A surface below the bed (no node holds less than no water); a level
      // split from its decimals, whose second part is no area of its section.
      {{"1 1 9.0"}, "line 1: the water-surface elevation 9 m of node 1 of link 1 lies 0.5 m below its bed at 9.5 m"},
      {{"1 1 9.8", "2 1 9 51892"}, "line 2: the flow area 51892 m2 of node 2 of link 1 is not the"},
      // The present form: a file cut short, a line after its last, a line
      // without its area.
      {{chan_hotstart_depth_first_line, "1 1 9.8 0.1", "2 1 9.0"},
       "Error in the channel hot-start file warm.dht: the file ends after line 3 without its last line \"end of the "
       "channel hot start\": it was cut short"},
      {{chan_hotstart_depth_first_line, chan_hotstart_last_line, "1 1 9.8"},
       "line 3: \"1 1 9.8\" follows the file's last line \"end of the channel hot start\" (line 2)"},
      {{chan_hotstart_depth_first_line, "1 1 9.8", chan_hotstart_last_line},
       "line 2: \"1 1 9.8\" lacks the flow area (m2) of node 1 of link 1"},
      {{chan_hotstart_discharge_first_line, "1 1 9.8 0.1", chan_hotstart_last_line},
       "line 1: \"TORVA channel hot start: node link discharge_m3_per_s\" is not the first line of a channel "
       "hot-start file"},
  };
  for (const row& r : rows) {
    error_record.clear();
    EXPECT_FALSE(fill(r.lines).ok) << r.message;
    EXPECT_NE(console.find(r.message), std::string::npos) << console;
    EXPECT_EQ(error_record.stop, 1);
  }
}

// With channel lakes the writer leaves out a link a lake took over: the
// file may skip such a link whole (its nodes keep what set-up gave them);
// without lakes the same file is refused.
TEST_F(ChannelSetup, HotStartMaySkipALinkALakeMayHaveTakenOver) {
  const std::vector<std::string> lines = {"1 2 8.4", "2 2 8.15", "3 2 7.75"};
  EXPECT_FALSE(fill(lines).ok);
  EXPECT_NE(console.find("line 1: \"1 2 8.4\" names node 1 of link 2; the line of node 1 of link 1 belongs here"),
            std::string::npos)
      << console;
  error_record.clear();
  net.chan_lakes_on = 1;
  const hotstart_fill f = fill(lines);
  net.chan_lakes_on = 0;
  ASSERT_TRUE(f.ok) << console;
  EXPECT_EQ(f.nodes, 3);
  EXPECT_EQ(st.yp[1][2], 8.4);
  EXPECT_EQ(st.yp[3][2], 7.75);
}

// The discharge file beside the depth file: each line's discharge goes to
// its node; a line that is not three numbers, or names a node outside the
// network, is refused naming the file and the line.
TEST_F(ChannelSetup, HotStartDischargeFileFillsTheNodesItNames) {
  // One rule for the pair's names, reading and writing: a name with either
  // ending is the pair's base with it, any other name the base.
  for (const char* given : {"steady", "steady.dht", "steady.qht"}) {
    EXPECT_EQ(chan_hotstart_pair(given).depth, "steady.dht") << given;
    EXPECT_EQ(chan_hotstart_pair(given).discharge, "steady.qht") << given;
  }
  EXPECT_EQ(chan_hotstart_pair("runs/steady.dht").discharge, "runs/steady.qht");
  EXPECT_EQ(chan_hotstart_pair("steady.txt").depth, "steady.txt.dht");
  EXPECT_EQ(chan_hotstart_pair(".dht").depth, ".dht.dht");
  // Water at every node for the discharges to run in (a dry node carries none).
  for (const auto& n : nodes) st.chan_depth[n.node][n.link] = 0.5;
  const auto read = [&](const std::vector<std::string>& lines) {
    stdout_capture out;
    const bool ok = fill_chan_hotstart_discharge(lines, "warm.qht", net, st);
    console = out.finish();
    return ok;
  };
  ASSERT_TRUE(read({"1 1 0.5", "2 1 0.75", "", "1 2 1.0", "2 2 1.25", "3 2 1.5"})) << console;
  const double q[] = {0.5, 0.75, 1.0, 1.25, 1.5};
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(st.qp[nodes[k].node][nodes[k].link], q[k]) << k;
  const struct {
    std::vector<std::string> lines;
    const char* message;
  } rows[] = {
      {{"1 1 0.5", "2 1"}, "Error in the channel hot-start discharge file warm.qht, line 2: \"2 1\": the discharge "
                           "(m3/s) lacks a value; a line holds the node, the link and the discharge (m3/s)."},
      {{"4 2 0.5"}, "Error in the channel hot-start discharge file warm.qht, line 1: \"4 2 0.5\" names node 4 of "
                    "link 2; the line of node 1 of link 1 belongs here"},
      {{"1 3 0.5"}, "line 1: \"1 3 0.5\" names node 1 of link 3"},
      {{"1 1 0.5"}, "warm.qht: the file ends after line 1 with 1 of the 5 lines the network needs"},
      {{"1 1 0.5", "2 1 0.75 1.0"}, "line 2: \"2 1 0.75 1.0\" holds more than its values"},
  };
  for (const auto& r : rows) {
    error_record.clear();
    EXPECT_FALSE(read(r.lines));
    EXPECT_NE(console.find(r.message), std::string::npos) << console;
    EXPECT_EQ(error_record.stop, 1);
  }
}

TEST_F(ChannelSetup, GridStreamRowsAndColumnsFollowTheMask) {
  // A 2 x 3 grid with a hole at row 1 column 2: cells 1 2 / 3 4 5.
  array2d<int> mask;
  alloc_2d_int(mask, 3, 4, "mask");
  mask[1][1] = 1, mask[1][3] = 2, mask[2][1] = 3, mask[2][2] = 4, mask[2][3] = 5;
  grid_stream_tables& g = two_stream_cells();
  g.gst_gnum[1][1] = 2, g.gst_gnum[1][2] = 4, g.gst_gnum[2][1] = 5;
  ASSERT_TRUE(build_grid_stream_rows(net, mask, 2, 3));
  // {stream cell, piece, row, column}; piece 2 of cell 2 does not exist.
  const int expected[][4] = {{1, 1, 1, 3}, {1, 2, 2, 2}, {2, 1, 2, 3}, {2, 2, 0, 0}};
  for (const auto& e : expected) {
    EXPECT_EQ(g.gst_row[e[0]][e[1]], e[2]) << e[0] << "," << e[1];
    EXPECT_EQ(g.gst_col[e[0]][e[1]], e[3]) << e[0] << "," << e[1];
  }
}

TEST_F(ChannelSetup, NodeSpacingBelowATenthOfAMillimetreIsRefused) {
  EXPECT_TRUE(node_spacing_usable(net));
  net.chan_dx[2] = 5e-5;
  stdout_capture out;
  EXPECT_FALSE(node_spacing_usable(net));
  console = out.finish();
  EXPECT_NE(console.find("\nYour channel node spacing is 0.000050 in link 2\n"
                         "You must specify a realistic value.  Program terminated.\n"),
            std::string::npos)
      << console;
}

TEST_F(ChannelSetup, DiagnosticsFilesKeepTheirLayout) {
  EXPECT_EQ(short_links_text(net), "Links with 1 node:\n");
  net.nx[2] = 1;
  EXPECT_EQ(short_links_text(net), "Links with 1 node:\n2\n");

  // Pieces on cells 1 (ground 9.0, below link 1 node 1's bed 9.5), 2 (ground
  // 8.5, equal to node 2's bed: not listed) and 3 (ground 8.0, above).
  grid_stream_tables& g = two_stream_cells();
  g.gst_gnum[1][1] = 1, g.gst_link[1][1] = 1, g.gst_node[1][1] = 1;
  g.gst_gnum[1][2] = 2, g.gst_link[1][2] = 1, g.gst_node[1][2] = 2;
  g.gst_gnum[2][1] = 3, g.gst_link[2][1] = 2, g.gst_node[2][1] = 1;
  array1d<double> elevation;
  alloc_1d_double(elevation, 3, "elevation");
  elevation[1] = 9.0, elevation[2] = 8.5, elevation[3] = 8.0;
  EXPECT_EQ(bad_thalweg_text(net, elevation),
            "Problem    link    node    thalweg     cell    elev\n"
            "--> problem codes: 0=thalweg>cell elev, 1= difference <0.5, 2= difference<1.0, 3=difference>3.5\n"
            "0        1       1   9.500000   1   9.000000\n");
}

TEST_F(ChannelSetup, HeadBoundaryHoldsTheOutletAndCountsInTheInitialVolume) {
  ms.head_bound = 1;
  ms.bound_depth = 0.4;
  init_chan_inputs(view_of_channel(ms), ms.chan_point_input_file);
  ASSERT_EQ(error_record.stop, 0);
  EXPECT_EQ(ms.chan_has_water, 1);
  EXPECT_DOUBLE_EQ(st.yp[3][2], 7.25 + 0.4);
  EXPECT_DOUBLE_EQ(st.chan_depth[3][2], 0.4);
  // Node 3 of link 2 takes the rectangle of 3 m (side slope 0): 3 x 0.4.
  const double a = 1.2;
  EXPECT_NEAR(st.area[3][2], a, 1e-12);
  EXPECT_NEAR(ms.init_chan_volume, a * 50.0, 1e-9);
  for (const node_ref& n : nodes) {
    if (n.link != 2 || n.node != 3) {
      EXPECT_EQ(st.area[n.node][n.link], 0.0);
    }
  }

  // The event start empties the network and puts the boundary back.
  st.yp[1][1] = 10.0;
  st.qp[1][1] = 2.0;
  ASSERT_TRUE(reset_channel_flow(ms));
  EXPECT_EQ(st.yp[1][1], 9.5);
  EXPECT_EQ(st.qp[1][1], 0.0);
  EXPECT_EQ(st.area[1][1], 0.0);
  EXPECT_DOUBLE_EQ(st.yp[3][2], 7.65);
  EXPECT_NEAR(st.area[3][2], a, 1e-12);
}

TEST_F(ChannelSetup, LaterEventsKeepTheBaseflowOfTheSacramentoAccounting) {
  // From the second pass on, an event start leaves the streams' water to a
  // soil that feeds them between events; otherwise it empties them.
  ms.pass_started = 2;
  for (int sacramento : {1, 0}) {
    SCOPED_TRACE(sacramento);
    ms.sacramento = sacramento;
    st.yp[1][1] = 10.0;
    st.qp[1][1] = 2.0;
    ASSERT_TRUE(ex_section(net, st, 2, st.area));
    const double held = st.area[1][1];
    ASSERT_GT(held, 0.0);
    channel_verbs.start_event(ms);
    EXPECT_EQ(st.yp[1][1], sacramento ? 10.0 : 9.5);
    EXPECT_EQ(st.qp[1][1], sacramento ? 2.0 : 0.0);
    EXPECT_NEAR(ms.vol_init_chan, sacramento ? held * 100.0 : 0.0, 1e-9);
  }
}

TEST_F(ChannelSetup, QuietChannelStaysDryAndMissingBoundarySeriesIsCode127) {
  init_chan_inputs(view_of_channel(ms), ms.chan_point_input_file);
  EXPECT_EQ(ms.chan_has_water, 0);
  EXPECT_EQ(ms.init_chan_volume, 0.0);

  ms.head_bound = 1;
  ms.bound_ts = 1;
  ms.project.bound_ts = "no_such_series";
  init_chan_inputs(view_of_channel(ms), ms.chan_point_input_file);
  EXPECT_EQ(error_record.code, 127);
  EXPECT_EQ(error_record.text1, "no_such_series");
}

// A one-minute model step with the channel clock due now, its last run
// `steps_behind` steps ago.
void channel_clock_due(model_state& ms, double steps_behind) {
  ms.time_step = 60.0;
  ms.time_step_days = 60.0 / 86400.0;
  ms.time_tolerance = clock_tolerance_days;
  ms.current_time = 2450000.5;
  clock_set_interval(ms.channel_clock, 60.0);
  clock_set_times(ms.channel_clock, ms.current_time - steps_behind * ms.time_step_days, ms.current_time);
}

TEST_F(ChannelSetup, ChannelStepWithoutWaterLeavesTheOutletAndClearsLateralInflow) {
  channel_clock_due(ms, 1.0);
  ms.outlet_discharge = 0.25;
  st.qlat[2][1] = 1e-3;
  channel_step(ms);
  EXPECT_EQ(ms.chan_route_count, 0);
  EXPECT_EQ(ms.outlet_discharge, 0.25);
  EXPECT_EQ(st.qlat[2][1], 0.0);
  EXPECT_EQ(ms.chan_step_count, 1);
  EXPECT_DOUBLE_EQ(ms.channel_clock.next, ms.current_time + ms.time_step_days);

  // A clock left behind the main clock runs at the next pass (catch-up).
  ms.current_time += 3.0 * ms.time_step_days;
  channel_step(ms);
  EXPECT_EQ(ms.chan_step_count, 2);

  // Long-term, dry between storms, nothing at the outlet: the channel sleeps
  // at the model step.
  ms.long_term = 1;
  ms.chan_has_water = 1;
  ms.outlet_discharge = 0.0;
  ms.rain_volume = 0.0;
  clock_set_interval(ms.channel_clock, 15.0);
  ms.current_time = ms.channel_clock.next;
  ms.chan_has_water = 0;  // no routing here: the stand-ins of other steps stay out
  channel_step(ms);
  EXPECT_EQ(ms.dry_step_count, 1);
  EXPECT_EQ(ms.chan_has_water, 0);
  EXPECT_DOUBLE_EQ(ms.channel_clock.interval_days, ms.time_step_days);
}

TEST_F(ChannelSetup, ChannelStepLeavesItsSecondsToTheChannelSedimentRowOnce) {
  channel_clock_due(ms, 2.0);
  ms.chan_sediment = 1;
  channel_step(ms);
  // A clock two steps behind takes both steps' seconds (to the Julian
  // date's resolution).
  EXPECT_NEAR(ms.sediment_step_s, 120.0, 1e-4);
  channel_sediment_exchange(ms);
  EXPECT_EQ(ms.sediment_step_s, -1.0);
  // A pass whose channel clock is not due leaves nothing.
  channel_step(ms);
  EXPECT_EQ(ms.sediment_step_s, -1.0);
}

TEST_F(ChannelSetup, PointBlocksSwitchWhenTheirDatesCome) {
  temp_dir dir;
  write_file(dir / "points.src",
             "NUMPT 1\nPOINT 1 2 0.5\nNRPDS 2\nINPUT 2001 1 1 1 0\n0.75\nINPUT 2001 1 1 2 0\n1.5\n");
  ms.project.chan_point_input = (dir / "points.src").string();
  ms.time_tolerance = clock_tolerance_days;
  init_chan_inputs(view_of_channel(ms), ms.chan_point_input_file);
  ASSERT_EQ(error_record.stop, 0);
  EXPECT_EQ(ms.chan_has_water, 1);
  const std::size_t slot = 2 * 5 + 1;
  auto flow = [&] { return ms.chan_points.chan_point_flow[slot]; };
  ms.current_time = julian_date(2001, 1, 1, 0, 59, 0.0);
  chan_point_input_step(ms);
  EXPECT_EQ(flow(), 0.5);
  ms.current_time = julian_date(2001, 1, 1, 1, 0, 0.0);
  chan_point_input_step(ms);
  EXPECT_EQ(flow(), 0.75);
  // A pass that falls after both dates takes every block that has come.
  ms.current_time = julian_date(2001, 1, 1, 3, 0, 0.0);
  chan_point_input_step(ms);
  EXPECT_EQ(flow(), 1.5);
  EXPECT_EQ(ms.chan_points.next_point_time, 0.0);

  // A file that does not open leaves the channel without point sources.
  ms.project.chan_point_input = (dir / "missing.src").string();
  ms.chan_points = chan_point_sources{};
  stdout_capture out;
  init_chan_inputs(view_of_channel(ms), ms.chan_point_input_file);
  console = out.finish();
  EXPECT_EQ(error_record.stop, 0);
  EXPECT_EQ(ms.chan_points.chan_points_on, 0);
  EXPECT_NE(console.find("to read channel point source input file \nThere will be no point inputs to the channel file \n"),
            std::string::npos)
      << console;
}

}  // namespace
