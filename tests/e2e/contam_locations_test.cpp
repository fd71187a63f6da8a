// The constituents' location series through the real binary (cards
// OUT_CON_LOCATION and OUT_MASS_LOCATION with IN_HYD_LOCATION), on the
// steady stream of tests/data/chan_contam: 1 m3/s through two trapezoid links
// holding 200 g/m3 of a decaying tracer (k = 5e-4 /s), clean water entering
// at the head, a line every 30 s step for two minutes.
//
// Oracles: every node starts at C0, so the first line holds C0 at each
// location; clean water then dilutes the head node while the outlet node
// only decays (clean water is far upstream), close to C0 e^(-kt); the mass
// file gives the dissolved mass rate past the node over the step, between the
// location's discharge (OUT_HYD_LOCATION, the same times) times its
// concentration at the step's start and at its end; its first line, before
// any step, the discharge times the concentration.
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

const std::string fixture = std::string(TORVA_TEST_DATA) + "/chan_contam";

// The head node of link 1 and the outlet node, the last of link 2.
constexpr const char* two_locations = "2\n1 1\n2 3\n";

e2e_result run_decay(temp_dir& dir, const std::string& cards, const std::string& list = two_locations) {
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  write_file(dir / "nodes.txt", list);
  set_cards(dir / "decay.prj", "HYD_FREQ 0.5\nIN_HYD_LOCATION nodes.txt\nOUT_HYD_LOCATION q.out\n" + cards);
  e2e_case c;
  c.args = {"decay.prj"};
  return run_torva(c, dir.path().string());
}

// The lines of a series file, each split into its numbers.
std::vector<std::vector<double>> series(const fs::path& file) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(read_file(file));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<double> row;
    for (double x; words >> x;) row.push_back(x);
    rows.push_back(row);
  }
  return rows;
}

