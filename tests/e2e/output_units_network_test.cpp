// The outputs of the networks and couplings through the real binary, each
// number checked against the volumes the run itself prints: the channel
// lakes, the stream-aquifer exchange, the storm sewer's pipes, junctions and
// nodes, the Q5 files and the snow maps. The storm sewer's heads are checked
// against closed forms beside its other outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

double summary_value(const std::string& summary, const std::string& label) {
  return summary_number(summary, "", label);
}

// The values of one superlink of every block of a link/node file.
std::vector<std::vector<double>> superlink_rows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  for (const auto& block : linknode_blocks(text).blocks) rows.push_back(block.at(0));
  return rows;
}

// LAKE_OUTPUT: the level (m) and volume (m3) of the channel lake draining
// through its rating curve; the volumes at the first and last hydrograph
// times are the summary's initial and final perennial-lake volumes.
TEST(OutputUnitsNetworkE2E, LakeFileHoldsTheLakeVolumes) {
  temp_dir dir;
  const e2e_result r = run_fixture_project(dir.path(), "channel_runs", "lake.prj", {{"", "LAKE_OUTPUT lake.out\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const std::vector<std::vector<double>> rows = number_rows(read_file(dir / "lake.out"));
  ASSERT_EQ(rows.size(), 13u);
  ASSERT_EQ(rows.back().size(), 3u);
  EXPECT_NEAR(rows.front()[2], summary_value(s, "Initial volume in perennial lakes"), 0.01);
  EXPECT_NEAR(rows.back()[2], summary_value(s, "Final volume in perennial lakes"), 0.01);
  EXPECT_GT(rows.front()[1], rows.back()[1]);  // the level falls as the lake drains
  // Level and volume of one moment: both listed cells (ground 98 m, 1 ha
  // each) stay flooded, so every line's level is 98 m plus its volume over
  // their 2 ha (to the printed millimetre), not the level of the step before.
  for (const std::vector<double>& row : rows) {
    ASSERT_EQ(row.size(), 3u);
    EXPECT_NEAR(row[1], 98.0 + row[2] / 20000.0, 6e-4) << "at " << row[0] << " min";
  }
}

// A lake's cells listed out of flooding order (a cell of ground 104 m
// before the two of 98 m) are refused at set-up, naming the file, the
// line, both cells and the rule, before any time step.
TEST(OutputUnitsNetworkE2E, LakeCellsOutOfFloodingOrderAreRefused) {
  temp_dir dir;
  const std::string lakes = read_file(std::filesystem::path(TORVA_TEST_DATA) / "channel_runs" / "lake.chan");
  const std::string unordered = edited_text(lakes, {{"NUMPTS 2\n1 1 1 2", "NUMPTS 3\n1 3 1 1 1 2"}});
  const e2e_result r = run_fixture_project(dir.path(), "channel_runs", "lake.prj", {}, {{"lake.chan", unordered}});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("Error in the channel input file lake.chan, line 17: lake 1 lists cell 2 (row 1, column 1, "
                       "ground 98.000 m) after cell 1 (row 1, column 3, ground 104.000 m). A lake's cells are listed "
                       "in flooding order, each at or above the ground of the cell before it"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Running...."), std::string::npos) << r.out;
}

// OUT_GWFLUX_LOCATION at every node of a losing stream (m3/s, positive into
// the stream), every 30 s pass: over the nodes and the run it is the
// summary's flux from river to groundwater.
TEST(OutputUnitsNetworkE2E, StreamAquiferExchangeHoldsTheSeepageVolume) {
  temp_dir dir;
  const e2e_result r = run_fixture_project(
      dir.path(), "channel_runs", "trap.prj",
      {{"HYD_FREQ            30", "HYD_FREQ            0.5"},
       {"", "STREAM_LOSS\nK_RIVER 0.36\nM_RIVER 1.0\nIN_GWFLUX_LOCATION nodes.txt\nOUT_GWFLUX_LOCATION gw.out\n"}},
      {{"nodes.txt", "5\n1 1\n1 2\n2 1\n2 2\n2 3\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  const double lost = summary_value(read_file(dir / "summary.txt"), "Total flux from river to gw=");
  ASSERT_GT(lost, 1000.0);
  const std::vector<std::vector<double>> rows = number_rows(read_file(dir / "gw.out"));
  ASSERT_EQ(rows.size(), 721u);
  double exchanged = 0.0;
  for (std::size_t k = 1; k < rows.size(); ++k) {
    ASSERT_EQ(rows[k].size(), 6u);
    for (std::size_t n = 1; n <= 5; ++n) exchanged += rows[k][n] * 30.0;
  }
  EXPECT_NEAR(-exchanged, lost, 0.002 * lost);
}

// Leaky pipes below a water table, blocks every minute (the headers state
// it, the blocks and the run's start): PIPE_TILE (m3/s per
// pipe) over the pipes and the run is the summary's groundwater to tile
// drains; PIPE_FLOW of the last pipe over the run is what the drains gave
// back to the overland, within what the storage of the outfall node and the
// one-minute sampling of the rise leave.
TEST(OutputUnitsNetworkE2E, PipeFilesHoldTheDrainVolumes) {
  temp_dir dir;
  const e2e_result r = run_fixture_project(dir.path(), "sewer", "tile.prj",
                                           {{"HYD_FREQ            10", "HYD_FREQ            1"},
                                            {"", "PIPE_FLOW pipe.flow\nPIPE_TILE pipe.tile\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const double tiles = summary_value(s, "Volume of groundwater to tile drains");
  const double returned = summary_value(s, "Volume of subsurface drains to overland");
  ASSERT_GT(tiles, 10.0);
  const std::string tile_text = read_file(dir / "pipe.tile"), flow_text = read_file(dir / "pipe.flow");
  expect_linknode_header(linknode_blocks(tile_text), "SUPERLINK_TILE_FLOW", 1, 1, 181, "START_TIME     1  1 2020  0  0  0");
  expect_linknode_header(linknode_blocks(flow_text), "SUPERLINK_FLOW", 1, 1, 181, "START_TIME     1  1 2020  0  0  0");
  const std::vector<std::vector<double>> tile = superlink_rows(tile_text), flow = superlink_rows(flow_text);
  ASSERT_EQ(tile.size(), 181u);
  ASSERT_EQ(flow.size(), tile.size());
  double by_tile = 0.0, by_flow = 0.0;
  for (std::size_t k = 1; k < tile.size(); ++k) {
    ASSERT_EQ(tile[k].size(), 3u);  // two pipes and the missing field
    by_tile += (tile[k][0] + tile[k][1]) * 60.0;
    by_flow += flow[k][1] * 60.0;
  }
  EXPECT_NEAR(by_tile, tiles, 0.002 * tiles);
  EXPECT_NEAR(by_flow, returned, 0.01 * returned);
}

// The inlet of three grates above two pipes to an outfall on the outlet
// cell, 72 mm/h for three hours, every minute: SUPERLINK_JUNC_FLOW (m3/s,
// positive into the network) at the inlet over the run is what the overland
// gave the drains, at the outfall (negative) what the drains gave back;
// SUPERLINK_NODE_FLOW at the second node is the second pipe of PIPE_FLOW.
TEST(OutputUnitsNetworkE2E, JunctionAndNodeSeriesHoldTheDrainVolumes) {
  temp_dir dir;
  const e2e_result r = run_fixture_project(
      dir.path(), "sewer", "steady.prj",
      {{"HYD_FREQ            10", "HYD_FREQ            1"},
       {"", "PIPE_FLOW pipe.flow\nSUPERLINK_JUNC_LOCATION junc.loc\nSUPERLINK_JUNC_FLOW junc.out\n"
            "SUPERLINK_NODE_LOCATION node.loc\nSUPERLINK_NODE_FLOW node.out\n"}},
      {{"junc.loc", "2\n1\n2\n"}, {"node.loc", "1\n1 2\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const double taken = summary_value(s, "Volume of overland to subsurface drains");
  const double returned = summary_value(s, "Volume of subsurface drains to overland");
  ASSERT_GT(taken, 500.0);
  const std::vector<std::vector<double>> junc = number_rows(read_file(dir / "junc.out"));
  const std::vector<std::vector<double>> node = number_rows(read_file(dir / "node.out"));
  const std::vector<std::vector<double>> flow = superlink_rows(read_file(dir / "pipe.flow"));
  ASSERT_EQ(junc.size(), 181u);
  ASSERT_EQ(node.size(), junc.size());
  ASSERT_EQ(flow.size(), junc.size());
  double inlet = 0.0, outfall = 0.0;
  for (std::size_t k = 1; k < junc.size(); ++k) {
    inlet += junc[k][1] * 60.0;
    outfall += junc[k][2] * 60.0;
    EXPECT_NEAR(node[k][1], flow[k][1], 1e-5) << k;
  }
  EXPECT_NEAR(inlet, taken, 0.005 * taken);
  EXPECT_NEAR(-outfall, returned, 0.005 * returned);
}

// Q5 files of a strip of ten cells under 36 mm/h for three hours (segment 1
// the cells 4 to 6, segment 2 the cells 7 to 10, the outlet at cell 1):
// Q5_INPUT holds the day (six decimals, so that each row's time reads back
// to the second) and the outlet discharge (m3/s, one decimal) of every
// hydrograph time; Q5_SEGMENT_FLUXES the mean flow (m3/s) across the faces
// between a segment and the cells outside every segment: at steady state
// segment 1 passes the rain of the seven cells above the outlet's three,
// the summary's rain volume over its ten cells and three hours times seven;
// segment 2 meets no such face.
TEST(OutputUnitsNetworkE2E, Q5FilesHoldTheOutletAndSegmentFlows) {
  temp_dir dir;
  const e2e_result r = run_fixture_project(dir.path(), "coupling", "strip_q5.prj", {});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const double per_cell = summary_value(s, "volume of rainfall to overland:") / 10.0 / (180.0 * 60.0);
  ASSERT_NEAR(per_cell, 0.1, 1e-6);

  const std::vector<std::vector<double>> hyd = number_rows(read_file(dir / "outlet.hyd"));
  const std::string inflow = read_file(dir / "q5_inflow.out");
  const std::string heading = "  output from TORVA\n\n    JDAY     QIN\n";
  ASSERT_EQ(inflow.substr(0, heading.size()), heading);
  const std::vector<std::vector<double>> q5 = number_rows(inflow.substr(heading.size()));
  ASSERT_EQ(q5.size(), hyd.size());
  for (std::size_t k = 0; k < q5.size(); ++k) {
    EXPECT_NEAR(q5[k][0], 1.0 + hyd[k][0] / 1440.0, 1e-6) << k;
    EXPECT_NEAR(q5[k][1], hyd[k][1], 0.05 + 1e-9) << k;
  }

  const std::vector<std::vector<double>> seg = number_rows(read_file(dir / "q5_fluxes.out"));
  int steady = 0;
  for (std::size_t k = 1; k < seg.size(); ++k) {
    ASSERT_EQ(seg[k].size(), 3u) << k;
    EXPECT_EQ(seg[k][2], 0.0) << k;
    const double minutes = (seg[k][0] - 1.0) * 1440.0;
    if (minutes < 150.0 || minutes > 180.0) continue;
    EXPECT_NEAR(seg[k][1], 7.0 * per_cell, 0.011) << k;
    ++steady;
  }
  EXPECT_GE(steady, 3);
}

// The Q5 inflow rows of hydrograph intervals of ten minutes, one minute and
// thirty seconds: every row's day is the outlet hydrograph's time, to the
// second, and each row later than the one before.
TEST(OutputUnitsNetworkE2E, Q5InflowDaysKeepEveryRowsTime) {
  for (const char* every : {"10", "1", "0.5"}) {
    SCOPED_TRACE(every);
    temp_dir dir;
    const e2e_result r = run_fixture_project(dir.path(), "coupling", "strip_q5.prj",
                                             {{"HYD_FREQ            10", std::string("HYD_FREQ ") + every}});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::vector<double>> hyd = number_rows(read_file(dir / "outlet.hyd"));
    const std::string inflow = read_file(dir / "q5_inflow.out");
    const std::vector<std::vector<double>> q5 = number_rows(inflow.substr(inflow.find("QIN\n") + 4));
    ASSERT_EQ(q5.size(), hyd.size());
    ASSERT_GT(q5.size(), 20u);
    for (std::size_t k = 0; k < q5.size(); ++k) {
      EXPECT_NEAR((q5[k][0] - 1.0) * 86400.0, hyd[k][0] * 60.0, 0.1) << k;
      if (k > 0) {
        EXPECT_GT(q5[k][0], q5[k - 1][0]) << k;
      }
    }
  }
}

// SNOW_SWE_FILE: 0.5 m of snow water on the five cells of the long-term
// watershed, maps every pass: the map of the last pass over the cells is the
// snow the summary leaves, and none holds more than the snow at the start.
TEST(OutputUnitsNetworkE2E, SnowMapsHoldTheSnowVolume) {
  temp_dir dir;
  const e2e_result r = run_fixture_project(
      dir.path(), "long_term", "long_term.prj",
      {{"LATITUDE            40.0", "LATITUDE            40.0\nINIT_SWE_DEPTH      0.5"},
       {"", "MAP_TYPE 1\nMAP_FREQ 1\nSNOW_SWE_FILE swe.dat\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const double initial = summary_value(s, "Initial volume of snow="), remaining = summary_value(s, "Final volume of snow=");
  ASSERT_NEAR(initial, 25000.0, 0.01);
  ASSERT_GT(remaining, 1000.0);
  ASSERT_LT(remaining, initial - 1000.0);
  const dataset_blocks swe(read_file(dir / "swe.dat"));
  ASSERT_GT(swe.values.size(), 1000u);
  const auto volume = [](const std::vector<double>& v) {
    double sum = 0.0;
    for (double x : v) sum += x * 100.0 * 100.0;
    return sum;
  };
  for (const auto& v : swe.values) EXPECT_LE(volume(v), initial + 0.01);
  EXPECT_NEAR(volume(swe.values.back()), remaining, 0.05);
}

}  // namespace
}  // namespace torva_test
