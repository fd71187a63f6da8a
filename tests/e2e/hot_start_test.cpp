// Hot starts through the real binary: a first run writes its hot starts
// (the soil-moisture map with the soil's state file beside it, the overland
// depths, the heads, the channel's depth and discharge pair); a second run
// reads them. Per infiltration method, and for a channel network, the second
// run starts with every store the first ended with, and the pair ends where
// one run of the same length does. A hot start of another method, grid or
// aquifer, or one without the state file its method needs, stops the second
// run at set-up naming the file and leaves no output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

namespace fs = std::filesystem;

const fs::path data = fs::path(TORVA_TEST_DATA);
const fs::path fixture = data / "hot_start";

using cards = std::vector<std::pair<std::string, std::string>>;

e2e_result run_in(const fs::path& dir, const std::string& project) {
  e2e_case c;
  c.args = {project};
  return run_torva(c, dir.string());
}

// The value of the end-of-run block's line that starts with `label`.
double block_value(const std::string& summary, const std::string& label, double missing = std::nan("")) {
  const std::size_t block = summary.rfind("GLOBAL MASS BALANCE CALCULATIONS");
  const std::size_t at = block == std::string::npos ? block : summary.find("\n" + label, block);
  if (at == std::string::npos) return missing;
  return std::strtod(summary.c_str() + at + 1 + label.size(), nullptr);
}

struct stores {
  double surface = 0.0, channels = 0.0, soils = 0.0, groundwater = 0.0, transit = 0.0, discharge = 0.0;
  double all() const { return surface + channels + soils + groundwater + transit; }
};

// The stores a run ends with and what each must carry, by name.
struct store_line {
  const char* name;
  double stores::*store;
};
const store_line carried_stores[] = {{"surface", &stores::surface},
                                     {"channels", &stores::channels},
                                     {"soils", &stores::soils},
                                     {"groundwater", &stores::groundwater}};

stores initial_stores(const std::string& s) {
  return {block_value(s, "Initial volume on surface="), block_value(s, "Initial volume in channels="),
          block_value(s, "Initial volume in soils="), block_value(s, "Initial volume in groundwater="), 0.0, 0.0};
}

stores final_stores(const std::string& s) {
  return {block_value(s, "Final volume on surface="),
          block_value(s, "Final volume in channels="),
          block_value(s, "Final volume in soils="),
          block_value(s, "Final volume in groundwater="),
          block_value(s, "Final volume in transit to groundwater=", 0.0),
          block_value(s, "Total amount of discharge=")};
}

// A chained pair: the first run of `project` (copied from `folder`) writes
// its hot starts; the second, in a copy of its own, reads the files
// `carried` (written name, read name), with `second` set over its cards and
// every WRITE_..._HOTSTART card turned into its READ_ card; one run of
// `whole` minutes is the reference.
struct chain_case {
  const char* name;
  fs::path folder;
  const char* project;
  std::vector<std::pair<const char*, const char*>> carried;
  cards second;
  const char* whole;
  double stores::*holds;      // the store the first run must end with water in
  const char* state_file_has;  // the method's line of the soil's state file, or nullptr
};

// Over the simulated aquifer of the 7 x 7 cells of 50 m: 20 mm/h for two
// hours; the first run ends after 12 hours, the second goes on 6 more with a
// trace of rain and the heads the first left.
chain_case soil_case(const char* project, const char* state_file_has) {
  return {project,
          fixture,
          project,
          {{"sm_hot.map", "sm_hot.map"},
           {"sm_hot.map.state", "sm_hot.map.state"},
           {"ov_hot.map", "ov_hot.map"},
           {"hotstart_file", "hot_heads.map"}},
          {{"TOT_TIME", "360"},
           {"START_TIME", "12 0"},
           {"RAIN_INTENSITY", "0.001"},
           {"RAIN_DURATION", "10"},
           {"WATER_TABLE", "hot_heads.map"}},
          "1080",
          &stores::soils,
          state_file_has};
}

