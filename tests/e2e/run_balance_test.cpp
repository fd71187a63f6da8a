// The end-of-run water balance redone by hand from the volumes the summary
// prints: (initial stores + inputs - outputs - final stores) / (initial
// stores + inputs) gives the printed overall error, and it closes within 0.1
// percent, on overland lakes, tile drains fed by the aquifer and Sacramento
// zones feeding a stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

namespace fs = std::filesystem;

// The "label= value", "label: value" and "label  value" lines of the global
// block and after it, by label.
std::map<std::string, double> global_block(const std::string& summary) {
  std::map<std::string, double> v;
  const std::size_t at = summary.find("GLOBAL MASS BALANCE CALCULATIONS");
  if (at == std::string::npos) return v;
  std::istringstream lines(summary.substr(at));
  const std::regex row(R"(^(.*?)[=:]?\s+(-?[0-9.]+)\s*(percent)?\s*$)");
  std::string line;
  std::smatch m;
  while (std::getline(lines, line))
    if (std::regex_match(line, m, row)) {
      std::string label = m[1].str();
      while (!label.empty() && label.back() == ' ') label.pop_back();
      v[label] = std::strtod(m[2].str().c_str(), nullptr);
    }
  return v;
}

double summary_value(const std::string& summary, const std::string& label) {
  const std::size_t at = summary.find(label);
  return at == std::string::npos ? 0.0 : std::strtod(summary.c_str() + at + label.size(), nullptr);
}

// Runs `project` in a copy of fixture `fixture`, with the `cards` set when
// given; its summary file, empty when the run failed (the failure reported).
std::string run_summary(const char* fixture, const char* project, const char* cards = "") {
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / fixture, dir.path(), fs::copy_options::recursive);
  if (*cards != '\0') set_cards(dir / project, cards);
  e2e_case run;
  run.args = {project};
  const e2e_result r = run_torva(run, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.out;
  return r.status == 0 ? read_file(dir / "summary.txt") : std::string();
}

struct balance_case {
  const char* name;
  const char* fixture;
  const char* project;
  bool aquifer;     // the solver moves the heads: the aquifer is one of the stores
  bool sacramento;  // the Sacramento zones are the soil and groundwater stores
  const char* cards = "";  // cards set in place of the project's
};

const balance_case cases[] = {
    {"overland_lakes", "lakes", "lake_rain.prj", false, false},
    {"two_overland_lakes", "lakes", "lake_two_lakes_rain.prj", false, false},
    // Plain Green-Ampt over a solved aquifer that feeds the drains: the water
    // the wetted profiles hold above their fronts is the soil's store, what
    // passed them the aquifer's recharge.
    {"tile_drains_under_green_ampt", "sewer", "tile.prj", true, false},
    // The surface and the storm sewer take a 5-minute step in slices of a
    // minute: the rain held back for the later slices comes back to the
    // cells, and the water the network hands a stream outlet in each slice
    // is booked once, though the channel takes the slices' water at its own
    // step (it was booked again at every slice until then: the surface
    // balance of the stream outlet's run stood at 0.33 percent).
    {"tile_drains_under_green_ampt_in_slices", "sewer", "tile.prj", true, false, "TIMESTEP 300\n"},
    {"sewer_stream_outlet_in_slices", "sewer", "stream.prj", false, false, "TIMESTEP 300\n"},
    {"sacramento_feeding_a_stream", "sacramento_run", "dry.prj", false, true},
};

class RunBalanceByHand : public ::testing::TestWithParam<balance_case> {};

