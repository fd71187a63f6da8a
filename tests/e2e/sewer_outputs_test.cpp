// The storm-sewer outputs through the real binary on tests/data/sewer: the
// steady project (72 mm/h on four 30 m cells, 0.072 m3/s, into a three-grate
// inlet, through two 20 m pipes of 0.3 m at 1 % to an outfall onto the
// outlet cell; 10 s steps, a hydrograph time every 10 minutes for 3 hours)
// and the stream project (an inlet draining into a stream node).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

const std::string fixture = std::string(TORVA_TEST_DATA) + "/sewer";

const std::string output_cards =
    "PIPE_FLOW           pipe.flow\n"
    "PIPE_HEAD           pipe.head\n"
    "PIPE_TILE           pipe.tile\n"
    "SUPERLINK_JUNC_LOCATION junc.loc\n"
    "SUPERLINK_JUNC_FLOW junc.out\n"
    "SUPERLINK_NODE_LOCATION node.loc\n"
    "SUPERLINK_NODE_FLOW node.out\n";

// Copies the fixture, appends `cards` to the project, writes `files` and runs it.
e2e_result run_project(temp_dir& dir, const std::string& project, const std::string& cards,
                       const std::vector<std::pair<std::string, std::string>>& files = {}) {
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  write_file(dir / project, read_file(dir / project) + cards);
  for (const auto& [name, text] : files) write_file(dir / name, text);
  e2e_case c;
  c.args = {project};
  return run_torva(c, dir.path().string());
}

// The blocks of a link/node file after its five header lines: per block its
// number and its superlink lines, as read.
struct block {
  int number = -1;
  std::vector<std::string> lines;
};

std::vector<block> blocks_of(const std::string& text) {
  std::vector<block> blocks;
  std::istringstream in(text);
  std::string line;
  for (int i = 0; i < 5 && std::getline(in, line); ++i) {
  }
  while (std::getline(in, line)) {
    if (line.rfind("TS    ", 0) == 0) {
      blocks.push_back({std::stoi(line.substr(6)), {}});
      continue;
    }
    if (line.empty() || blocks.empty()) continue;
    blocks.back().lines.push_back(line);
  }
  return blocks;
}

// The values of a superlink line "count   1  v   1  v ... ": the count, then
// the value of every field (the missing field reads -999.999).
std::vector<double> line_values(const std::string& line, int& count) {
  std::istringstream f(line);
  f >> count;
  std::vector<double> values;
  int code = 0;
  double v = 0.0;
  while (f >> code >> v) values.push_back(v);
  return values;
}

// The blocks each file holds: 19 hydrograph times, none in the tile file.
const std::string header_tail =
    "NUM_LINKS     1\nTIME_STEP     10\nNUM_TS        19        \nSTART_TIME     1  1 2020  0  0  0\n";
const std::string tile_header_tail =
    "NUM_LINKS     1\nTIME_STEP     10\nNUM_TS        0         \nSTART_TIME     1  1 2020  0  0  0\n";