void chain(const chain_case& c, const fs::path& first, const fs::path& second) {
  fs::copy(c.folder, first, fs::copy_options::recursive);
  const e2e_result one = run_in(first, c.project);
  ASSERT_EQ(one.status, 0) << one.out;
  fs::copy(c.folder, second, fs::copy_options::recursive);
  for (const auto& [written, read] : c.carried)
    if (fs::exists(first / written)) fs::copy_file(first / written, second / read);
  std::string lines;
  for (const auto& [card, value] : c.second) lines += card + " " + value + "\n";
  set_cards(second / c.project, lines);
  const std::string text = read_file(second / c.project);
  write_file(second / c.project, std::regex_replace(text, std::regex("WRITE_(SM|OV|CHAN)_HOTSTART"), "READ_$1_HOTSTART"));
}

// The pair of a soil method's project, for the refusals below.
void chain(const fs::path& first, const fs::path& second, const std::string& project) {
  chain(soil_case(project.c_str(), nullptr), first, second);
}

std::vector<chain_case> chain_cases() {
  std::vector<chain_case> all = {soil_case("ga.prj", "method GREEN_AMPT\naquifer 1\n"),
                                 soil_case("redist.prj", "method INF_REDIST\naquifer 1\n"),
                                 soil_case("layered.prj", "method INF_LAYERED_SOIL\naquifer 1\n"),
                                 soil_case("richards.prj", "method INF_RICHARDS\naquifer 1\n")};
  // Five channel cells of 1 ha under 60 mm/h for half an hour: the first run
  // ends 40 minutes in, on the recession, with water on the cells and in
  // the channels; the second goes on 20 more.
  all.push_back({"channel",
                 data / "hot_start_channel",
                 "chan.prj",
                 {{"chan_hot.dht", "chan_hot.dht"}, {"chan_hot.qht", "chan_hot.qht"}, {"ov_hot.map", "ov_hot.map"}},
                 {{"TOT_TIME", "20"},
                  {"RAIN_INTENSITY", "0.001"},
                  {"RAIN_DURATION", "1"},
                  {"WRITE_CHAN_HOTSTART", "chan_hot.dht"}},
                 "60",
                 &stores::channels,
                 nullptr});
  return all;
}

void PrintTo(const chain_case& c, std::ostream* os) { *os << c.name; }

class HotStartChain : public ::testing::TestWithParam<chain_case> {};

TEST_P(HotStartChain, SecondRunStartsWithEveryStoreTheFirstEndedWithAndEndsWhereOneRunDoes) {
  const chain_case& c = GetParam();
  temp_dir dir;
  const fs::path first = dir / "first", second = dir / "second", whole = dir / "whole";
  chain(c, first, second);
  if (HasFatalFailure()) return;
  if (c.state_file_has) {
    EXPECT_NE(read_file(first / "sm_hot.map.state").find(c.state_file_has), std::string::npos);
  }
  const e2e_result two = run_in(second, c.project);
  ASSERT_EQ(two.status, 0) << two.out;
  fs::copy(c.folder, whole, fs::copy_options::recursive);
  set_cards(whole / c.project, std::string("TOT_TIME ") + c.whole + "\n");
  const e2e_result all = run_in(whole, c.project);
  ASSERT_EQ(all.status, 0) << all.out;

  const std::string s1 = read_file(first / "summary.txt"), s2 = read_file(second / "summary.txt");
  const stores end1 = final_stores(s1), start2 = initial_stores(s2), end2 = final_stores(s2);
  const stores single = final_stores(read_file(whole / "summary.txt"));
  EXPECT_GT(end1.*c.holds, 100.0) << s1;
  // The hand-over: each store within 0.1 % of the first run's end (and the
  // 0.01 m3 the summary prints); what was in transit to the aquifer at its
  // end, a few hundredths of a m3, is not carried.
  for (const store_line& l : carried_stores)
    EXPECT_NEAR(start2.*l.store, end1.*l.store, 1e-3 * end1.*l.store + 0.011) << l.name << "\n" << s2;
  // The pair's end against one run: each store within 0.1 % of the single
  // run's and 0.1 m3, the aquifer within 0.01 %, the discharge of both runs
  // within 0.1 % and 0.1 m3.
  for (const store_line& l : carried_stores)
    EXPECT_NEAR(end2.*l.store, single.*l.store, 1e-3 * single.*l.store + 0.1) << l.name << "\n" << s2;
  EXPECT_NEAR(end2.groundwater, single.groundwater, 1e-4 * single.groundwater);
  EXPECT_NEAR(end1.discharge + end2.discharge, single.discharge, 1e-3 * single.discharge + 0.1);
  EXPECT_NEAR(end2.all(), single.all(), 1e-4 * single.all() + 0.1);
  // What the first run infiltrated is its own: the second books only what
  // reached its ground (its rain, the water it started with on the surface,
  // what the aquifer returned there).
  const double reached = block_value(s2, "Total amount of precip=") + start2.surface +
                         block_value(s2, "Total amount of exfiltration=");
  EXPECT_LE(block_value(s2, "Total amount of infiltration="), reached + 0.01);
  std::smatch event;
  ASSERT_TRUE(std::regex_search(s2, event, std::regex("volume of infiltrated water: *([-0-9.]+)"))) << s2;
  EXPECT_LE(std::strtod(event[1].str().c_str(), nullptr), reached + 0.05);
}

