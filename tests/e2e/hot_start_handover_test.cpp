// What a soil hot start hands over that a run ended after its rain would
// not show: a first run that ends in the middle of its storm, with
// infiltration the soil zone has not yet taken; the water in transit to the
// aquifer at the first run's end; and the Richards nodes below the columns'
// deepest that the state file writes. The second run must start from all of
// it: its balances close, and every node the file gives is the node it
// writes again. The same for the seepage a routed stream or a channel lake
// moved and the aquifer had not yet taken, against one whole run too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

namespace fs = std::filesystem;

const fs::path fixture = fs::path(TORVA_TEST_DATA) / "hot_start";

e2e_result run_in(const fs::path& dir, const std::string& project) {
  e2e_case c;
  c.args = {project};
  return run_torva(c, dir.string());
}

// The first run of `project` for `minutes` in `first`; the second in
// `second` reads its soil, overland and head hot starts with `cards` set.
void chain_pair(const fs::path& first, const fs::path& second, const std::string& project, int minutes,
                const std::string& cards) {
  fs::copy(fixture, first, fs::copy_options::recursive);
  set_cards(first / project, "TOT_TIME " + std::to_string(minutes) + "\n");
  const e2e_result one = run_in(first, project);
  ASSERT_EQ(one.status, 0) << one.out;
  fs::copy(fixture, second, fs::copy_options::recursive);
  for (const char* f : {"sm_hot.map", "sm_hot.map.state", "ov_hot.map"}) fs::copy_file(first / f, second / f);
  fs::copy_file(first / "hotstart_file", second / "hot_heads.map");
  // The second run starts where the first ended.
  const std::string start = "START_TIME " + std::to_string(minutes / 60) + " " + std::to_string(minutes % 60) + "\n";
  set_cards(second / project, "READ_SM_HOTSTART sm_hot.map\nWRITE_SM_HOTSTART sm_out.map\nREAD_OV_HOTSTART "
                              "ov_hot.map\nWRITE_OV_HOTSTART ov_out.map\nWATER_TABLE hot_heads.map\n" +
                                  start + cards);
}

// The block of the water in transit to the aquifer that follows the cells' rows.
const std::string transit_block = "in_transit_to_aquifer";

// The cells' rows of a state file (after its five header lines, before the
// water in transit), each as its words.
std::vector<std::vector<std::string>> state_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (n <= 5) continue;
    if (line.starts_with(transit_block)) break;
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string w; words >> w;) row.push_back(w);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// The names on a state file's "fields" line (its fifth), in the order a
// row gives their values after the cell number.
std::vector<std::string> state_fields(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  for (int n = 1; n <= 5; ++n) std::getline(in, line);
  std::istringstream words(line);
  std::vector<std::string> names;
  std::string w;
  if (!(words >> w) || w != "fields") return names;
  while (words >> w) names.push_back(w);
  return names;
}

// Where a row (its cell number first) holds the field `name`, or 0 when the
// fields line has none.
std::size_t row_position(const std::vector<std::string>& fields, const std::string& name) {
  for (std::size_t j = 0; j < fields.size(); ++j)
    if (fields[j] == name) return j + 1;
  return 0;
}

// The number after `label` in the summary (its last occurrence), or NaN.
double last_value(const std::string& summary, const std::string& label) {
  const std::size_t at = summary.rfind(label);
  if (at == std::string::npos) return std::nan("");
  return std::strtod(summary.c_str() + at + label.size(), nullptr);
}

// The soil-zone methods: the first run ends 90 minutes into the two hours
// of rain, with what infiltrated since the zone last took its water in the
// state file; the second goes on through the rest of a storm.
class MidStormChain : public ::testing::TestWithParam<const char*> {};