TEST(SewerOutputs, SteadyRunWritesEveryFileWithTheNetworksValues) {
  temp_dir dir;
  const e2e_result r = run_project(dir, "steady.prj", output_cards, {{"junc.loc", "2\n1\n2\n"}, {"node.loc", "3\n1 1\n1 2\n1 3\n"}});
  ASSERT_EQ(r.status, 0) << r.out;

  // One block per hydrograph time, numbered from 0: the times 0 to 180 minutes.
  const std::string flow = read_file(dir / "pipe.flow");
  const std::string head = read_file(dir / "pipe.head");
  EXPECT_EQ(flow.rfind("TORVA_LINKNODE_SUPERLINK_FLOW\n" + header_tail + "TS    0\n", 0), 0u) << flow.substr(0, 200);
  EXPECT_EQ(head.rfind("TORVA_LINKNODE_SUPERLINK_HEAD\n" + header_tail + "TS    0\n", 0), 0u);
  // Without leaky pipes the tile file keeps its header alone.
  EXPECT_EQ(read_file(dir / "pipe.tile"), "TORVA_LINKNODE_SUPERLINK_TILE_FLOW\n" + tile_header_tail);
  const std::vector<block> flows = blocks_of(flow), heads = blocks_of(head);
  ASSERT_EQ(flows.size(), 19u);
  ASSERT_EQ(heads.size(), 19u);
  for (int b = 0; b < 19; ++b) {
    EXPECT_EQ(flows[static_cast<std::size_t>(b)].number, b);
    EXPECT_EQ(heads[static_cast<std::size_t>(b)].lines.size(), 1u);
  }
  // A line names three nodes; the flow line holds the two pipes and the
  // missing field, the head line the three nodes.
  EXPECT_EQ(flows.back().lines[0], "3   1  0.07200   1  0.07200   0  -999.999   ");
  int count = 0;
  const std::vector<double> h = line_values(heads.back().lines[0], count);
  ASSERT_EQ(count, 3);
  ASSERT_EQ(h.size(), 3u);
  // Heads stand above the inverts (97.0, 96.8, 96.6) and fall downstream; at
  // the free outfall the last node runs at Manning's normal depth of the
  // pipe: 0.072 m3/s in a 0.3 m circle at 1 % with n 0.013 is 0.1929 m.
  EXPECT_GT(h[0], 97.0);
  EXPECT_GT(h[1], 96.8);
  EXPECT_GT(h[0], h[1]);
  EXPECT_GT(h[1], h[2]);
  EXPECT_NEAR(h[2], 96.6 + 0.1929, 0.002);
  EXPECT_EQ(heads.front().lines[0], "3   1  97.00000   1  96.80000   1  96.60000   ");

  // Location series: the time, then one value per location. The inlet takes
  // the rain, the outfall gives it back (minus its outflow); every node
  // passes it on, the last one into the outfall.
  const auto junc = number_rows(read_file(dir / "junc.out"));
  const auto node = number_rows(read_file(dir / "node.out"));
  ASSERT_EQ(junc.size(), 19u);
  ASSERT_EQ(node.size(), 19u);
  for (std::size_t i = 0; i < junc.size(); ++i) {
    ASSERT_EQ(junc[i].size(), 3u);
    ASSERT_EQ(node[i].size(), 4u);
    EXPECT_DOUBLE_EQ(junc[i][0], 10.0 * static_cast<double>(i));
    EXPECT_DOUBLE_EQ(node[i][0], 10.0 * static_cast<double>(i));
  }
  EXPECT_NEAR(junc.back()[1], 0.072, 1e-4);
  EXPECT_NEAR(junc.back()[2], -0.072, 1e-4);
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(node.back()[static_cast<std::size_t>(k)], 0.072, 1e-4) << "node " << k;
  EXPECT_EQ(read_file(dir / "junc.out").substr(0, 15), "    0.00000000 ");
}

// Cubic feet per second: the location series are converted, the link/node
// files keep m3/s; computational pipes: the node list names input nodes,
// the link/node files the computational ones.
TEST(SewerOutputs, CubicFeetAndComputationalPipes) {
  struct variant {
    const char* name;
    const char* cards;
    double factor;  // of the location flows
    int nodes;      // nodes a link/node line names
  };
  const variant variants[] = {
      {"metric", "", 1.0, 3},
      {"cubic feet", "QOUT_CFS\n", 35.314667, 3},
      {"computational pipes", "SUPERLINK_C_OPT\n", 1.0, 4},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.name);
    temp_dir dir;
    const e2e_result r = run_project(dir, "steady.prj", output_cards + v.cards,
                                     {{"junc.loc", "1\n2\n"}, {"node.loc", "2\n1 2\n1 3\n"}});
    ASSERT_EQ(r.status, 0) << r.out;
    const auto junc = number_rows(read_file(dir / "junc.out"));
    const auto node = number_rows(read_file(dir / "node.out"));
    ASSERT_FALSE(junc.empty());
    ASSERT_EQ(node.back().size(), 3u);
    EXPECT_NEAR(junc.back()[1], -0.072 * v.factor, 1e-4 * v.factor);
    EXPECT_NEAR(node.back()[1], 0.072 * v.factor, 1e-4 * v.factor);
    EXPECT_NEAR(node.back()[2], 0.072 * v.factor, 1e-4 * v.factor);
    const std::vector<block> flows = blocks_of(read_file(dir / "pipe.flow"));
    const std::vector<block> heads = blocks_of(read_file(dir / "pipe.head"));
    ASSERT_FALSE(flows.empty());
    int count = 0;
    const std::vector<double> q = line_values(flows.back().lines[0], count);
    EXPECT_EQ(count, v.nodes);
    ASSERT_EQ(q.size(), static_cast<std::size_t>(v.nodes));
    for (int k = 0; k + 1 < v.nodes; ++k) EXPECT_NEAR(q[static_cast<std::size_t>(k)], 0.072, 1e-5);
    EXPECT_EQ(q.back(), -999.999);
    EXPECT_EQ(line_values(heads.back().lines[0], count).size(), static_cast<std::size_t>(v.nodes));
  }
}

