// A run with channels split by its hot starts goes on as if it had not
// stopped (tests/data/channel_chain): five cells of 1 ha over Green-Ampt
// soil drained by two trapezoid links under 60 mm/h for half an hour, split
// in the storm (20 min), after it (40 min) or at both; and a channel lake
// emptying through a rating curve into a trapezoid link over six hours,
// split at 150 min and again at 240. Each run writes the channel pair, the
// overland map and the soil-moisture map with its state file; the next reads
// them. The channel pair and the lakes' lines are written in full, so the
// chain goes on bit for bit: its last run leaves the hot starts the whole
// run leaves, byte for byte, and its totals and stores are the whole run's
// to the summary's last digit.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace channel_chain {
namespace {

namespace fs = std::filesystem;

const fs::path fixture = fs::path(TORVA_TEST_DATA) / "channel_chain";

struct chain_row {
  const char* name;
  const char* project;
  const char* rain;           // the gauge file of a run starting at minute m: <rain><m>.txt
  int end_min;                // the whole run's length
  std::vector<int> splits;    // where one run ends and the next starts, minutes
};

const chain_row rows[] = {
    {"stream_mid_storm", "chan.prj", "rain_", 60, {20}},
    {"stream_after_the_storm", "chan.prj", "rain_", 60, {40}},
    {"stream_three_runs", "chan.prj", "rain_", 60, {20, 40}},
    {"lake", "lake.prj", "lake_rain_", 360, {150}},
    {"lake_three_runs", "lake.prj", "lake_rain_", 360, {150, 240}},
};

void PrintTo(const chain_row& r, std::ostream* os) { *os << r.name; }

// A copy of the fixture in `dir` running `minutes` from minute `start`; a
// run that `reads` takes the hot starts under the fixture's names and writes
// its own as chan_next, ov_next.map and sm_next.map.
void prepare(const chain_row& r, const fs::path& dir, int start, int minutes, bool reads) {
  fs::copy(fixture, dir, fs::copy_options::recursive);
  fs::copy_file(fixture / (r.rain + std::to_string(start) + ".txt"), dir / "rain.txt");
  const fs::path project = dir / r.project;
  std::string text = read_file(project);
  std::string cards = "TOT_TIME " + std::to_string(minutes) + "\nSTART_TIME " + std::to_string(start / 60) + " " +
                      std::to_string(start % 60) + "\n";
  if (reads) {
    text = std::regex_replace(text, std::regex("WRITE_(SM|OV|CHAN)_HOTSTART"), "READ_$1_HOTSTART");
    cards += "WRITE_CHAN_HOTSTART chan_next\nWRITE_OV_HOTSTART ov_next.map\nWRITE_SM_HOTSTART sm_next.map\n";
  }
  write_file(project, with_cards(text, cards));
}

// The files a run leaves for the next: as the first run and the whole run
// name them, as a chained run names them.
struct hot_start_file {
  const char* first;
  const char* chained;
};
const hot_start_file hot_start_files[] = {{"chan_hot.dht", "chan_next.dht"},
                                          {"chan_hot.qht", "chan_next.qht"},
                                          {"ov_hot.map", "ov_next.map"},
                                          {"sm_hot.map", "sm_next.map"},
                                          {"sm_hot.map.state", "sm_next.map.state"}};

void take_hot_starts(const fs::path& before, const fs::path& run, bool first) {
  for (const hot_start_file& f : hot_start_files)
    fs::copy_file(before / (first ? f.first : f.chained), run / f.first, fs::copy_options::overwrite_existing);
}

// Summed over the chain's runs, or the last run's store.
struct compared {
  const char* label;
  bool summed;
};
const compared compared_values[] = {
    {"Total amount of discharge=", true},      {"Total amount of infiltration=", true},
    {"Final volume on surface=", false},       {"Final volume in channels=", false},
    {"Final volume in perennial lakes", false}, {"Final volume in soils=", false},
};

class ChannelChain : public ::testing::TestWithParam<chain_row> {};

TEST_P(ChannelChain, ChainedRunsLeaveTheWholeRunsHotStartsAndTotals) {
  const chain_row& r = GetParam();
  temp_dir dir;
  prepare(r, dir / "whole", 0, r.end_min, false);
  const std::string all = run_summary(dir / "whole", r.project);
  std::vector<int> starts = {0};
  starts.insert(starts.end(), r.splits.begin(), r.splits.end());
  std::vector<std::string> chain;
  for (std::size_t n = 0; n < starts.size() && !HasFailure(); ++n) {
    const fs::path run = dir / ("run" + std::to_string(n + 1));
    const int until = n + 1 < starts.size() ? starts[n + 1] : r.end_min;
    prepare(r, run, starts[n], until - starts[n], n > 0);
    if (n > 0) take_hot_starts(dir / ("run" + std::to_string(n)), run, n == 1);
    chain.push_back(run_summary(run, r.project));
  }
  if (HasFailure()) return;
  ASSERT_GT(global_total(all, "Total amount of discharge="), 100.0) << all;
  for (const compared& c : compared_values) {
    double split = 0.0;
    if (c.summed)
      for (const std::string& s : chain) split += global_total(s, c.label);
    else
      split = global_total(chain.back(), c.label);
    // To the summary's last digit: half a hundredth for each value summed.
    const double printed = 0.005 * (c.summed ? static_cast<double>(chain.size()) + 1.0 : 1.0) + 1e-9;
    EXPECT_NEAR(split, global_total(all, c.label), printed) << c.label << "\n" << chain.back();
  }
  const fs::path last = dir / ("run" + std::to_string(chain.size()));
  for (const hot_start_file& f : hot_start_files) {
    const std::string whole = read_file(dir / "whole" / f.first), chained = read_file(last / f.chained);
    EXPECT_FALSE(whole.empty()) << f.first;
    EXPECT_EQ(chained, whole) << f.chained << " against the whole run's " << f.first;
  }
}

INSTANTIATE_TEST_SUITE_P(Splits, ChannelChain, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace channel_chain
}  // namespace torva_test