INSTANTIATE_TEST_SUITE_P(Stores, HotStartChain, ::testing::ValuesIn(chain_cases()),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           return n.substr(0, n.find('.'));
                         });

// A table a Richards run left above the ground stays the aquifer's: the
// next run starts with the heads that run left, its ponded water no more.
TEST(HotStartChain, ATableLeftAboveTheGroundStaysInTheAquifer) {
  temp_dir dir;
  chain(dir / "first", dir / "second", "richards.prj");
  if (HasFatalFailure()) return;
  const std::vector<double> heads = raster_values(read_file(dir / "second" / "hot_heads.map"));
  const std::vector<double> ground = raster_values(read_file(fixture / "elev.map"));
  ASSERT_EQ(heads.size(), ground.size());
  int above = 0;
  for (std::size_t k = 0; k < heads.size(); ++k) above += heads[k] > ground[k] ? 1 : 0;
  ASSERT_GT(above, 0) << "the first run left no head above the ground";
  const e2e_result two = run_in(dir / "second", "richards.prj");
  ASSERT_EQ(two.status, 0) << two.out;
  const std::string s1 = read_file(dir / "first" / "summary.txt"), s2 = read_file(dir / "second" / "summary.txt");
  EXPECT_EQ(s2.find("The water table stands above the ground"), std::string::npos) << s2;
  EXPECT_NEAR(block_value(s2, "Initial volume on surface="), block_value(s1, "Final volume on surface="), 0.02);
  EXPECT_NEAR(block_value(s2, "Initial volume in groundwater="), block_value(s1, "Final volume in groundwater="),
              0.02);
}

struct bad_case {
  const char* name;
  const char* written_by;  // the project whose first run wrote the hot start
  const char* read_by;     // the project of the second run
  std::vector<file_edit> edits;
  std::vector<std::string> stdout_has;
};

