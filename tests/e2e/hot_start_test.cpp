// Hot starts through the real binary: a first run writes the soil-moisture
// and overland hot starts (the soil's state file beside the map) and the
// heads; a second run reads them. Per infiltration method the second run
// starts with the stores the first ended with, and the pair ends where one
// run of the same length does. A hot start of another method, grid or
// aquifer, or one without the state file its method needs, stops the second
// run at set-up naming the file and leaves no output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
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

// The value of the end-of-run block's line that starts with `label`.
double block_value(const std::string& summary, const std::string& label) {
  const std::size_t block = summary.rfind("GLOBAL MASS BALANCE CALCULATIONS");
  const std::size_t at = block == std::string::npos ? block : summary.find("\n" + label, block);
  if (at == std::string::npos) return std::nan("");
  return std::strtod(summary.c_str() + at + 1 + label.size(), nullptr);
}

struct stores {
  double surface = 0.0, soils = 0.0, groundwater = 0.0, transit = 0.0, discharge = 0.0;
  double all() const { return surface + soils + groundwater + transit; }
};

stores initial_stores(const std::string& s) {
  return {block_value(s, "Initial volume on surface="), block_value(s, "Initial volume in soils="),
          block_value(s, "Initial volume in groundwater="), 0.0, 0.0};
}

stores final_stores(const std::string& s) {
  return {block_value(s, "Final volume on surface="), block_value(s, "Final volume in soils="),
          block_value(s, "Final volume in groundwater="), block_value(s, "Final volume in transit to groundwater="),
          block_value(s, "Total amount of discharge=")};
}

// The first run of `project` in `first`; the second, from its hot starts, in
// `second` (six hours more with a trace of rain, the heads the first left).
void chain(const fs::path& first, const fs::path& second, const std::string& project) {
  fs::copy(fixture, first, fs::copy_options::recursive);
  const e2e_result one = run_in(first, project);
  ASSERT_EQ(one.status, 0) << one.out;
  fs::copy(fixture, second, fs::copy_options::recursive);
  for (const char* f : {"sm_hot.map", "ov_hot.map", "sm_hot.map.state"})
    if (fs::exists(first / f)) fs::copy_file(first / f, second / f);
  fs::copy_file(first / "hotstart_file", second / "hot_heads.map");
  set_cards(second / project,
            "TOT_TIME 360\nRAIN_INTENSITY 0.001\nRAIN_DURATION 10\nWATER_TABLE hot_heads.map\n"
            "WRITE_SM_HOTSTART sm_hot.map\nWRITE_OV_HOTSTART ov_hot.map\n");
  std::string text = read_file(second / project);
  text = std::regex_replace(text, std::regex("WRITE_SM_HOTSTART"), "READ_SM_HOTSTART");
  text = std::regex_replace(text, std::regex("WRITE_OV_HOTSTART"), "READ_OV_HOTSTART");
  write_file(second / project, text);
}

struct method_case {
  const char* project;
  const char* state_file_has;  // the method's line of the state file
  // Plain Green-Ampt starts every event afresh: what its profiles held
  // drains to the table at the second run's start, so the pair's end is
  // compared below the surface as a whole.
  bool soil_drains_at_start = false;
};

const method_case method_cases[] = {
    {"ga.prj", "method GREEN_AMPT\naquifer 1\n", true},
    {"redist.prj", "method INF_REDIST\naquifer 1\n"},
    {"layered.prj", "method INF_LAYERED_SOIL\naquifer 1\n"},
    {"richards.prj", "method INF_RICHARDS\naquifer 1\n"},
};

class HotStartChain : public ::testing::TestWithParam<method_case> {};

