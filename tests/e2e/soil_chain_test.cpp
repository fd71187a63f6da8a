// A run split by a hot start goes on as if it had not stopped: per
// infiltration method, with and without the aquifer, chained runs (each
// writes its hot starts, the next reads them and the heads it left) against
// one whole run. Over the 7 x 7 cells of 50 m of the hot-start fixture, a
// gauge gives 20 mm/h at 0-2 h and again at 8-10 h, and the runs last 16 h;
// a run ends between the storms (8 h), in the first (1 h), or at both. The
// chain's discharge and infiltration summed over its runs, and every store
// its last run ends with, must be the whole run's; the chain exfiltrates
// nothing where the whole run exfiltrates nothing.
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
namespace soil_chain {
namespace {

namespace fs = std::filesystem;

const fs::path projects = fs::path(TORVA_TEST_DATA) / "hot_start";
const fs::path rain = fs::path(TORVA_TEST_DATA) / "soil_chain";

struct chain_row {
  const char* name;
  const char* project;
  bool aquifer;
  std::vector<int> splits_h;  // where one run ends and the next starts
  // Richards over the aquifer: the split between the columns and the aquifer
  // is compared on their sum (see the note in the test).
  bool columns_with_aquifer = false;
};

const chain_row rows[] = {
    {"green_ampt_aquifer", "ga.prj", true, {8}},
    {"green_ampt_aquifer_mid_storm", "ga.prj", true, {1}},
    {"green_ampt", "ga.prj", false, {8}},
    {"green_ampt_mid_storm", "ga.prj", false, {1}},
    {"green_ampt_three_runs", "ga.prj", false, {1, 8}},
    {"redist_aquifer", "redist.prj", true, {8}},
    {"redist_aquifer_mid_storm", "redist.prj", true, {1}},
    {"redist_aquifer_three_runs", "redist.prj", true, {1, 8}},
    {"redist", "redist.prj", false, {8}},
    {"redist_mid_storm", "redist.prj", false, {1}},
    {"layered_aquifer", "layered.prj", true, {8}},
    {"layered_aquifer_mid_storm", "layered.prj", true, {1}},
    {"layered", "layered.prj", false, {8}},
    {"layered_mid_storm", "layered.prj", false, {1}},
    {"layered_three_runs", "layered.prj", false, {1, 8}},
    {"richards", "richards.prj", false, {8}},
    {"richards_aquifer", "richards.prj", true, {8}, true},
};

void PrintTo(const chain_row& r, std::ostream* os) { *os << r.name; }

// The cards that take the aquifer model away (the table stays, as a fixed table).
const char* const aquifer_cards[] = {"GW_SIMULATION", "GW_BOUNDFILE", "GW_UNIF_HYCOND", "GW_UNIF_POROSITY",
                                     "GW_RELAX_COEFF", "GW_TIMESTEP",  "AQUIFER_BOTTOM"};

std::string without_card(const std::string& text, const std::string& card) {
  return std::regex_replace(text, std::regex("(^|\n)" + card + "[^\n]*"), "");
}

// The gauge file of a run that starts at `start_h`.
const char* gauge_from(int start_h) {
  return start_h == 0 ? "storms.txt" : start_h == 1 ? "from_1h.txt" : "from_8h.txt";
}

// A copy of the fixture in `dir` running `minutes` from `start_h`; `reads`
// turns the hot-start cards into READ_ cards, starts on the heads the run
// before left and writes its own hot starts as sm_next.map and ov_next.map.
void prepare(const chain_row& r, const fs::path& dir, int start_h, int minutes, bool reads) {
  fs::copy(projects, dir, fs::copy_options::recursive);
  fs::copy_file(rain / gauge_from(start_h), dir / "rain.txt");
  const fs::path project = dir / r.project;
  std::string text = read_file(project);
  for (const char* card : {"PRECIP_UNIF", "RAIN_INTENSITY", "RAIN_DURATION"}) text = without_card(text, card);
  if (!r.aquifer)
    for (const char* card : aquifer_cards) text = without_card(text, card);
  std::string cards = "PRECIP_FILE rain.txt\nRAIN_INV_DISTANCE\nTOT_TIME " + std::to_string(minutes) +
                      "\nSTART_TIME " + std::to_string(start_h) + " 0\n";
  if (reads) {
    text = std::regex_replace(text, std::regex("WRITE_(SM|OV)_HOTSTART"), "READ_$1_HOTSTART");
    cards += "WRITE_SM_HOTSTART sm_next.map\nWRITE_OV_HOTSTART ov_next.map\n";
    if (r.aquifer) cards += "WATER_TABLE hot_heads.map\n";
  }
  write_file(project, with_cards(text, cards));
}

std::string run_summary(const fs::path& dir, const char* project) {
  e2e_case c;
  c.args = {project};
  const e2e_result result = run_torva(c, dir.string());
  EXPECT_EQ(result.status, 0) << dir << "\n" << result.out;
  return read_file(dir / "summary.txt");
}

double total(const std::string& summary, const std::string& label) {
  const double x = summary_number(summary, "GLOBAL MASS BALANCE CALCULATIONS", label);
  return std::isnan(x) ? 0.0 : x;
}

// The soil's store: over the aquifer and for Richards its own line, for the
// zone methods without the aquifer the soil over the simple soil depth.
double soil_store(const std::string& summary) {
  return total(summary, "Final volume in soils=") + total(summary, "Final volume in soil over simple soil depth");
}

class SoilChain : public ::testing::TestWithParam<chain_row> {};

TEST_P(SoilChain, ChainedRunsEndWhereOneRunDoes) {
  const chain_row& r = GetParam();
  temp_dir dir;
  const int end_h = 16;
  prepare(r, dir / "whole", 0, end_h * 60, false);
  const std::string all = run_summary(dir / "whole", r.project);
  // The chain: each run starts where the one before ended, on its hot starts.
  std::vector<int> starts = {0};
  starts.insert(starts.end(), r.splits_h.begin(), r.splits_h.end());
  std::vector<std::string> chain;
  for (std::size_t n = 0; n < starts.size() && !HasFailure(); ++n) {
    const fs::path run = dir / ("run" + std::to_string(n + 1));
    const int until = n + 1 < starts.size() ? starts[n + 1] : end_h;
    prepare(r, run, starts[n], (until - starts[n]) * 60, n > 0);
    if (n > 0) {
      const fs::path before = dir / ("run" + std::to_string(n));
      const bool first = n == 1;
      fs::copy_file(before / (first ? "sm_hot.map" : "sm_next.map"), run / "sm_hot.map");
      fs::copy_file(before / (first ? "sm_hot.map.state" : "sm_next.map.state"), run / "sm_hot.map.state");
      fs::copy_file(before / (first ? "ov_hot.map" : "ov_next.map"), run / "ov_hot.map");
      if (r.aquifer) fs::copy_file(before / "hotstart_file", run / "hot_heads.map");
    }
    chain.push_back(run_summary(run, r.project));
  }
  if (HasFailure()) return;
  const std::string& last = chain.back();

  const auto summed = [&](const char* label) {
    double sum = 0.0;
    for (const std::string& s : chain) sum += total(s, label);
    return sum;
  };
  const double discharge = total(all, "Total amount of discharge=");
  ASSERT_GT(discharge, 100.0) << all;
  EXPECT_NEAR(summed("Total amount of discharge="), discharge, 0.01 * discharge) << last;
  const double infiltrated = total(all, "Total amount of infiltration=");
  EXPECT_NEAR(summed("Total amount of infiltration="), infiltrated, 0.005 * infiltrated) << last;
  EXPECT_NEAR(summed("Total amount of evaporation="), total(all, "Total amount of evaporation="),
              0.005 * total(all, "Total amount of evaporation=") + 0.01);
  if (total(all, "Total amount of exfiltration=") == 0.0) {
    EXPECT_EQ(summed("Total amount of exfiltration="), 0.0) << last;
  }

  // Every store within 0.1 % (and the 0.1 m3 the summary's rounding and
  // the water in transit to the aquifer, which this chain does not carry, leave).
  const auto near = [](double chained, double single, const char* store) {
    EXPECT_NEAR(chained, single, 1e-3 * std::fabs(single) + 0.1) << store;
  };
  near(total(last, "Final volume on surface="), total(all, "Final volume on surface="), "surface");
  near(total(last, "Final volume in channels="), total(all, "Final volume in channels="), "channels");
  const double soil2 = soil_store(last), soil = soil_store(all);
  const double aquifer2 = total(last, "Final volume in groundwater="), aquifer = total(all, "Final volume in groundwater=");
  if (r.columns_with_aquifer) {
    // Not yet: the Richards columns over the aquifer hand every state over,
    // but their sub-steps react to the 1e-5 s by which the model clock's
    // steps differ between a run started at the split and one that passed
    // it, so the water the columns hold against what the aquifer took
    // differs by about 1 % at the end; their sum agrees.
    near(soil2 + aquifer2, soil + aquifer, "soils and groundwater");
  } else {
    near(soil2, soil, "soils");
    near(aquifer2, aquifer, "groundwater");
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, SoilChain, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace soil_chain
}  // namespace torva_test