const bad_case bad_cases[] = {
    {"another_method",
     "ga.prj",
     "redist.prj",
     {},
     {"Error in the soil-moisture hot start's state file", "sm_hot.map.state, line 2: the hot start was written by "
      "Green-Ampt infiltration (card GREEN_AMPT); this run infiltrates by Green-Ampt infiltration with "
      "redistribution (card INF_REDIST)"}},
    {"another_grid",
     "redist.prj",
     "redist.prj",
     {{"sm_hot.map.state", "grid 7 7 49 50", "grid 7 7 49 25"}},
     {"line 4: the hot start was written on a grid of 7 rows, 7 columns, 49 cells of 25 m; this run's grid has 7 "
      "rows, 7 columns, 49 cells of 50 m."}},
    {"another_aquifer",
     "layered.prj",
     "layered.prj",
     {{"sm_hot.map.state", "aquifer 1", "aquifer 0"}},
     {"line 3: the hot start was written by a run without GW_SIMULATION; this run has it"}},
    {"without_the_state_file",
     "richards.prj",
     "richards.prj",
     {{"sm_hot.map.state", "TORVA soil hot start", "remove"}},
     {"Error: the soil-moisture hot start sm_hot.map (card READ_SM_HOTSTART) has no state file sm_hot.map.state "
      "beside it. Richards infiltration (card INF_RICHARDS) keeps the water content of every node of its soil "
      "columns"}},
    {"a_value_not_read_whole",
     "redist.prj",
     "redist.prj",
     {{"sm_hot.map.state", "\n3 ", "\n3 0.3x "}},
     {"line 8: the value \"0.3x\" of cell 3 is not a number."}},
    {"a_content_above_one",
     "ga.prj",
     "ga.prj",
     {{"sm_hot.map.state", "\n2 0.20000000000000001 ", "\n2 1.5 "}},
     {"line 7: the water content 1.5 of cell 2 lies outside 0 to 1."}},
    {"a_value_too_many",
     "layered.prj",
     "layered.prj",
     {{"sm_hot.map.state", "\n2 ", "\n2 0.25 "}},
     {"line 7: the row of cell 2 holds 11 values; the method's state needs 10."}},
    {"a_cell_missing",
     "ga.prj",
     "ga.prj",
     {{"sm_hot.map.state", "\n49 ", "\n#49 "}},
     {"line 54: the row must begin with the cell number 49."}},
    // A switch of the run, a whole number 0 or 1.
    {"a_switch_not_whole",
     "redist.prj",
     "redist.prj",
     {{"sm_hot.map.state", " 0\n2 ", " 0.5\n2 "}},
     {"line 6: the exfiltrating 0.5 of cell 1 lies outside the whole numbers 0 and 1."}},
    // A value of the run repeated on every row, here whether the aquifer
    // returns water to the surface, must be the same on each.
    {"a_run_value_that_differs",
     "layered.prj",
     "layered.prj",
     {{"sm_hot.map.state", " 0\n2 ", " 1\n2 "}},
     {"line 7: the exfiltrating 0 of cell 2 differs from the 1 of cell 1: it is one value of the run."}},
};

class BadHotStart : public ::testing::TestWithParam<bad_case> {};

TEST_P(BadHotStart, StopsTheSecondRunAtSetUpNamingTheFile) {
  const bad_case& c = GetParam();
  temp_dir dir;
  const fs::path first = dir / "first", second = dir / "second";
  chain(first, second, c.written_by);
  if (HasFatalFailure()) return;
  if (std::string(c.written_by) != c.read_by) {
    // The second run's project is the reader's, with the same hot-start cards.
    const fs::path reader = second / c.read_by;
    fs::copy_file(second / c.written_by, reader, fs::copy_options::overwrite_existing);
    std::string text = read_file(fixture / c.read_by);
    text = std::regex_replace(text, std::regex("TOT_TIME[^\n]*"), "TOT_TIME 360");
    text = std::regex_replace(text, std::regex("WATER_TABLE[^\n]*"), "WATER_TABLE hot_heads.map");
    text = std::regex_replace(text, std::regex("WRITE_SM_HOTSTART"), "READ_SM_HOTSTART");
    text = std::regex_replace(text, std::regex("WRITE_OV_HOTSTART"), "READ_OV_HOTSTART");
    write_file(reader, text);
  }
  for (const file_edit& e : c.edits) {
    if (e.to == "remove") {
      fs::remove(second / e.file);
      continue;
    }
    apply_file_edits(second, {e});
  }
  const e2e_result r = run_in(second, c.read_by);
  EXPECT_NE(r.status, 0) << r.out;
  for (const std::string& text : c.stdout_has) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  // The message is the soil's own, with no low-level line before it.
  EXPECT_EQ(r.out.find("Error getting new filename"), std::string::npos) << r.out;
  // Nothing of the refused run stays: no hydrograph, no hot start written over.
  EXPECT_FALSE(fs::exists(second / "outlet.hyd"));
  EXPECT_FALSE(fs::exists(second / "hotstart_file"));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadHotStart, ::testing::ValuesIn(bad_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torva_test