TEST_P(MidStormChain, SecondRunStartsWithTheInfiltrationTheZoneHadNotTakenAndItsBalancesClose) {
  const std::string project = GetParam();
  temp_dir dir;
  chain_pair(dir / "first", dir / "second", project, 90, "TOT_TIME 120\n");
  if (HasFatalFailure()) return;
  // The case is one the storm had not left: water on its way into the zone.
  const std::string state = read_file(dir / "first" / "sm_hot.map.state");
  const std::size_t at = row_position(state_fields(state), "infiltration_not_in_zone_m");
  ASSERT_GT(at, 0u) << "the state file has no infiltration_not_in_zone_m field\n" << state.substr(0, 400);
  double not_taken = 0.0;
  for (const auto& row : state_rows(state)) {
    ASSERT_LT(at, row.size()) << row[0];
    not_taken += std::strtod(row[at].c_str(), nullptr);
  }
  ASSERT_GT(not_taken * 2500.0, 1.0) << "the first run left no infiltration for the zone to take";

  const e2e_result two = run_in(dir / "second", project);
  ASSERT_EQ(two.status, 0) << two.out;
  const std::string s1 = read_file(dir / "first" / "summary.txt"), s2 = read_file(dir / "second" / "summary.txt");
  EXPECT_NEAR(last_value(s2, "Initial volume in soils="), last_value(s1, "Final volume in soils="), 0.011) << s2;
  EXPECT_NEAR(last_value(s2, "Overall mass balance error ="), 0.0, 1e-4) << s2;
  EXPECT_NEAR(last_value(s2, "Simple soil moisture mass balance ="), 0.0, 1e-4) << s2;
}

