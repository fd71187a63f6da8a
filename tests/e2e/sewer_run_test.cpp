// Storm-sewer runs through the real binary on tests/data/sewer: one row of
// 30 m cells, four of them sloping 1 % down to a three-grate inlet at column
// 1; a superlink of two 0.3 m pipes (20 m each at 1 %) carries the water to
// an outfall onto the outlet cell at column 6, which is not joined to the
// others. 72 mm/h of rain for three hours on the four cells is 0.072 m3/s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

double value_after(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no line " << label;
    return 0.0;
  }
  return std::strtod(text.c_str() + at + label.size(), nullptr);
}

// The lines of the flow file as numbers: call, VtoSL, VtoTORVA, QtoSL, QtoTORVA, VfromHead, VtoHead.
std::vector<std::vector<double>> flow_lines(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::vector<double> row;
    double v = 0.0;
    while (f >> v) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

e2e_result run_in(temp_dir& dir, std::vector<std::string> args,
                  const std::vector<std::pair<std::string, std::string>>& files = {}) {
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  for (const auto& [name, text] : files) write_file(dir / name, text);
  e2e_case c;
  c.args = std::move(args);
  return run_torva(c, dir.path().string());
}

TEST(SewerRun, SteadyRainPassesThroughTheNetworkAndItsBalanceCloses) {
  temp_dir dir;
  const e2e_result r = run_in(dir, {"steady.prj"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("read superlink pipe file, 2 junctions, 1 links\n"), std::string::npos);

  const std::string flows = read_file(dir / "superlink_flows.out");
  EXPECT_EQ(flows.rfind("Call# VtoSL VtoTORVA   QtoSL    QtoTORVA VfromHead VtoHead \n0 ", 0), 0u);
  const auto rows = flow_lines(flows);
  ASSERT_GT(rows.size(), 100u);
  // At steady state the inlet takes the rain of the four cells and the
  // outfall gives it back: 0.072 m3/s, 0.72 m3 per 10 s step.
  const std::vector<double>& last = rows.back();
  ASSERT_EQ(last.size(), 7u);
  EXPECT_NEAR(last[1], 0.72, 0.01);
  EXPECT_NEAR(last[2], 0.72, 0.01);
  EXPECT_NEAR(last[3], 0.072, 0.001);
  EXPECT_NEAR(last[4], 0.072, 0.001);
  // Its outfall onto a cell stands below the pipe: no fixed head gives or
  // takes water.
  EXPECT_EQ(last[5], 0.0);
  EXPECT_EQ(last[6], 0.0);
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i][0], static_cast<double>(i));

  // The event's sewer lines: what entered less what left is what stays.
  const std::string summary = read_file(dir / "summary.txt");
  const double init = value_after(summary, "initial volume in sub-surface drains:");
  const double in = value_after(summary, "overland inputs to superlink:");
  const double back = value_after(summary, "volume of superlink to overland:");
  const double remaining = value_after(summary, "volume remaining in drains:");
  // The rain of the four cells less what they still hold and the first
  // minutes before the flow reached the inlet.
  const double rain = 0.072 * 3 * 3600;
  EXPECT_LT(in, rain);
  EXPECT_GT(in, 0.9 * rain);
  EXPECT_GT(remaining, 0.0);
  EXPECT_NEAR(init + in - back - remaining, 0.0, 0.005 * in);
  EXPECT_NEAR(value_after(summary, "Volume of overland to subsurface drains"), in, 0.5);
  EXPECT_NEAR(value_after(summary, "Volume of subsurface drains to overland"), back, 0.5);
}

