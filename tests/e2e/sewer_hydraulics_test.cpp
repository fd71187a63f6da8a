// The storm sewer's hydraulics through the real binary, against the reference
// figures and closed forms: a dendritic network whose branches join at two
// manholes (tests/data/sewer_dendritic: three branches of four 0.45 m pipes,
// a 0.75 m trunk to a free outfall) in steady flow, at 1.04 times a branch's
// full-pipe flow and under a storm; and a flat pipe, an adverse one and two
// steep ones to a free outfall (tests/data/sewer_adverse), the adverse pipe
// given whole, as 5 pipes of 10 m and as 10 pipes of 5 m.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

struct sewer_run {
  e2e_result result;
  // Blocks of head.lnd, each a row per superlink of the node heads (m).
  std::vector<std::vector<std::vector<double>>> blocks;
  std::vector<std::vector<double>> flows;  // call, VtoSL, VtoTORVA, QtoSL, QtoTORVA, VfromHead, VtoHead
  double in = 0.0, made = 0.0;
};

// Runs `project` of the fixture folder, its network file replaced by `network`
// (name, text) when given and the project edited by `edits`; `superlinks` rows
// make a block of head.lnd.
sewer_run run_sewer(const std::string& fixture, const std::string& project, std::size_t superlinks,
                    const std::vector<std::pair<std::string, std::string>>& network = {},
                    const text_edits& edits = {}) {
  temp_dir dir;
  sewer_run r;
  r.result = run_fixture_project(dir.path(), fixture, project, edits, network);
  if (r.result.status != 0) return r;
  std::vector<std::vector<double>> block;
  for (const std::vector<double>& row : number_rows(read_file(dir / "head.lnd"))) {
    if (row.size() < 3) continue;
    std::vector<double> heads;
    for (std::size_t i = 2; i < row.size(); i += 2) heads.push_back(row[i]);
    block.push_back(heads);
    if (block.size() == superlinks) r.blocks.push_back(block), block.clear();
  }
  for (const std::vector<double>& row : number_rows(read_file(dir / "superlink_flows.out")))
    if (row.size() == 7) r.flows.push_back(row);
  const std::string summary = read_file(dir / "summary.txt");
  r.in = summary_number(summary, "Volume of overland to subsurface drains", "Volume of overland to subsurface drains");
  r.made = summary_number(summary, "Subsurface drain continuity error m^3=", "Subsurface drain continuity error m^3=");
  return r;
}

// The network keeps its water: within 0.1 % of its inflow, no warning.
void expect_conserved(const sewer_run& r) {
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  EXPECT_EQ(r.result.out.find("Warning: the storm-sewer network"), std::string::npos) << r.result.out;
  EXPECT_GT(r.in, 100.0);
  EXPECT_LE(std::fabs(r.made), 1e-3 * r.in);
}

// Inverts of the dendritic network's nodes as read, per superlink.
const std::vector<std::vector<double>> dendritic_inverts = {{91.72, 91.47, 91.22, 90.97, 90.72},
                                                            {91.68, 91.44, 91.20, 90.96, 90.72},
                                                            {91.44, 91.20, 90.96, 90.72, 90.48},
                                                            {90.72, 90.48},
                                                            {90.48, 90.24, 90.00}};

struct depth_case {
  const char* name;
  std::size_t superlink, node;  // from 1, nodes as read
  double reference;             // depth above the node's invert (m)
};

// The inlets, the last inner node of each branch and the two manholes: JA
// (where branches A and B end and the trunk's first superlink starts) and
// JB (where branch C and that superlink end).
const depth_case dendritic_depths[] = {
    {"inlet IA", 1, 1, 0.2565},         {"inlet IB", 2, 1, 0.2424},         {"inlet IC", 3, 1, 0.2758},
    {"last node of A", 1, 4, 0.2589},   {"last node of B", 2, 4, 0.2466},   {"last node of C", 3, 4, 0.2849},
    {"JA", 4, 1, 0.3138},               {"JB", 5, 1, 0.3892},
};

double depth(const std::vector<std::vector<double>>& block, std::size_t superlink, std::size_t node) {
  return block[superlink - 1][node - 1] - dendritic_inverts[superlink - 1][node - 1];
}

// In steady flow (0.375 m3/s) every depth stands within 5 % of the reference
// figures, and where a branch ends in a manhole below the water there, its
// end meets the manhole's water at its level: no velocity head is added.
TEST(SewerHydraulics, ADendriticNetworksJunctionsAndNodesStandAtTheReferenceDepths) {
  const sewer_run r = run_sewer("sewer_dendritic", "steady.prj", 5);
  expect_conserved(r);
  ASSERT_FALSE(r.blocks.empty());
  ASSERT_GT(r.flows.size(), 60u);
  for (std::size_t i = r.flows.size() - 60; i < r.flows.size(); ++i)
    EXPECT_NEAR(r.flows[i][2], r.flows[i][1], 0.01 * r.flows[i][1]);
  const auto& last = r.blocks.back();
  for (const depth_case& c : dendritic_depths)
    EXPECT_NEAR(depth(last, c.superlink, c.node), c.reference, 0.05 * c.reference) << c.name;
  EXPECT_NEAR(last[0][4], last[3][0], 1e-4);  // branch A's end and JA
  EXPECT_NEAR(last[1][4], last[3][0], 1e-4);  // branch B's end and JA
  EXPECT_NEAR(last[2][4], last[4][0], 1e-4);  // branch C's end and JB
  EXPECT_NEAR(last[3][1], last[4][0], 1e-4);  // the first trunk superlink's end and JB
}