TEST(ContamLocationsE2E, ConcentrationAndMassAtTheListedNodes) {
  temp_dir dir;
  const e2e_result r = run_decay(dir, "OUT_CON_LOCATION conc.out\nOUT_MASS_LOCATION mass.out\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto q = series(dir / "q.out");
  const auto conc = series(dir / "conc.out");
  const auto mass = series(dir / "mass.out");
  // One line per hydrograph time, as the outlet hydrograph has.
  const auto outlet = series(dir / "outlet.hyd");
  ASSERT_FALSE(outlet.empty());
  ASSERT_EQ(conc.size(), outlet.size());
  ASSERT_EQ(mass.size(), outlet.size());
  ASSERT_EQ(q.size(), outlet.size());
  const double c0 = 200.0, k = 43.2 / 86400.0;
  for (std::size_t l = 0; l < conc.size(); ++l) {
    SCOPED_TRACE(l);
    // The time, then one value per location for the one constituent.
    ASSERT_EQ(conc[l].size(), 3u);
    ASSERT_EQ(mass[l].size(), 3u);
    ASSERT_EQ(q[l].size(), 3u);
    EXPECT_EQ(conc[l][0], q[l][0]);
    EXPECT_EQ(mass[l][0], q[l][0]);
    const double t = conc[l][0] * 60.0;
    if (l == 0) {
      EXPECT_EQ(conc[l][1], c0);
      EXPECT_EQ(conc[l][2], c0);
      // Before any transport step the rate is the discharge times the
      // concentration the lines beside it give.
      for (std::size_t i = 1; i <= 2; ++i) {
        EXPECT_NEAR(mass[l][i], q[l][i] * conc[l][i], 1e-5 + 1e-4 * mass[l][i]) << "location " << i;
      }
      continue;
    }
    EXPECT_NEAR(conc[l][2], c0 * std::exp(-k * t), 0.02 * c0);
    // The head takes clean water: well below the outlet, and falling.
    EXPECT_LT(conc[l][1], 0.9 * conc[l][2]);
    EXPECT_LT(conc[l][1], conc[l - 1][1]);
    // The rate over the step lies between the discharge times the node's
    // concentrations at the step's start and end.
    for (std::size_t i = 1; i <= 2; ++i) {
      EXPECT_GE(mass[l][i], q[l][i] * std::min(conc[l - 1][i], conc[l][i]) - 1e-5) << "location " << i;
      EXPECT_LE(mass[l][i], q[l][i] * std::max(conc[l - 1][i], conc[l][i]) + 1e-5) << "location " << i;
    }
  }
  EXPECT_GT(conc.back()[0], 1.9);  // the lines run to the two minutes
}

TEST(ContamLocationsE2E, AContinuedRunsFirstLineGivesItsFlowTimesItsConcentration) {
  // A run goes on from the channel state another left after two minutes: its
  // first line, before any of its own steps, finds 1 m3/s at both locations
  // and gives that discharge times the concentration beside it, not 0.
  temp_dir first, second;
  ASSERT_EQ(run_decay(first, "WRITE_CHAN_HOTSTART hot\n").status, 0);
  fs::copy(fixture, second.path(), fs::copy_options::recursive);
  write_file(second / "nodes.txt", two_locations);
  for (const char* name : {"hot.dht", "hot.qht", "hot.constituents"}) fs::copy_file(first / name, second / name);
  set_cards(second / "decay.prj",
            "HYD_FREQ 0.5\nIN_HYD_LOCATION nodes.txt\nOUT_HYD_LOCATION q.out\nREAD_CHAN_HOTSTART hot.dht\n"
            "START_TIME 0 2\nOUT_CON_LOCATION conc.out\nOUT_MASS_LOCATION mass.out\n");
  e2e_case c;
  c.args = {"decay.prj"};
  const e2e_result run = run_torva(c, second.path().string());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const auto q = series(second / "q.out");
  const auto conc = series(second / "conc.out");
  const auto mass = series(second / "mass.out");
  ASSERT_FALSE(q.empty() || conc.empty() || mass.empty());
  ASSERT_EQ(mass[0].size(), 3u);
  for (std::size_t i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(q[0][i], 1.0, 1e-3);
    EXPECT_GT(conc[0][i], 50.0);  // the carried tracer, decayed and diluted for two minutes
    EXPECT_NEAR(mass[0][i], q[0][i] * conc[0][i], 1e-4 * mass[0][i] + 1e-5);
  }
}

TEST(ContamLocationsE2E, WithoutChannelConstituentsTheLinesKeepTheTimeAlone) {
  // No CHAN_CON_TRANS: the nodes carry no constituent, so each line is the
  // time column alone, as location files of a run without channels are.
  temp_dir dir;
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  std::string project = read_file(dir / "decay.prj");
  for (const char* card : {"CHAN_CON_TRANS\n", "INIT_CHAN_CONC      200.0\n", "CHAN_DECAY_COEF     43.2\n"}) {
    const std::size_t at = project.find(card);
    ASSERT_NE(at, std::string::npos) << card;
    project.erase(at, std::string(card).size());
  }
  write_file(dir / "nodes.txt", two_locations);
  // The point source's line holds its discharge alone: no constituent value.
  write_file(dir / "inflow.src", "NUMPT 1\nPOINT 1 1 1.0\nNRPDS 0\n");
  write_file(dir / "decay.prj",
             with_cards(project, "HYD_FREQ 0.5\nIN_HYD_LOCATION nodes.txt\nOUT_HYD_LOCATION q.out\n"
                                 "OUT_CON_LOCATION conc.out\nOUT_MASS_LOCATION mass.out\n"));
  e2e_case c;
  c.args = {"decay.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto outlet = series(dir / "outlet.hyd");
  for (const char* name : {"conc.out", "mass.out"}) {
    const auto rows = series(dir / name);
    ASSERT_EQ(rows.size(), outlet.size()) << name;
    for (const auto& row : rows) EXPECT_EQ(row.size(), 1u) << name;
  }
}

TEST(ContamLocationsE2E, AnOutputThatCannotBeOpenedNamesItAndTheList) {
  // Both cards fail with the concentration-location message, naming the
  // output file and the hydrograph location list; the run stops at set-up.
  for (const char* card : {"OUT_CON_LOCATION", "OUT_MASS_LOCATION"}) {
    SCOPED_TRACE(card);
    temp_dir dir;
    const e2e_result r = run_decay(dir, std::string(card) + " no_dir/series.out\n");
    EXPECT_NE(r.status, 0);
    const std::string text = r.out + r.err;
    EXPECT_NE(text.find("Error: Can't open concentration location output file: no_dir/series.out\n"
                        "You specify the name of the output file which will contain the concentration\n"
                        "ordinates at the points specified in the file nodes.txt\n"),
              std::string::npos)
        << text;
    EXPECT_FALSE(fs::exists(dir / "outlet.hyd") && !read_file(dir / "outlet.hyd").empty());
  }
}

}  // namespace
}  // namespace torva_test