// stream.prj: five 100 m stream cells; an inlet on the top cell sends its
// water through a 300 m pipe to node 2 of stream link 2.
TEST(SewerRun, AStreamOutletHandsItsWaterToTheChannel) {
  temp_dir dir;
  const e2e_result r = run_in(dir, {"stream.prj"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("superjunct_j 2\nn_sjunc 2\njunc_coord 0.000000\ngrateside 0.000000\n"), std::string::npos);
  double out = 0.0;
  for (const auto& row : flow_lines(read_file(dir / "superlink_flows.out"))) out += row[2];
  const std::string summary = read_file(dir / "summary.txt");
  const double to_channels = value_after(summary, "volume of superlink to channels:");
  EXPECT_GT(to_channels, 1.0);
  EXPECT_NEAR(to_channels, out, 0.05 + 0.001 * out);
  const double in = value_after(summary, "overland inputs to superlink:");
  EXPECT_NEAR(in, to_channels + value_after(summary, "volume remaining in drains:"), 0.1 + 0.05 * in);
  // The channels received it: the event's water balance still closes.
  EXPECT_NEAR(value_after(summary, "mass conservation error:"), 0.0, 0.05);
}

// The same project with a 1 m2 inlet junction on the 300 m pipe at 30 s
// steps: the network passes on what it took in, never more, and the
// event's balance closes with the network's storage in it.
TEST(SewerRun, ASmallJunctionOnALongPipeGivesBackNoMoreThanItTook) {
  std::string sl = read_file(fs::path(fixture) / "stream.sl");
  sl.replace(sl.find("SJUNC 1 12.0 9.0 10.0"), 21, "SJUNC 1 12.0 9.0 1.0");
  temp_dir dir;
  const e2e_result r = run_in(dir, {"stream.prj"}, {{"stream.sl", sl}});
  ASSERT_EQ(r.status, 0) << r.out;
  double in = 0.0, out = 0.0, worst = 0.0;
  for (const auto& row : flow_lines(read_file(dir / "superlink_flows.out"))) {
    in += row[1];
    out += row[2];
    worst = std::max(worst, out - in);
  }
  // Each line is rounded to 1 l; 120 lines.
  EXPECT_LE(worst, 0.06);
  EXPECT_GT(in, 4.0);
  const std::string summary = read_file(dir / "summary.txt");
  const double taken = value_after(summary, "overland inputs to superlink:");
  const double to_channels = value_after(summary, "volume of superlink to channels:");
  const double remaining = value_after(summary, "volume remaining in drains:");
  EXPECT_NEAR(taken, to_channels + remaining, 0.1 + 0.01 * taken);
  EXPECT_LE(to_channels, taken + 0.05);
  EXPECT_NEAR(value_after(summary, "mass conservation error:"), 0.0, 0.05);
  EXPECT_EQ(r.out.find("Warning: the storm-sewer network"), std::string::npos);
}

TEST(SewerRun, EachRunOfABatchStartsItsOwnFlowFile) {
  temp_dir dir;
  const e2e_result r = run_in(dir, {"-b2", "steady.prj"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string first = read_file(dir / "0000_superlink_flows.out");
  EXPECT_EQ(first.rfind("Call# VtoSL VtoTORVA   QtoSL    QtoTORVA VfromHead VtoHead \n0 ", 0), 0u);
  EXPECT_EQ(first, read_file(dir / "0001_superlink_flows.out"));
}

std::string network_with_junctions(int count) {
  // Junction 2 is the outfall onto the outlet cell; every other junction
  // drains into it by a superlink of its own.
  std::string text, links;
  for (int j = 1, l = 0; j <= count; ++j) {
    if (j == 2) {
      text += "SJUNC 2 99.0 96.0 1.0 888 1 6 0.0 0.0\n";
      continue;
    }
    const std::string L = std::to_string(++l);
    text += "SJUNC " + std::to_string(j) + " 100.0 97.0 1.0 0 1 1 0.0 0.0\nCONNECT " + L + " " + std::to_string(j) +
            " 2\n";
    links += "SLINK " + L + " 1\nNODE 1 100.0 97.0 0.5 0 1 1 0.0 0.0\nNODE 2 100.3 96.8 0.5 0 1 2 0.0 0.0\n"
             "PIPE 1 1 0.3 0.0 0.01 0.013 20.0 0.0 0.0\n";
  }
  return text + links;
}

struct refusal_case {
  std::string name;
  std::string network;
  std::string message;
};

TEST(SewerRun, SetUpRefusalsStopBeforeTheTimeLoop) {
  const refusal_case cases[] = {
      {"1001 superjunctions", network_with_junctions(1001),
       "Too many super-junctions (>1000!) in superlink.  Your network is too large.\n"},
      {"network file missing", "", "superlink input file"},
      {"leaky pipe without a grid-pipe file",
       "CONNECT 1 1 2\nSJUNC 1 100.0 97.0 1.0 3 1 1 1.0 0.5\nSJUNC 2 99.0 96.0 1.0 888 1 6 0.0 0.0\nSLINK 1 1\n"
       "NODE 1 100.0 97.0 0.5 0 1 1 0.0 0.0\nNODE 2 99.0 96.6 0.5 0 1 6 0.0 0.0\n"
       "PIPE 1 1 0.3 0.0 0.01 0.013 40.0 1.0 10.0\n",
       "Since you have leaky pipes you must include the GRID_PIPE card"},
      {"section type 4",
       "CONNECT 1 1 2\nSJUNC 1 100.0 97.0 1.0 3 1 1 1.0 0.5\nSJUNC 2 99.0 96.0 1.0 888 1 6 0.0 0.0\nSLINK 1 1\n"
       "NODE 1 100.0 97.0 0.5 0 1 1 0.0 0.0\nNODE 2 99.0 96.6 0.5 0 1 6 0.0 0.0\n"
       "PIPE 1 4 0.3 0.0 0.01 0.013 40.0 0.0 0.0\n",
       "Error: pipe cross-section type not valid: node 1 link 1 (network file network.sl, line 7).\n"},
  };
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    fs::copy(fixture, dir.path(), fs::copy_options::recursive);
    if (c.network.empty())
      fs::remove(dir / "network.sl");
    else
      write_file(dir / "network.sl", c.network);
    e2e_case run;
    run.args = {"steady.prj"};
    const e2e_result r = run_torva(run, dir.path().string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "superlink_flows.out"));
  }
}

// steady.prj's network with its first junction and pipes changed (its first
// pipe starts at 97.0 m).
std::string steady_network(const std::string& junction_bottom, const std::string& pipe,
                           const std::string& junction_rim = "100.0") {
  return "CONNECT 1 1 2\nSJUNC 1 " + junction_rim + " " + junction_bottom +
         " 1.0 3 1 1 1.0 0.5\nSJUNC 2 99.0 96.0 1.0 888 1 6 0.0 0.0\nSLINK 1 2\n"
         "NODE 1 100.0 97.0 0.5 0 1 1 0.0 0.0\nNODE 2 100.3 96.8 0.5 0 1 2 0.0 0.0\n"
         "NODE 3 99.0 96.6 0.5 0 1 6 0.0 0.0\n" +
         pipe + "\n" + pipe.substr(0, 5) + "2" + pipe.substr(6) + "\n";
}

// The same network with every node's invert at 97.0 m, as its flat pipes lie.
std::string flat(std::string network) {
  for (const char* node : {"NODE 2 100.3 96.8", "NODE 3 99.0 96.6"}) {
    const std::size_t at = network.find(node);
    network.replace(at + std::string(node).size() - 4, 4, "97.0");
  }
  return network;
}

struct network_run_case {
  std::string name;
  std::string network;
  bool warned;  // the 2.0 m warning for junction 1
};

// Networks that run to the end: the bottom warning of a junction less than
// 2.0 m below its rim (none at exactly 2.0 m), a pipe entering its junction
// half a metre above the bottom (a drop), box pipes and flat pipes without
// any message of a depth routine that found no root; each keeps its water
// within 0.1 % of its inflow in about one solve an update.
TEST(SewerRun, NetworksThatRunWithTheirWarnings) {
  const std::string circle = "PIPE 1 1 0.3 0.0 0.01 0.013 20.0 0.0 0.0";
  const network_run_case cases[] = {
      {"bottom 1.5 m below the rim", steady_network("97.0", circle, "98.5"), true},
      {"bottom exactly 2.0 m below the rim", steady_network("97.0", circle, "99.0"), false},
      {"a pipe 0.5 m above the junction's bottom", steady_network("96.5", circle), false},
      {"box pipes", steady_network("97.0", "PIPE 1 3 0.3 0.4 0.01 0.013 20.0 0.0 0.0"), false},
      {"flat pipes", flat(steady_network("97.0", "PIPE 1 1 0.3 0.0 0.0 0.013 20.0 0.0 0.0")), false},
      {"flat box pipes", flat(steady_network("97.0", "PIPE 1 3 0.3 0.4 0.0 0.013 20.0 0.0 0.0")), false},
  };
  for (const network_run_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    const e2e_result r = run_in(dir, {"steady.prj"}, {{"network.sl", c.network}});
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string warning = "Warning: ground elevation less than 2.0m above node bottom.";
    EXPECT_EQ(r.out.find(warning) != std::string::npos, c.warned) << r.out;
    for (const char* none : {"no convergence", "NO CONVERGENCE", "program terminated", "crashed"})
      EXPECT_EQ(r.out.find(none), std::string::npos) << none;
    EXPECT_GT(flow_lines(read_file(dir / "superlink_flows.out")).size(), 100u);
    const std::string summary = read_file(dir / "summary.txt");
    const double taken = value_after(summary, "overland inputs to superlink:");
    EXPECT_GT(taken, 100.0);
    EXPECT_LE(std::fabs(value_after(summary, "superlink continuity error:")), 0.001 * taken);
    const std::string counts = "Superlink updates, hydraulic sub-steps, solves=";
    std::istringstream count_line(summary.substr(summary.find(counts) + counts.size()));
    double updates = 0.0, substeps = 0.0, solves = 0.0;
    count_line >> updates >> substeps >> solves;
    EXPECT_GT(updates, 100.0);
    EXPECT_LT(solves, 3.0 * updates) << substeps << " sub-steps";
  }
}

// Surcharged networks under a three-hour storm: pipes of 0.12 m at 72 mm/h,
// far above their crowns with the heads standing metres up in the manholes,
// and the 0.3 m pipes at 300 and 500 mm/h, with and without releasing the
// water above the rims. Each keeps its water within 0.1 % of its inflow,
// says so on its continuity line and warns of nothing.
TEST(SewerRun, ASurchargedNetworkKeepsItsWater) {
  struct surcharge_case {
    const char* name;
    std::string pipe;
    const char* rain;
    bool release;
  } cases[] = {
      {"0.12 m pipes at 72 mm/h", "PIPE 1 1 0.12 0.0 0.01 0.013 20.0 0.0 0.0", "72.0", false},
      {"0.3 m pipes at 300 mm/h", "PIPE 1 1 0.3 0.0 0.01 0.013 20.0 0.0 0.0", "300.0", false},
      {"0.3 m pipes at 500 mm/h", "PIPE 1 1 0.3 0.0 0.01 0.013 20.0 0.0 0.0", "500.0", false},
      {"0.3 m pipes at 500 mm/h, released", "PIPE 1 1 0.3 0.0 0.01 0.013 20.0 0.0 0.0", "500.0", true},
      {"0.12 m pipes at 300 mm/h, released", "PIPE 1 1 0.12 0.0 0.01 0.013 20.0 0.0 0.0", "300.0", true},
  };
  const std::string project = read_file(fs::path(fixture) / "steady.prj");
  for (const surcharge_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string prj = project;
    prj.replace(prj.find("RAIN_INTENSITY      72.0"), 24, std::string("RAIN_INTENSITY      ") + c.rain);
    if (c.release) prj += "HIGH_HEAD_RELEASE\n";
    temp_dir dir;
    const e2e_result r =
        run_in(dir, {"steady.prj"}, {{"network.sl", steady_network("97.0", c.pipe)}, {"steady.prj", prj}});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("Warning: the storm-sewer network"), std::string::npos) << r.out;
    const std::string summary = read_file(dir / "summary.txt");
    const double init = value_after(summary, "initial volume in sub-surface drains:");
    const double taken = value_after(summary, "overland inputs to superlink:");
    const double kept = value_after(summary, "volume of superlink to overland:") +
                        value_after(summary, "volume remaining in drains:") - init;
    const double made = value_after(summary, "superlink continuity error:");
    // With the release, water ponded above the inlet and taken back counts
    // once, as the difference of each update.
    EXPECT_GT(taken, 250.0);
    EXPECT_NEAR(kept, taken, 0.001 * taken);
    EXPECT_LE(std::fabs(made), 0.001 * taken);
    // The line's figures are printed to 0.1 m3.
    EXPECT_NEAR(made, kept - taken, 0.2);
    // What the network made or lost is all the event's balance shows.
    EXPECT_NEAR(value_after(summary, "mass conservation error:"), 0.0, 0.25);
  }
}

