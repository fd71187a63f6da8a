// Calibration on sediment (card OPTIMIZE_SED) through the real binary: the
// lake project of tests/data/chan_sediment, where wash load from the stream
// link above the lake (link 1) passes the lake and its structure and joins
// the tributary's (link 4) in the outlet link (link 5), run with the sediment
// locations and the cards of tests/data/optimize_sed: link 1 node 2, link 4
// node 2 and the outlet node, link 5 node 2.
#include <gtest/gtest.h>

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

const fs::path data = TORVA_TEST_DATA;

e2e_result run_sed_optim(const temp_dir& dir, const std::vector<std::string>& args, const std::string& extra = "") {
  fs::copy(data / "chan_sediment", dir.path(), fs::copy_options::recursive);
  fs::copy(data / "optimize_sed", dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  if (!extra.empty()) set_cards(dir / "sed_optim.prj", extra);
  e2e_case c;
  c.args = args;
  return run_torva(c, dir.path().string());
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> out;
  for (double v; in >> v;) out.push_back(v);
  return out;
}

double summary_value(const std::string& summary, const std::string& label) {
  const std::size_t at = summary.find(label);
  return at == std::string::npos ? -1.0 : std::strtod(summary.c_str() + at + label.size(), nullptr);
}

TEST(OptimizeSediment, EventLineHoldsTheWashLoadAtTheOutletAndEveryLocation) {
  temp_dir dir;
  const e2e_result r = run_sed_optim(dir, {"sed_optim.prj"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string line = first_line(read_file(dir / "sed_optim.out"));
  const std::vector<double> v = numbers(line);
  ASSERT_EQ(v.size(), 9u) << line;  // event, outlet pair, three location pairs
  EXPECT_EQ(v[0], 1.0);
  const std::string summary = read_file(dir / "summary.txt");
  EXPECT_NEAR(v[1], summary_value(summary, "Maximum rate of wash-load discharge:"), 1e-6);
  EXPECT_NEAR(v[2], summary_value(summary, "Event wash-load outlet discharge:"), 1e-3);
  EXPECT_GT(v[2], 0.1);
  // "%d %9.6lf %13.3lf" for the outlet, "%9.6lf %13.3lf" per location.
  char outlet[64];
  std::snprintf(outlet, sizeof outlet, "%9.6lf %13.3lf", v[1], v[2]);
  EXPECT_EQ(line.rfind(std::string("1 ") + outlet, 0), 0u) << line;
  // The outlet node as a location reads what the outlet reads.
  EXPECT_TRUE(line.ends_with(outlet)) << line;
  // Link 1 (through the lake and the structure) and the tributary each carry
  // a part of what leaves the outlet.
  for (int k : {3, 4, 5, 6}) EXPECT_GT(v[k], 0.0) << line;
  EXPECT_LE(v[3], v[1]);
  EXPECT_LE(v[5], v[1]);
  EXPECT_LE(v[4] + v[6], v[2] + 1e-3) << line;
}

TEST(OptimizeSediment, SedimentValuesAreNeverConvertedToCubicFeet) {
  temp_dir metric, feet;
  ASSERT_EQ(run_sed_optim(metric, {"sed_optim.prj"}).status, 0);
  ASSERT_EQ(run_sed_optim(feet, {"sed_optim.prj"}, "QOUT_CFS\n").status, 0);
  EXPECT_EQ(first_line(read_file(metric / "sed_optim.out")), first_line(read_file(feet / "sed_optim.out")));
}

TEST(OptimizeSediment, WithoutChannelSedimentTheRunWarnsThatTheValuesStayZero) {
  temp_dir dir;
  fs::copy(data / "channel_runs", dir.path(), fs::copy_options::recursive);
  set_cards(dir / "trap.prj", "OPTIMIZE optim.out\nOPTIMIZE_SED\n");
  const e2e_result r = run_torva(e2e_case{.args = {"trap.prj"}}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Warning: OPTIMIZE_SED without channel sediment transport"), std::string::npos) << r.out;
  EXPECT_EQ(first_line(read_file(dir / "optim.out")), "1  0.000000         0.000");
}

// A trial scores the wash load: observations copied (rounded) from the
// event line give a cost near 0, where discharges would give a cost of
// thousands.
TEST(OptimizeSediment, MonteCarloTrialScoresTheWashLoadOfEveryLocation) {
  temp_dir dir;
  const e2e_result r = run_sed_optim(dir, {"-m", "sed_mc.in"});
  ASSERT_EQ(r.status, 0) << r.out;
  std::istringstream best(read_file(dir / "0000_best.out"));
  double cost = -1.0;
  best >> cost;
  EXPECT_GE(cost, 0.0);
  // The two locations' peaks, near 2e-6 m3/s, keep one digit in the line's six
  // decimals: their rounding alone costs up to about 0.2 each.
  EXPECT_LT(cost, 0.5) << read_file(dir / "0000_0_obs.log");
  EXPECT_EQ(numbers(first_line(read_file(dir / "0000_sed_optim.out"))).size(), 9u);
}

}  // namespace
}  // namespace torva_test