INSTANTIATE_TEST_SUITE_P(Methods, MidStormChain, ::testing::Values("redist.prj", "layered.prj"),
                         [](const auto& info) {
                           const std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

// The water the first run left in transit to the aquifer (handed down by
// the soil, not yet taken by the aquifer's step) is the second run's water
// in transit at its start: its aquifer takes it at its first step, and both
// runs' balances close with it.
TEST(TransitHandOver, WaterInTransitAtTheFirstRunsEndIsTheSecondRunsAtItsStart) {
  temp_dir dir;
  chain_pair(dir / "first", dir / "second", "redist.prj", 720, "TOT_TIME 360\n");
  if (HasFatalFailure()) return;
  const e2e_result two = run_in(dir / "second", "redist.prj");
  ASSERT_EQ(two.status, 0) << two.out;
  const std::string s1 = read_file(dir / "first" / "summary.txt"), s2 = read_file(dir / "second" / "summary.txt");
  const double left = last_value(s1, "Final volume in transit to groundwater=");
  ASSERT_GT(std::fabs(left), 0.1) << "the first run left nothing in transit\n" << s1;
  EXPECT_NEAR(last_value(s2, "Initial volume in transit to groundwater="), left, 0.011) << s2;
  for (const std::string* s : {&s1, &s2}) {
    EXPECT_NEAR(last_value(*s, "Overall mass balance error ="), 0.0, 1e-4) << *s;
    EXPECT_NEAR(last_value(*s, "Simple soil moisture mass balance ="), 0.0, 1e-4) << *s;
  }
}

// The same for the stream seepage a routed channel moved since the aquifer's
// last (hourly) step: over the valley of subsurface_seams (a channel over
// the aquifer, 1-minute steps), the first run ends at 150 minutes with
// seepage in transit; the second, on its soil, overland and channel hot
// starts, books it at its start, its aquifer takes it, and its surface and
// overall balances close.
// The sum of the magnitudes of one column of a state file's transit block
// (its fields from 1, after the cell number: 4 the streams, 5 the channel
// lakes, 6 the tile drains); NaN when the file has no such block.
double transit_column(const std::string& state, std::size_t column) {
  const std::size_t block = state.find("tile_drains_m3\n");
  if (block == std::string::npos) return std::nan("");
  std::istringstream rows(state.substr(block));
  double sum = 0.0;
  for (std::string line; std::getline(rows, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.size() == 7) sum += std::fabs(std::strtod(w[column].c_str(), nullptr));
  }
  return sum;
}

// The second run in `second` (a copy of the fixture) from 2:30 for 210
// minutes on the hot starts and heads the first, in `first`, left at 150
// minutes, with a drizzle (0.001 mm/h) in place of the storm.
e2e_result run_second_after_150_minutes(const fs::path& first, const fs::path& second) {
  for (const char* f : {"sm.map", "sm.map.state", "ov.map", "chan.dht", "chan.qht"}) fs::copy_file(first / f, second / f);
  fs::copy_file(first / "hotstart_file", second / "heads.map");
  set_cards(second / "run.prj", "TIMESTEP 60\nTOT_TIME 210\nSTART_TIME 2 30\nRAIN_INTENSITY 0.001\n"
                                "WATER_TABLE heads.map\nREAD_SM_HOTSTART sm.map\nREAD_OV_HOTSTART ov.map\n"
                                "READ_CHAN_HOTSTART chan.dht\n");
  return run_in(second, "run.prj");
}

TEST(TransitHandOver, StreamSeepageInTransitAtTheFirstRunsEndIsTheSecondRunsAtItsStart) {
  const fs::path valley = fs::path(TORVA_TEST_DATA) / "subsurface_seams" / "tiny_moved" / "stream_seepage_dt3600";
  temp_dir dir;
  const fs::path first = dir / "first", second = dir / "second";
  fs::copy(valley, first, fs::copy_options::recursive);
  set_cards(first / "run.prj", "TIMESTEP 60\nTOT_TIME 150\nWRITE_SM_HOTSTART sm.map\nWRITE_OV_HOTSTART ov.map\n"
                               "WRITE_CHAN_HOTSTART chan\n");
  const e2e_result one = run_in(first, "run.prj");
  ASSERT_EQ(one.status, 0) << one.out;
  // The streams' column of the transit block holds the seepage.
  const std::string state = read_file(first / "sm.map.state");
  const double seepage = transit_column(state, 4);
  ASSERT_FALSE(std::isnan(seepage)) << state;
  ASSERT_GT(seepage, 1.0) << state;

  fs::copy(valley, second, fs::copy_options::recursive);
  const e2e_result two = run_second_after_150_minutes(first, second);
  ASSERT_EQ(two.status, 0) << two.out;
  const std::string s1 = read_file(first / "summary.txt"), s2 = read_file(second / "summary.txt");
  const double left = last_value(s1, "Final volume in transit to groundwater=");
  EXPECT_NEAR(last_value(s2, "Initial volume in transit to groundwater="), left, 0.011) << s2;
  for (const std::string* s : {&s1, &s2}) {
    EXPECT_NEAR(last_value(*s, "Overall mass balance error ="), 0.0, 1e-4) << *s;
    EXPECT_NEAR(last_value(*s, "Mass balance error of surface components ="), 0.0, 1e-4) << *s;
  }
}

// The exchanges in transit at a split in the middle of the aquifer's
// exchange, against one whole run: over a valley whose aquifer meets a
// routed stream, or a channel lake that seeps (the lake fixture of
// channel_runs over an aquifer, 1 x 5 cells of 100 m), a storm of an hour
// and 1-minute steps, the first run ends at 150 minutes with water in
// transit in the block's column for that exchange; the second, on the soil,
// overland, channel and head hot starts, starts with it ("Initial volume in
// transit to groundwater" is the first run's final one), both runs' overall
// and surface balances close, and the chain's discharge summed over the two
// runs and the stores the second ends with are the whole run's.
struct exchange_split {
  const char* name;
  const char* fixture;  // under tests/data
  std::size_t column;   // of the transit block: 4 streams, 5 lakes
};

constexpr std::size_t lakes_column = 5;
const std::string lake_store = "Final volume in perennial lakes";

const exchange_split exchange_splits[] = {
    {"stream", "subsurface_seams/tiny_moved/stream_seepage_dt3600", 4},
    {"lake", "subsurface_seams/tiny_moved/lake_seepage_dt3600", lakes_column},
};

void PrintTo(const exchange_split& c, std::ostream* os) { *os << c.name; }

class ExchangeTransitSplit : public ::testing::TestWithParam<exchange_split> {};

TEST_P(ExchangeTransitSplit, SecondRunStartsWithTheExchangeInTransitAndTheChainEndsAsOneRun) {
  const exchange_split& c = GetParam();
  const fs::path fixture_dir = fs::path(TORVA_TEST_DATA) / c.fixture;
  temp_dir dir;
  const fs::path whole = dir / "whole", first = dir / "first", second = dir / "second";
  for (const fs::path& d : {whole, first, second}) fs::copy(fixture_dir, d, fs::copy_options::recursive);
  set_cards(whole / "run.prj", "TIMESTEP 60\n");
  set_cards(first / "run.prj", "TIMESTEP 60\nTOT_TIME 150\nWRITE_SM_HOTSTART sm.map\nWRITE_OV_HOTSTART ov.map\n"
                               "WRITE_CHAN_HOTSTART chan\n");
  for (const fs::path& d : {whole, first}) {
    const e2e_result r = run_in(d, "run.prj");
    ASSERT_EQ(r.status, 0) << d << "\n" << r.out;
  }
  const std::string state = read_file(first / "sm.map.state");
  ASSERT_GT(transit_column(state, c.column), 1.0) << "the first run left nothing in transit there\n" << state;

  const e2e_result two = run_second_after_150_minutes(first, second);
  ASSERT_EQ(two.status, 0) << two.out;
  const std::string all = read_file(whole / "summary.txt");
  const std::string s1 = read_file(first / "summary.txt"), s2 = read_file(second / "summary.txt");
  EXPECT_NEAR(last_value(s2, "Initial volume in transit to groundwater="),
              last_value(s1, "Final volume in transit to groundwater="), 0.011)
      << s2;
  for (const std::string* s : {&s1, &s2}) {
    EXPECT_NEAR(last_value(*s, "Overall mass balance error ="), 0.0, 1e-4) << *s;
    EXPECT_NEAR(last_value(*s, "Mass balance error of surface components ="), 0.0, 1e-4) << *s;
  }
  // The second run's drizzle of 0.001 mm/h for an hour is the only water
  // the whole run lacks (0.15 m3 over the valley).
  const double discharge = last_value(all, "Total amount of discharge=");
  EXPECT_NEAR(last_value(s1, "Total amount of discharge=") + last_value(s2, "Total amount of discharge="), discharge,
              0.01 * discharge)
      << s2;
  std::vector<std::string> stores = {"Final volume in groundwater=", "Final volume in soils=",
                                      "Final volume in channels=", "Final volume in transit to groundwater="};
  if (c.column == lakes_column) {
    // The lake goes on from the level and volume the first run left, booked
    // as the second run's initial lake water.
    stores.push_back(lake_store);
    EXPECT_NEAR(last_value(s2, "Initial volume in perennial lakes"), last_value(s1, lake_store), 0.011) << s2;
  }
  for (const std::string& store : stores) {
    const double one_run = last_value(all, store);
    EXPECT_NEAR(last_value(s2, store), one_run, 1e-3 * std::fabs(one_run) + 0.011) << store << "\n" << s2;
  }
}

INSTANTIATE_TEST_SUITE_P(Exchanges, ExchangeTransitSplit, ::testing::ValuesIn(exchange_splits),
                         [](const auto& info) { return std::string(info.param.name); });

// Every node a Richards row gives is the node the second run holds: the
// last node of each row (below the deepest any column of these cells
// reaches, so no step moves it) is set to values of its own, and the state
// the second run writes after five minutes gives them back.
TEST(RichardsHandOver, EveryNodeTheStateFileGivesIsTheNodeTheNextRunHolds) {
  temp_dir dir;
  const fs::path first = dir / "first", second = dir / "second";
  chain_pair(first, second, "richards.prj", 720, "TOT_TIME 5\n");
  if (HasFatalFailure()) return;
  std::string text = read_file(second / "sm_hot.map.state");
  // A row gives the column's node count and the nodes written where the
  // fields line names them (after the lead values), then the nodes.
  const std::size_t count_at = row_position(state_fields(text), "nodes_in_column");
  ASSERT_GT(count_at, 0u) << "the state file has no nodes_in_column field\n" << text.substr(0, 400);
  ASSERT_EQ(row_position(state_fields(text), "nodes_written"), count_at + 1) << text.substr(0, 400);
  std::istringstream in(text);
  std::string edited, line;
  bool rows = true;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.starts_with(transit_block)) rows = false;
    if (rows && n > 5 && !line.empty()) {
      std::vector<std::string> row;
      std::istringstream words(line);
      for (std::string w; words >> w;) row.push_back(w);
      ASSERT_GE(row.size(), count_at + 5) << line;
      const int column = std::atoi(row[count_at].c_str()), nodes = std::atoi(row[count_at + 1].c_str());
      ASSERT_EQ(row.size(), count_at + 2 + 3 * static_cast<std::size_t>(nodes)) << line.substr(0, 80);
      ASSERT_LT(column, nodes) << "the last node written is one a column uses: " << line.substr(0, 40);
      row[row.size() - 3] = "7.5", row[row.size() - 2] = "0.123", row[row.size() - 1] = "-42";
      line.clear();
      for (const std::string& w : row) line += (line.empty() ? "" : " ") + w;
    }
    edited += line + "\n";
  }
  write_file(second / "sm_hot.map.state", edited);
  const e2e_result two = run_in(second, "richards.prj");
  ASSERT_EQ(two.status, 0) << two.out;
  const auto written = state_rows(read_file(second / "sm_out.map.state"));
  ASSERT_EQ(written.size(), 49u);
  for (const auto& row : written) {
    const std::size_t n = row.size();
    EXPECT_EQ(row[n - 3] + " " + row[n - 2] + " " + row[n - 1], "7.5 0.123 -42") << "cell " << row[0];
  }
}

}  // namespace
}  // namespace torva_test