// A stream outlet whose stream node is 0 has no node to hand its water to.
TEST(SewerRun, AStreamOutletNamingNodeZeroStopsAtSetUp) {
  std::string sl = read_file(fs::path(fixture) / "stream.sl");
  sl.replace(sl.find("SJUNC 2 11.7 7.5 1.0 999 2 2"), 28, "SJUNC 2 11.7 7.5 1.0 999 2 0");
  temp_dir dir;
  const e2e_result r = run_in(dir, {"stream.prj"}, {{"stream.sl", sl}});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("Superlink outlet channel node not found, at superjunction 2\n"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir / "superlink_flows.out"));
}

TEST(SewerRun, ExactlyOneThousandSuperjunctionsRun) {
  temp_dir dir;
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  std::string text = read_file(dir / "steady.prj");
  text.replace(text.find("TOT_TIME            180"), 23, "TOT_TIME            1");
  text.replace(text.find("TIMESTEP            10"), 22, "TIMESTEP            60");
  write_file(dir / "steady.prj", text);
  write_file(dir / "network.sl", network_with_junctions(1000));
  e2e_case c;
  c.args = {"steady.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.out;
}

// The values of the last block of a link/node file: the superlink line
// "count  code value  code value ..." of the one superlink.
std::vector<double> last_block(const std::string& text) {
  const linknode_blocks file(text);
  if (file.blocks.empty() || file.blocks.back().empty()) {
    ADD_FAILURE() << "no block";
    return {};
  }
  return file.blocks.back().front();
}

// Inflow (m3/s) of groundwater into a drain of diameter D and length len
// wholly in one cell, for a table h m above the pipe's water level, the pipe
// d m above the aquifer bottom, wall conductivity k (m/h) and drain spacing
// s (m): the equivalent depth de of the half spacing s' with its series
// correction F, then (2 h de + h^2) k / s' for both sides, per second.
double drain_inflow(double h, double d, double k, double s, double D, double len) {
  const double half = s * 0.5;
  const double x = 6.28 * d / half;
  double F = 0.0;
  for (double n : {2.0, 6.0, 10.0}) F += 4.0 * std::exp(-n * x) / (1.0 - std::exp(-n * x));
  const double de = (3.14 * half * 0.125) / (std::log(half / (3.14 * D * 0.5)) + F);
  return (2.0 * h * de + h * h) * (k / half) * 2.0 / 3600.0 * len;
}

// tile.prj: the two pipes of steady.prj made leaky (wall conductivity
// 20 cm/h, drains 15 m apart) lie in cells 2 and 3 (ground 100.3 and
// 100.6 m). Every cell is a fixed-head groundwater cell, so the water table
// stays at 99.5 m there for the three hours; the aquifer bottom is at 90 m.
// A trace of rain soaks in, so the groundwater is the only water in the
// network, and the outfall gives it back to the outlet cell.
e2e_result run_tile(temp_dir& dir, const std::vector<std::string>& drop = {}) {
  std::istringstream in(read_file(fs::path(fixture) / "tile.prj"));
  std::string project, line;
  while (std::getline(in, line)) {
    bool keep = true;
    for (const std::string& card : drop) keep = keep && line.rfind(card, 0) != 0;
    if (keep) project += line + "\n";
  }
  return run_in(dir, {"tile.prj"}, {{"tile.prj", project}});
}

TEST(SewerRun, HeldWaterTableDrainsIntoTheLeakyPipesByTheDrainFormula) {
  temp_dir dir;
  const e2e_result r = run_tile(dir);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("Node elevation must be above"), std::string::npos);

  // Node heads at the end (the depths have long settled) give the water
  // level of each pipe: the mean of its two node depths above its invert.
  // A pipe's invert in its cell is the cell's ground less the pipe's mean
  // cover: pipe 1 (ends 3.0 and 3.5 m deep) 100.3 - 3.25, pipe 2 (ends 3.5
  // and 2.4 m deep) 100.6 - 2.95.
  const std::vector<double> heads = last_block(read_file(dir / "pipe.head"));
  ASSERT_EQ(heads.size(), 3u);
  const double depth[3] = {heads[0] - 97.0, heads[1] - 96.8, heads[2] - 96.6};
  for (double y : depth) {
    EXPECT_GT(y, 0.0);
    EXPECT_LT(y, 0.3);
  }
  const double invert[2] = {97.05, 97.65};
  double hand[2];
  for (int p = 0; p < 2; ++p) {
    const double level = invert[p] + (depth[p] + depth[p + 1]) * 0.5;
    hand[p] = drain_inflow(99.5 - level, invert[p] - 90.0, 0.20, 15.0, 0.3, 20.0);
  }
  // About 3.2 and 2.1 litres a second; the file prints five decimals.
  EXPECT_NEAR(hand[0], 0.00322, 0.00001);
  EXPECT_NEAR(hand[1], 0.00210, 0.00001);
  const std::vector<double> tile = last_block(read_file(dir / "pipe.tile"));
  ASSERT_EQ(tile.size(), 3u);
  EXPECT_NEAR(tile[0], hand[0], 0.000006);
  EXPECT_NEAR(tile[1], hand[1], 0.000006);

  // Three hours of that inflow is what the summary books as groundwater to
  // tile drains; the network gives it back to the outlet cell or holds it.
  const std::string summary = read_file(dir / "summary.txt");
  const double to_tiles = value_after(summary, "Volume of groundwater to tile drains");
  EXPECT_NEAR(to_tiles, (hand[0] + hand[1]) * 3 * 3600, 0.003 * to_tiles);
  EXPECT_NEAR(value_after(summary, "volume of gw to tile drains:"), to_tiles, 0.05);
  const double back = value_after(summary, "Volume of subsurface drains to overland");
  const double held = value_after(summary, "volume remaining in drains:");
  EXPECT_NEAR(back + held, to_tiles, 0.005 * to_tiles);
}