// Seven by seven cells of 50 m over a simulated aquifer, 20 mm/h for two
// hours: the first run ends after 12 hours, the second goes on 6 more; one
// run of 18 hours is the reference.
TEST_P(HotStartChain, SecondRunStartsWithTheFirstRunsStoresAndEndsWhereOneRunDoes) {
  const method_case& m = GetParam();
  temp_dir dir;
  const fs::path first = dir / "first", second = dir / "second", whole = dir / "whole";
  chain(first, second, m.project);
  if (HasFatalFailure()) return;
  EXPECT_NE(read_file(first / "sm_hot.map.state").find(m.state_file_has), std::string::npos);
  const e2e_result two = run_in(second, m.project);
  ASSERT_EQ(two.status, 0) << two.out;
  fs::copy(fixture, whole, fs::copy_options::recursive);
  set_cards(whole / m.project, "TOT_TIME 1080\n");
  const e2e_result all = run_in(whole, m.project);
  ASSERT_EQ(all.status, 0) << all.out;

  const std::string s1 = read_file(first / "summary.txt"), s2 = read_file(second / "summary.txt");
  const stores end1 = final_stores(s1), start2 = initial_stores(s2), end2 = final_stores(s2);
  const stores single = final_stores(read_file(whole / "summary.txt"));
  // The hand-over: the soils and all the stores within 0.1 % of the first
  // run's (what was in transit to the aquifer at its end, a few m3 at most,
  // is not carried).
  EXPECT_GT(end1.soils, 1000.0);
  EXPECT_NEAR(start2.soils, end1.soils, 1e-3 * end1.soils) << s2;
  EXPECT_NEAR(start2.all(), end1.all(), 1e-3 * end1.all()) << s2;
  EXPECT_NEAR(start2.groundwater + start2.surface, end1.groundwater + end1.surface, 1e-3 * end1.groundwater);

  // The pair's end against one run: each store within 0.1 % of the single
  // run's (the soils, the aquifer), the surface within 0.1 m3, the discharge
  // of both runs within 0.1 % and 0.1 m3.
  EXPECT_NEAR(end1.discharge + end2.discharge, single.discharge, 1e-3 * single.discharge + 0.1);
  EXPECT_NEAR(end2.surface, single.surface, 0.1);
  EXPECT_NEAR(end2.all(), single.all(), 1e-4 * single.all());
  if (m.soil_drains_at_start) {
    EXPECT_NEAR(end2.soils + end2.groundwater + end2.transit, single.soils + single.groundwater + single.transit,
                1e-4 * single.groundwater);
  } else {
    EXPECT_NEAR(end2.soils, single.soils, 1e-3 * single.soils);
    EXPECT_NEAR(end2.groundwater, single.groundwater, 1e-4 * single.groundwater);
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, HotStartChain, ::testing::ValuesIn(method_cases),
                         [](const auto& info) {
                           std::string n = info.param.project;
                           return n.substr(0, n.find('.'));
                         });

// A table a Richards run left above the ground: the aquifer held it at the
// top soil's saturated content (0.45); the next run ponds that much, not
// the whole head.
TEST(HotStartChain, ATableLeftAboveTheGroundPondsWhatTheAquiferHeld) {
  temp_dir dir;
  chain(dir / "first", dir / "second", "richards.prj");
  if (HasFatalFailure()) return;
  const e2e_result two = run_in(dir / "second", "richards.prj");
  ASSERT_EQ(two.status, 0) << two.out;
  const std::string s1 = read_file(dir / "first" / "summary.txt"), s2 = read_file(dir / "second" / "summary.txt");
  const double ponded = block_value(s2, "Initial volume on surface=") - block_value(s1, "Final volume on surface=");
  EXPECT_GT(ponded, 1.0) << s2;
  const std::regex said("The water table stands above the ground in [0-9]+ cells: the ([0-9.]+) m3");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(s2, m, said)) << s2;
  EXPECT_NEAR(std::strtod(m[1].str().c_str(), nullptr), ponded, 0.02);
  EXPECT_NEAR(block_value(s1, "Final volume in groundwater=") - block_value(s2, "Initial volume in groundwater="),
              ponded, 0.02);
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
     {"line 7: the row of cell 2 holds 8 values; the method's state needs 7."}},
    {"a_cell_missing",
     "ga.prj",
     "ga.prj",
     {{"sm_hot.map.state", "\n49 ", "\n#49 "}},
     {"line 54: the row must begin with the cell number 49."}},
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
  // Nothing of the refused run stays: no hydrograph, no hot start written over.
  EXPECT_FALSE(fs::exists(second / "outlet.hyd"));
  EXPECT_FALSE(fs::exists(second / "hotstart_file"));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadHotStart, ::testing::ValuesIn(bad_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torva_test