// Under 100 mm/h for 20 minutes the outfall peaks at the reference figure's
// 0.6192 m3/s near 24.6 min, and inlet IA at its 0.3832 m.
TEST(SewerHydraulics, ADendriticNetworkUnderAStormPeaksAsTheReferenceDoes) {
  const sewer_run r = run_sewer("sewer_dendritic", "storm.prj", 5);
  expect_conserved(r);
  double q = 0.0, minutes = 0.0, ia = 0.0;
  for (const std::vector<double>& f : r.flows)
    if (f[4] > q) q = f[4], minutes = (10.0 * f[0] + 5.0) / 60.0;
  for (const auto& block : r.blocks) ia = std::max(ia, depth(block, 1, 1));
  EXPECT_NEAR(q, 0.6192, 0.05 * 0.6192);
  EXPECT_NEAR(minutes, 24.58, 1.0);
  EXPECT_NEAR(ia, 0.3832, 0.05 * 0.3832);
}

// At a long step the first update hands minutes of the cells' water to the
// 1 m2 inlets at once: heads jump by metres within a fraction of a second.
// Every sub-step that still makes water closes each node's and junction's
// own continuity, so the network keeps its water at the step a user picks.
// The surface and the network now take such a step in slices of a minute,
// the step's rain coming on slice by slice, so the inlets take in what a
// short step's do (10 s: 1,190.1 and 423.1 m3); with the step's rain on the
// cells at its start they took 1,194.7 and 469.4.
TEST(SewerHydraulics, NetworksUnderAStormKeepTheirWaterAtLongSteps) {
  const struct {
    const char* fixture;
    const char* project;
    std::size_t superlinks;
    const char* step;
    double inflow;  // m3
  } cases[] = {
      {"sewer_dendritic", "storm.prj", 5, "300", 1192.0},
      {"sewer_adverse", "fa.prj", 3, "3600", 425.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " at " + c.step + " s");
    const sewer_run r = run_sewer(c.fixture, c.project, c.superlinks, {},
                                  {{"TIMESTEP            10", std::string("TIMESTEP            ") + c.step}});
    expect_conserved(r);
    EXPECT_NEAR(r.in, c.inflow, 0.5);
  }
}

// At 1.04 times branch A's full-pipe flow (0.209 m3/s into each inlet),
// branch A carries it part full, its inlet at Manning's 0.387 m and every
// node below the 0.45 m crown; branch C, at 0.4 % gentler, carries at most
// 0.194 m3/s part full (1.076 times its full-pipe flow) and runs under
// pressure.
TEST(SewerHydraulics, ABranchCarriesItsFullPipeFlowPartFull) {
  const sewer_run r = run_sewer("sewer_dendritic", "full.prj", 5);
  expect_conserved(r);
  const auto& last = r.blocks.back();
  EXPECT_NEAR(depth(last, 1, 1), 0.387, 0.05 * 0.387);
  for (std::size_t k = 1; k <= 4; ++k) EXPECT_LT(depth(last, 1, k), 0.45) << k;
  EXPECT_GT(depth(last, 3, 1), 0.45);
}

// Area of a circle of diameter d filled to depth y.
double circle_area(double d, double y) {
  const double r = d / 2.0, th = std::acos(std::clamp((r - y) / r, -1.0, 1.0));
  return r * r * (th - std::sin(th) * std::cos(th));
}

// 0.05 m3/s through a flat pipe IN -> J2 (50 m, invert 95.0), an adverse one
// J2 -> J3 (50 m, 95.0 to 95.1) and two steep pipes to a free outfall: the
// water falls freely into J3 at critical depth, 0.1531 m, and the profile of
// gradually varied flow integrated up from there stands 0.345 m at J2 and
// 0.362 m at IN. However the adverse pipe is cut, the heads lie within 2 % of
// it, the energy line falls along the adverse pipe, and the network keeps its
// water.
TEST(SewerHydraulics, FlatAndAdversePipesStandOnTheClosedFormProfileWhateverTheCut) {
  const std::string data = std::string(TORVA_TEST_DATA) + "/sewer_adverse/";
  const struct {
    const char* name;
    std::string network;  // text of fa.net; empty keeps the fixture's
  } cases[] = {
      {"as given", ""},
      {"5 pipes of 10 m", read_file(data + "adverse10m.net")},
      {"10 pipes of 5 m", read_file(data + "adverse5m.net")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, std::string>> network;
    if (!c.network.empty()) network.emplace_back("fa.net", c.network);
    const sewer_run r = run_sewer("sewer_adverse", "fa.prj", 3, network);
    expect_conserved(r);
    const auto& last = r.blocks.back();
    EXPECT_NEAR(last[0][0] - 95.0, 0.362, 0.02 * 0.362);  // IN
    EXPECT_NEAR(last[1][0] - 95.0, 0.345, 0.02 * 0.345);  // J2
    const std::vector<double>& adverse = last[1];
    EXPECT_NEAR(adverse.back() - 95.1, 0.1531, 0.002 * 0.1531);
    const std::size_t n = adverse.size() - 1;
    double energy = 1e9;
    for (std::size_t k = 0; k <= n; ++k) {
      const double invert = 95.0 + 0.1 * static_cast<double>(k) / static_cast<double>(n);
      const double v = 0.05 / circle_area(0.45, adverse[k] - invert);
      const double e = adverse[k] + v * v / (2.0 * 9.81);
      EXPECT_LT(e, energy) << "node " << k + 1;
      energy = e;
    }
  }
}

}  // namespace
}  // namespace torva_test
