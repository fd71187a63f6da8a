// The output files through the real binary, each checked against the
// volumes the run itself reports: the overland files of a plus-shaped
// watershed of five 100 m cells (36 mm/h for 30 minutes, an hour, a pass of
// 30 s, hydrographs and maps every pass), and the channel link/node, node
// and hot-start files of two trapezoid links fed 1 m3/s, whose headers state
// the run's interval, blocks and start, whichever card or file gave the start.
// The soil, groundwater, sediment and constituent outputs have their own
// files beside this one, the network and coupling outputs as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

double summary_value(const std::string& s, const std::string& label) {
  const double v = summary_number(s, "", label);
  EXPECT_FALSE(std::isnan(v)) << label;
  return v;
}

constexpr int plus_cells[] = {1, 3, 4, 5, 7};  // positions of the five cells
constexpr double cell_area = 100.0 * 100.0;

TEST(OutputUnitsE2E, OverlandFilesHoldTheRunsVolumesInTheirUnits) {
  temp_dir dir;
  const e2e_result r = run_fixture_project(dir.path(), "maps", "maps.prj",
                                   {{"HYD_FREQ            10", "HYD_FREQ            0.5"},
                                    {"MAP_FREQ            10", "MAP_FREQ            1"},
                                    {"", "MAP_TYPE 1\nDEPTH depth.dat\nDISCHARGE discharge.dat\nDIS_RAIN rain.dat\n"
                                         "SIG_OUTLET_HYDRO outlet6.hyd\nKEP_HYDRO run.kep\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const double rain = summary_value(s, "volume of rainfall to overland:");
  const double discharged = summary_value(s, "volume of discharge:");
  const double remaining = summary_value(s, "volume remaining on surface:");
  ASSERT_NEAR(rain, 900.0, 1e-6);  // 18 mm on 5 ha

  // OUTLET_HYDRO and SIG_OUTLET_HYDRO, m3/s: every pass's discharge times
  // its 30 s is the volume of discharge.
  const std::vector<std::vector<double>> hyd = number_rows(read_file(dir / "outlet.hyd"));
  const std::vector<std::vector<double>> sig = number_rows(read_file(dir / "outlet6.hyd"));
  ASSERT_EQ(hyd.size(), 121u);
  ASSERT_EQ(sig.size(), hyd.size());
  double by_hydrograph = 0.0, by_sig = 0.0;
  for (std::size_t k = 1; k < hyd.size(); ++k) {
    by_hydrograph += hyd[k][1] * 30.0;
    by_sig += sig[k][1] * 30.0;
  }
  EXPECT_NEAR(by_sig, discharged, 1e-3 * discharged);
  EXPECT_NEAR(by_hydrograph, discharged, 0.01 * discharged);

  // DIS_RAIN, mm/h: the rate of every other pass (maps every minute) over
  // the five cells and its minute is the rain volume.
  const dataset_blocks rates(read_file(dir / "rain.dat"));
  ASSERT_EQ(rates.times.size(), 60u);
  double rained = 0.0;
  for (const auto& v : rates.values)
    for (int c : plus_cells) rained += v[static_cast<std::size_t>(c)] / 1000.0 / 3600.0 * 60.0 * cell_area;
  EXPECT_NEAR(rained, rain, 1e-6 * rain);

  // DEPTH, m: the last map (a pass before the end) holds the volume left on the surface.
  const dataset_blocks depth(read_file(dir / "depth.dat"));
  ASSERT_FALSE(depth.values.empty());
  double stored = 0.0;
  for (int c : plus_cells) stored += depth.values.back()[static_cast<std::size_t>(c)] * cell_area;
  EXPECT_NEAR(stored, remaining, 0.02 * remaining);

  // DISCHARGE, m3/s: what leaves the outlet cell, minute by minute, is the
  // volume of discharge; at each map time it is the outlet hydrograph's
  // discharge of the same pass.
  const dataset_blocks q(read_file(dir / "discharge.dat"));
  double by_map = 0.0;
  int compared = 0;
  for (std::size_t m = 0; m < q.values.size(); ++m) {
    by_map += q.values[m][7] * 60.0;
    const auto row = std::find_if(sig.begin(), sig.end(), [&](const auto& h) { return std::fabs(h[0] - q.times[m]) < 1e-3; });
    ASSERT_NE(row, sig.end()) << q.times[m];
    if ((*row)[1] < 0.01) continue;
    EXPECT_NEAR(q.values[m][7], (*row)[1], 0.05 * (*row)[1]) << q.times[m];
    ++compared;
  }
  EXPECT_GT(compared, 30);
  EXPECT_NEAR(by_map, discharged, 0.02 * discharged);

  // KEP_HYDRO, m3/s: the outlet values again, after the run's start.
  std::istringstream kep(read_file(dir / "run.kep"));
  std::string title;
  long locations = -1, date = 0, time = -1, interval = 0, count = 0;
  kep >> title >> locations >> date >> time >> interval >> count;
  EXPECT_EQ(title, "TORVANA_KEP_HYDROGRAPH_FILE");
  EXPECT_EQ(std::vector<long>({locations, date, time, interval, count}), std::vector<long>({0, 20000601, 0, 1, 121}));
  double value = 0.0, by_kep = 0.0;
  for (int k = 0; k < count && kep >> value; ++k) by_kep += k > 0 ? value * 30.0 : 0.0;
  EXPECT_NEAR(by_kep, discharged, 1e-3 * discharged);

  // The summary names no precipitation file and no maps it did not write.
  EXPECT_EQ(s.find("using precipitation data from file"), std::string::npos);
  EXPECT_EQ(s.find("Soil surface moisture maps"), std::string::npos);
  EXPECT_EQ(s.find("Distributed initial soil moisture"), std::string::npos);
}

struct channel_case {
  const char* name;
  text_edits precipitation;
  const char* start_time;  // START_TIME line of the headers
  long kep_date, kep_time;
};

TEST(OutputUnitsE2E, ChannelFilesHoldTheRunsVolumesAndTheirHeadersStateTheRun) {
  const channel_case cases[] = {
      {"start from the cards", {}, "START_TIME     1  6 2000  0  0  0", 20000601, 0},
      {"start from the rain file",
       {{"PRECIP_UNIF\nRAIN_INTENSITY      0.001\nRAIN_DURATION       1\nSTART_DATE          2000 6 1\n"
         "START_TIME          0 0\n",
         "PRECIP_FILE         rain.txt\nRAIN_INV_DISTANCE\n"}},
       "START_TIME     1  6 2000  6  0  0", 20000601, 600},
  };
  for (const channel_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    text_edits edits = c.precipitation;
    edits.push_back({"", "CHAN_DEPTH depth.lnk\nCHAN_DISCHARGE q.lnk\nCHAN_STAGE stage.lnk\nCHAN_VELOCITY v.lnk\n"
                         "FLOOD_STREAM flood.lnk\nKEP_HYDRO run.kep\nWRITE_CHAN_HOTSTART hot\n"
                         "IN_HYD_LOCATION nodes.txt\nOUT_HYD_LOCATION q.out\nOUT_DEP_LOCATION d.out\n"});
    const e2e_result r =
        run_fixture_project(dir.path(), "channel_runs", "trap.prj", edits,
                            {{"rain.txt", read_file(std::string(TORVA_TEST_DATA) + "/events/rain.txt")},
                             {"nodes.txt", "5\n1 1\n1 2\n2 1\n2 2\n2 3\n"}});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string s = read_file(dir / "summary.txt");

    // Every header: its kind, two links, the 30-minute interval, the blocks
    // the file holds (time 0 to 360 minutes: 13) and the run's start.
    const struct {
      const char* file;
      const char* kind;
      std::size_t blocks;
    } files[] = {{"depth.lnk", "STREAM_DEPTH", 13}, {"q.lnk", "STREAM_FLOW", 13}, {"stage.lnk", "STREAM_STAGE", 13},
                 {"v.lnk", "STREAM_VELOCITY", 13}, {"flood.lnk", "FLOOD_STREAM_STAGE", 1}};
    for (const auto& f : files)
      expect_linknode_header(linknode_blocks(read_file(dir / f.file)), f.kind, 2, 30, f.blocks, c.start_time);

    // CHAN_DEPTH, m: a link of n points in the channel file has n - 1 nodes
    // (its last point is the next link's first), each the middle of a reach
    // of the link's DX (100 m); the files print those nodes, and their
    // sections (2 m wide, sides 1:1) over their reaches hold the final volume
    // in channels. CHAN_STAGE less the depth is the bed; CHAN_VELOCITY, m/s,
    // times the section is CHAN_DISCHARGE, m3/s, which at the last node is the
    // outlet hydrograph's last value.
    const linknode_blocks depths(read_file(dir / "depth.lnk"));
    const auto last = [&](const char* file) { return linknode_blocks(read_file(dir / file)).blocks.back(); };
    const auto depth = depths.blocks.back(), q = last("q.lnk"), stage = last("stage.lnk"), v = last("v.lnk");
    ASSERT_EQ(depth.size(), 2u);
    ASSERT_EQ(depth[0].size(), 2u);
    ASSERT_EQ(depth[1].size(), 3u);
    double volume = 0.0;
    for (std::size_t l = 0; l < depth.size(); ++l)
      for (std::size_t n = 0; n < depth[l].size(); ++n) {
        const double y = depth[l][n], area = (2.0 + y) * y;
        volume += area * 100.0;
        EXPECT_NEAR(v[l][n] * area, q[l][n], 1e-4);
      }
    EXPECT_NEAR(volume, summary_value(s, "Final volume in channels="), 0.05);
    EXPECT_NEAR(stage[0][0] - depth[0][0], 9.95, 1e-4);  // the bed of the first node
    const std::vector<std::vector<double>> hyd = number_rows(read_file(dir / "outlet.hyd"));
    ASSERT_EQ(hyd.size(), 13u);
    EXPECT_NEAR(q.back().back(), hyd.back()[1], 0.01);

    // The node files in node order: the hot start's water-surface elevation
    // (m) and discharge (m3/s), node by node, are the last blocks' stage and
    // discharge; the location files' last line the last blocks' discharge and
    // depth; the flood file each node's highest water surface (m) of every
    // step, at or above every block's stage, and above the bed by the
    // deepest water of the blocks (to a few mm: the rain's crest may fall
    // between two blocks).
    // (The pair's rows of numbers: its first and last lines hold none.)
    std::vector<std::vector<double>> dht = number_rows(read_file(dir / "hot.dht"));
    std::vector<std::vector<double>> qht = number_rows(read_file(dir / "hot.qht"));
    for (auto* rows : {&dht, &qht}) std::erase_if(*rows, [](const std::vector<double>& row) { return row.size() < 3; });
    const std::vector<std::vector<double>> q_at = number_rows(read_file(dir / "q.out"));
    const std::vector<std::vector<double>> d_at = number_rows(read_file(dir / "d.out"));
    const auto flood = linknode_blocks(read_file(dir / "flood.lnk")).blocks.back();
    ASSERT_EQ(dht.size(), 5u);
    ASSERT_EQ(qht.size(), 5u);
    ASSERT_EQ(q_at.size(), 13u);
    ASSERT_EQ(d_at.size(), 13u);
    std::size_t k = 0;
    for (std::size_t l = 0; l < depth.size(); ++l)
      for (std::size_t n = 0; n < depth[l].size(); ++n, ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(dht[k][0], static_cast<double>(n + 1));
        EXPECT_EQ(dht[k][1], static_cast<double>(l + 1));
        EXPECT_NEAR(dht[k][2], stage[l][n], 1e-5);
        EXPECT_NEAR(qht[k][2], q[l][n], 1e-5);
        EXPECT_NEAR(q_at.back()[k + 1], q[l][n], 1e-5);
        EXPECT_NEAR(d_at.back()[k + 1], depth[l][n], 1e-5);
        const linknode_blocks stages(read_file(dir / "stage.lnk"));
        double deepest = 0.0;
        for (std::size_t b = 0; b < stages.blocks.size(); ++b) {
          EXPECT_GE(flood[l][n] + 1e-5, stages.blocks[b][l][n]);
          deepest = std::max(deepest, depths.blocks[b][l][n]);
        }
        const double bed = stage[l][n] - depth[l][n];
        EXPECT_GE(flood[l][n] - bed, deepest - 1e-5);
        EXPECT_LT(flood[l][n] - bed, deepest + 0.005);
      }

    // The KEP file starts where the run did.
    std::istringstream kep(read_file(dir / "run.kep"));
    std::string title;
    long locations = -1, date = 0, time = -1;
    kep >> title >> locations >> date >> time;
    EXPECT_EQ(date, c.kep_date);
    EXPECT_EQ(time, c.kep_time);
  }
}

// Link/node headers state their interval in whole minutes: one they cannot
// state is refused at set-up, naming its card; without such a file the same
// interval runs.
TEST(OutputUnitsE2E, IntervalThatWholeMinutesCannotStateIsRefusedOnlyForLinkNodeFiles) {
  const struct {
    const char* cards;
    int status;
  } rows[] = {{"CHAN_DEPTH depth.lnk\n", 1}, {"", 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.cards);
    temp_dir dir;
    const e2e_result r = run_fixture_project(dir.path(), "channel_runs", "trap.prj",
                                             {{"HYD_FREQ            30", "HYD_FREQ            0.5"}, {"", row.cards}});
    EXPECT_EQ(r.status, row.status) << r.out;
    const bool refused = r.out.find("Error: HYD_FREQ gives an output interval of 0.5 minutes, which the TIME_STEP "
                                    "line of the\nlink/node files (whole minutes) cannot state.") != std::string::npos;
    EXPECT_EQ(refused, row.status != 0) << r.out;
    EXPECT_EQ(r.out.find("Running....") == std::string::npos, row.status != 0);
  }
}

}  // namespace
}  // namespace torva_test