// Leaky pipes: the tile file gets its blocks; without a water table the
// tile flows stay 0.
TEST(SewerOutputs, LeakyPipesWriteTileBlocks) {
  temp_dir dir;
  std::string net = read_file(fixture + "/network.sl");
  for (std::size_t at = net.find("0.013 20.0 0.0 0.0"); at != std::string::npos; at = net.find("0.013 20.0 0.0 0.0"))
    net.replace(at, 18, "0.013 20.0 1.0 10.0");
  const e2e_result r =
      run_project(dir, "steady.prj", "GRID_PIPE pipe.gpi\n" + output_cards,
                  {{"network.sl", net},
                   {"pipe.gpi", "GRIDPIPEFILE\nPIPECELLS 2\nCELLIJ 1 2\nNUMPIPES 1\nSPIPE 1 1 1.0\n"
                                "CELLIJ 1 3\nNUMPIPES 1\nSPIPE 1 2 1.0\n"},
                   {"junc.loc", "0\n"},
                   {"node.loc", "0\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<block> tiles = blocks_of(read_file(dir / "pipe.tile"));
  ASSERT_EQ(tiles.size(), 19u);
  EXPECT_EQ(tiles.back().number, 18);
  EXPECT_EQ(tiles.back().lines, std::vector<std::string>{"3   1  0.00000   1  0.00000   0  -999.999   "});
  // Lists of no location: the time alone.
  EXPECT_EQ(number_rows(read_file(dir / "junc.out")).back(), std::vector<double>{180.0});
  EXPECT_EQ(number_rows(read_file(dir / "node.out")).back(), std::vector<double>{180.0});
}

// An outlet into a stream: its junction flow is minus what the pipe
// delivers, and the lists are read in a run with channel routing too.
TEST(SewerOutputs, StreamOutletJunctionGivesItsOutflow) {
  temp_dir dir;
  const e2e_result r = run_project(dir, "stream.prj", output_cards,
                                   {{"junc.loc", "2\n1\n2\n"}, {"node.loc", "2\n1 2\n1 1\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  const auto junc = number_rows(read_file(dir / "junc.out"));
  const auto node = number_rows(read_file(dir / "node.out"));
  ASSERT_EQ(junc.size(), 3u);  // minutes 0, 30 and 60
  ASSERT_EQ(junc.back().size(), 3u);
  EXPECT_LT(junc.back()[2], 0.0);
  // The outlet passes on the last pipe's discharge less what the pipe's end
  // takes up while the flow still changes.
  EXPECT_NEAR(junc.back()[2], -node.back()[1], 0.5 * node.back()[1]);
  // The link file gives what leaves each node as the node list does.
  const std::vector<block> flows = blocks_of(read_file(dir / "pipe.flow"));
  ASSERT_EQ(flows.size(), 3u);
  int count = 0;
  EXPECT_NEAR(line_values(flows.back().lines[0], count)[0], node.back()[2], 1e-5);
  EXPECT_EQ(count, 2);
}

struct refused_list {
  const char* name;
  const char* junctions;
  const char* nodes;
  const char* message;
};

// A location outside the network stops the run at set-up, naming the list,
// the location and the value; nothing is written past the headers.
TEST(SewerOutputs, LocationsOutsideTheNetworkAreRefused) {
  const refused_list cases[] = {
      {"junction 3 of 2", "2\n1\n3\n", "0\n",
       "location 2: junction 3 is no superjunction of the network (1 to 2)."},
      {"junction 0", "1\n0\n", "0\n", "location 1: junction 0 is no superjunction"},
      {"node past the last", "0\n", "1\n1 4\n", "location 1: superlink 1 node 4 is no node of the network."},
      {"superlink 2 of 1", "0\n", "2\n1 1\n2 1\n", "location 2: superlink 2 node 1 is no node"},
      {"list ends early", "0\n", "2\n1 1\n", "End of file reached in file "},
  };
  for (const refused_list& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    const e2e_result r =
        run_project(dir, "steady.prj", output_cards, {{"junc.loc", c.junctions}, {"node.loc", c.nodes}});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.junctions[0] == '0' ? "node.loc" : "junc.loc"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "superlink_flows.out"));
    EXPECT_EQ(read_file(dir / "node.out"), "");
  }
}

// Junction and node flow cards without a network: a warning, and the files
// hold the time alone.
TEST(SewerOutputs, FlowCardsWithoutANetworkWarnAndWriteTheTime) {
  temp_dir dir;
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  std::string prj = read_file(dir / "steady.prj");
  prj.erase(prj.find("STORM_SEWER"));
  write_file(dir / "steady.prj", prj + output_cards);
  write_file(dir / "junc.loc", "1\n1\n");
  write_file(dir / "node.loc", "1\n1 1\n");
  e2e_case c;
  c.args = {"steady.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Warning: SUPERLINK_JUNC_FLOW without STORM_SEWER: its file holds the time alone.\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("Warning: SUPERLINK_NODE_FLOW without STORM_SEWER"), std::string::npos);
  EXPECT_EQ(number_rows(read_file(dir / "junc.out")).back(), std::vector<double>{180.0});
  EXPECT_EQ(number_rows(read_file(dir / "node.out")).size(), 19u);
  // The pipe files need the network: not opened.
  EXPECT_FALSE(fs::exists(dir / "pipe.flow"));
}

}  // namespace
}  // namespace torva_test