// The same project without the water table (and so without the groundwater
// model): the leaky pipes take nothing, every tile total stays 0.
TEST(SewerRun, WithoutAWaterTableTheTileTotalsStayZero) {
  temp_dir dir;
  const e2e_result r = run_tile(dir, {"WATER_TABLE", "AQUIFER_BOTTOM", "GW_"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string summary = read_file(dir / "summary.txt");
  EXPECT_EQ(value_after(summary, "Volume of groundwater to tile drains"), 0.0);
  EXPECT_EQ(value_after(summary, "volume of gw to tile drains:"), 0.0);
  // Only the film the dry pipes keep at their depth floor reaches the outlet.
  EXPECT_LT(value_after(summary, "Volume of subsurface drains to overland"), 0.05);
  const std::string tile = read_file(dir / "pipe.tile");
  std::size_t blocks = 0;
  for (std::size_t at = tile.find("\nTS    "); at != std::string::npos;) {
    const std::size_t next = tile.find("\nTS    ", at + 1);
    ++blocks;
    EXPECT_EQ(last_block(tile.substr(at, next - at)), (std::vector<double>{0.0, 0.0, -999.999}));
    at = next;
  }
  EXPECT_EQ(blocks, 19u);
}

// With the water table but without the groundwater model there is no
// aquifer bottom: the leaky pipes take nothing, and the run says so.
TEST(SewerRun, LeakyPipesWithoutAnAquiferBottomAreNamed) {
  const std::string warning =
      "Warning: the leaky pipes of the storm-sewer network take no groundwater: the aquifer bottom is read only with "
      "GW_SIMULATION or the Richards method.\n";
  temp_dir without;
  const e2e_result r = run_tile(without, {"GW_"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(warning), std::string::npos) << r.out;
  EXPECT_EQ(value_after(read_file(without / "summary.txt"), "Volume of groundwater to tile drains"), 0.0);
  temp_dir with;
  EXPECT_EQ(run_tile(with, {}).out.find(warning), std::string::npos);
}

// A pipe long enough for the flow to settle between its ends: the interior
// node of two 1000 m pipes of 0.3 m at 1 % (n 0.013) carrying 0.072 m3/s
// runs at Manning's normal depth, found here from the circle's closed-form
// area and wetted perimeter. Beside its friction every pipe loses v^2/g
// (loss coefficient 1), whatever its length: that lifts the depth by under
// 1 % here, by some 4 % on 200 m pipes, and on steady.prj's 20 m pipes it
// exceeds their fall, so no normal depth can form there.
TEST(SewerRun, SteadyFlowInALongPipeRunsAtNormalDepth) {
  const double D = 0.3, Q = 0.072;
  const auto manning = [&](double y) {
    const double theta = 2.0 * std::acos(1.0 - 2.0 * y / D);
    const double area = D * D / 8.0 * (theta - std::sin(theta)), perimeter = D * theta / 2.0;
    return area * std::pow(area / perimeter, 2.0 / 3.0) * std::sqrt(0.01) / 0.013;
  };
  double lo = 0.0, hi = 0.9 * D;
  for (int i = 0; i < 60; ++i) (manning(0.5 * (lo + hi)) < Q ? lo : hi) = 0.5 * (lo + hi);
  const double normal = 0.5 * (lo + hi);
  EXPECT_NEAR(normal, 0.1929, 0.0001);

  temp_dir dir;
  const e2e_result r = run_in(dir, {"steady.prj"},
                              {{"network.sl", read_file(fs::path(fixture) / "long_pipe.sl")},
                               {"steady.prj", read_file(fs::path(fixture) / "steady.prj") + "PIPE_HEAD pipe.head\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  const auto rows = flow_lines(read_file(dir / "superlink_flows.out"));
  ASSERT_FALSE(rows.empty());
  EXPECT_NEAR(rows.back()[3], Q, 0.0005);
  EXPECT_NEAR(rows.back()[4], Q, 0.0005);
  const std::vector<double> heads = last_block(read_file(dir / "pipe.head"));
  ASSERT_EQ(heads.size(), 3u);
  const double interior = heads[1] - 87.0;
  EXPECT_GT(interior, normal);
  EXPECT_NEAR(interior, normal, 0.015 * normal);
  // The upper pipe is uniform: its upstream node stands as deep.
  EXPECT_NEAR(heads[0] - 97.0, interior, 0.001);
}

// A node's plan area holds water and makes none: the film of 0.1 mm the dry
// network starts with is its first store in every balance, so the event's
// and the run's balances close within 0.001 % at every area from 0.5 m2 to
// the largest a network file may give (100,000 m2). The film was once booked
// on the way out only: 5 m3 made at 50,000 m2 (-0.236 %).
TEST(SewerRun, ANodesPlanAreaMakesNoWater) {
  for (const char* area : {"0.5", "500", "5000", "50000", "100000"}) {
    SCOPED_TRACE(std::string("plan area ") + area);
    std::string sl = read_file(fs::path(fixture) / "network.sl");
    const std::string node = "NODE 2 100.3 96.8 ";
    sl.replace(sl.find(node + "0.5"), node.size() + 3, node + area);
    temp_dir dir;
    const e2e_result r = run_in(dir, {"steady.prj"}, {{"network.sl", sl}});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string summary = read_file(dir / "summary.txt");
    EXPECT_LT(std::fabs(value_after(summary, "mass conservation error:")), 0.001) << summary;
    EXPECT_LT(std::fabs(value_after(summary, "Overall mass balance error =")), 0.001) << summary;
    EXPECT_LT(std::fabs(value_after(summary, "Subsurface drain mass bal error m^3=")), 0.01) << summary;
  }
}

// The surcharged trunk (sewer_regimes/surcharge.prj) under ten times its
// rain: without HIGH_HEAD_RELEASE its inlet takes water whatever the head in
// its junction, which stood hundreds of metres above the ground of 100 m.
// The event's warnings name the junction, what it took while its head stood
// above its ground, how long and how high; with the card the junction gives
// its water back to its cell instead, and nothing is said.
TEST(SewerRun, AnInletTakingWaterWhileItsJunctionStandsAboveTheGroundIsNamed) {
  const text_edits rain = {{"RAIN_INTENSITY      39.6", "RAIN_INTENSITY      396"}};
  {
    temp_dir dir;
    const e2e_result r = run_fixture_project(dir.path(), "sewer_regimes", "surcharge.prj", rain);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string summary = read_file(dir.path() / "summary.txt");
    const std::string named = "Warning: inlet superjunction 1 took ";
    ASSERT_NE(summary.find(named), std::string::npos) << summary;
    EXPECT_NE(r.out.find(named), std::string::npos);
    const std::size_t at = summary.find(named) + named.size();
    const double above = std::strtod(summary.c_str() + at, nullptr);
    const double all = value_after(summary.substr(at), "m3 of its ");
    EXPECT_GT(above, 0.5 * all);
    EXPECT_NE(summary.find("while its head stood above its ground (100 m), for "), std::string::npos);
    EXPECT_GT(value_after(summary, "in all, up to "), 1.0);
  }
  {
    temp_dir dir;
    const e2e_result r =
        run_fixture_project(dir.path(), "sewer_regimes", "surcharge.prj", {rain[0], {"", "HIGH_HEAD_RELEASE\n"}});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file(dir.path() / "summary.txt").find("Warning: inlet superjunction"), std::string::npos);
  }
}

// A refused network value writes over nothing the user had: the files of a
// run before it stay byte for byte, the refused run's summary beside them.
TEST(SewerRun, ARefusedPlanAreaLeavesTheEarlierRunsFiles) {
  temp_dir dir;
  ASSERT_EQ(run_in(dir, {"steady.prj"}).status, 0);
  const auto before = files_of(dir.path());
  std::string sl = read_file(dir / "network.sl");
  sl.replace(sl.find("NODE 2 100.3 96.8 0.5"), 21, "NODE 2 100.3 96.8 1e6");
  write_file(dir / "network.sl", sl);
  e2e_case c;
  c.args = {"steady.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("the plan area 1e+06 m2 is above 100000 m2"), std::string::npos) << r.out;
  auto after = files_of(dir.path());
  after["network.sl"] = before.at("network.sl");
  EXPECT_NE(after["summary.txt.refused"].find("the plan area 1e+06 m2"), std::string::npos);
  after.erase("summary.txt.refused");
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace torva_test