TEST_P(RunBalanceByHand, PrintedVolumesGiveThePrintedErrorAndItCloses) {
  const balance_case& c = GetParam();
  const std::string summary = run_summary(c.fixture, c.project, c.cards);
  std::map<std::string, double> v = global_block(summary);
  ASSERT_FALSE(v.empty()) << summary;
  double initial = 0.0, final_stores = 0.0;
  for (const auto& [label, value] : v) {
    if (label.rfind("Initial volume", 0) == 0) initial += value;
    if (label.rfind("Final volume", 0) == 0) final_stores += value;
  }
  double in = v["Total amount of precip"] + v["Total overland point sources"] + v["Total channel point sources"] +
              v["Volume gained from specified head boundary"] + v["Volume gained from specified discharge boundary"] +
              v["Total flux of gw across bounds"] + v["Volume gained from XY boundaries"];
  double out = v["Total amount of discharge"] + v["Total amount of evaporation"] +
               v["Volume lost to specified slope boundary"] + v["Volume lost to specified head boundary"] +
               v["Volume of lake evap"];
  if (c.sacramento) {
    out += v["Total direct evaporation"] + v["Total recharge to deep g.w."];
  } else if (c.aquifer) {
    out += v["Total downward flux from unsaturated zone"] - v["Total recharge inputs to groundwater"] +
           summary_value(summary, "Leakage to deep aquifer+") + v["Total pumping from groundwater"] +
           v["Volume lost to XY boundaries"];
  } else {
    in += v["Total flux from gw to river"] + v["Total flux from gw to lakes"] +
          v["Volume of groundwater to tile drains"];
    out += v["Total downward flux from unsaturated zone"] + v["Total flux from river to gw"] + v["Total flux from lakes to gw"];
  }
  // Taken against the water the run moved, its stores left out.
  const double moved = in + out;
  ASSERT_GT(moved, 0.0) << summary;
  const double error = (initial + in - out - final_stores) / moved * 100.0;
  // Each printed volume is rounded to 0.005 m3.
  const double rounding = 100.0 * 0.005 * static_cast<double>(v.size()) / moved;
  EXPECT_NEAR(error, v["Overall mass balance error"], std::max(rounding, 1e-6)) << summary;
  EXPECT_LE(std::fabs(error), 0.1) << summary;
  EXPECT_LE(std::fabs(v["Mass balance error of surface components"]), 0.1) << summary;
  // Every event closes too.
  for (std::size_t at = summary.find("mass conservation error:"); at != std::string::npos;
       at = summary.find("mass conservation error:", at + 1))
    EXPECT_LE(std::fabs(std::strtod(summary.c_str() + at + 24, nullptr)), 0.1) << summary;
}

INSTANTIATE_TEST_SUITE_P(Torva, RunBalanceByHand, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A wetland starts the run at its initial depth (wetland.cmt: 1 mm on one
// 100 m cell, 10 m3) under every infiltration method, and that water is the
// run's initial surface water: the run's balances close with nothing made.
// Once the event start put it on the cells unbooked: -0.3362 percent and
// "10.00 m3 created" for Green-Ampt; the multi-layer soil never placed it.
TEST(WetlandWater, IsTheInitialSurfaceWaterOfTheRunAndOfItsFirstEvent) {
  struct wetland_case {
    const char* fixture;
    const char* project;
    bool infiltration_leaves;  // the soil keeps no store: the infiltration is an outflow of the run
  };
  for (const wetland_case& c : {wetland_case{"infiltration", "ga_wetland.prj", true},
                                wetland_case{"long_term", "layered_wetland.prj", false}}) {
    SCOPED_TRACE(c.project);
    const std::string summary = run_summary(c.fixture, c.project);
    std::map<std::string, double> v = global_block(summary);
    ASSERT_FALSE(v.empty()) << summary;
    EXPECT_NEAR(v["Initial volume on surface"], 10.0, 0.005) << summary;
    EXPECT_NEAR(summary_value(summary, "initial volume of overland flow:"), 10.0, 0.05) << summary;
    EXPECT_NEAR(v["Mass balance error of surface components"], 0.0, 1e-6) << summary;
    EXPECT_NEAR(v["Overall mass balance error"], 0.0, 1e-6) << summary;
    EXPECT_EQ(summary.find("m3 created"), std::string::npos) << summary;
    if (!c.infiltration_leaves) continue;
    // By hand, from the printed volumes (each rounded to 0.005 m3): 10 m3 of
    // wetland and 1800 m3 of rain go to the soil, the outlet and the surface.
    const double left = v["Initial volume on surface"] + v["Total amount of precip"] -
                        v["Total amount of infiltration"] - v["Total amount of discharge"] -
                        v["Final volume on surface"];
    EXPECT_NEAR(left, 0.0, 0.02) << summary;
  }
}

}  // namespace
}  // namespace torva_test
