// The water below the surface through the real binary: every project of
// tests/data with a water table or the groundwater model, read from its own
// end-of-run block, makes or loses at most 0.1 percent of the water it moved;
// and a well pumped under the redistribution method draws the table down as
// Theis' solution does with the specific yield the summary states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

namespace fs = std::filesystem;

const fs::path data = fs::path(TORVA_TEST_DATA);

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Besides the projects with a water table or the aquifer, the soil zone's
// short runs: what infiltrated since the zone last took it in is still the
// soil's at the end.
const char* const soil_zone_runs[] = {"infiltration/redist.prj", "infiltration/layered.prj"};

std::vector<std::string> subsurface_projects() {
  std::vector<std::string> projects(std::begin(soil_zone_runs), std::end(soil_zone_runs));
  for (const auto& e : fs::recursive_directory_iterator(data)) {
    if (!e.is_regular_file() || e.path().extension() != ".prj") continue;
    const std::string name = fs::relative(e.path(), data).generic_string();
    // The seams' cases, with point sources, boundaries and drains, are
    // counted by subsurface_reference_test.cpp with every row of their block.
    if (name.rfind("subsurface_seams/", 0) == 0) continue;
    const std::string text = lower(read_file(e.path()));
    if (!std::regex_search(text, std::regex(R"((^|\n)\s*(water_table|gw_simulation)\b)"))) continue;
    projects.push_back(name);
  }
  std::sort(projects.begin(), projects.end());
  return projects;
}

// The run's end-of-run block: from its heading to the end of the file.
std::string run_block(const std::string& summary) {
  const std::size_t at = summary.rfind("GLOBAL MASS BALANCE CALCULATIONS");
  return at == std::string::npos ? std::string() : summary.substr(at);
}

double line_value(const std::string& block, const std::string& label) {
  const std::size_t at = block.find(label);
  return at == std::string::npos ? 0.0 : std::strtod(block.c_str() + at + label.size(), nullptr);
}

struct run_water {
  double made = 0.0;   // m3 the run made (negative: lost)
  double moved = 0.0;  // m3 it moved
};

// initial stores + rain - discharge - pumping - evaporation - final stores,
// judged against rain + discharge + pumping + evaporation. Without the
// aquifer model the flux out of the soil's bottom leaves the run too, and so
// does what the streams and channel lakes give to or take from the table; with
// it, what the aquifer's fixed heads give (or take) comes in, and the
// soil's flux onto fixed-head cells (downward flux less recharge) leaves.
run_water water_of(const std::string& summary) {
  const std::string b = run_block(summary);
  const bool aquifer = summary.find("GROUNDWATER CALCULATIONS") != std::string::npos;
  const double rain = line_value(b, "Total amount of precip=");
  const double discharge = line_value(b, "Total amount of discharge=");
  const double pumping = line_value(b, "Total pumping from groundwater=");
  // The channel lakes' evaporation leaves the run besides the cells'.
  const double evaporation = line_value(b, "Total amount of evaporation=") + line_value(b, "Volume of lake evap=");
  const double down = line_value(b, "Total downward flux from unsaturated zone=");
  const double below = aquifer ? down - line_value(b, "Total recharge inputs to groundwater=") : down;
  const double bounds = aquifer ? line_value(b, "Total flux of gw across bounds=") : 0.0;
  // Without the aquifer model the table is fixed: what streams and channel
  // lakes exchange with it leaves or enters the run.
  const double to_table = aquifer ? 0.0
                                  : line_value(b, "Total flux from river to gw=") +
                                        line_value(b, "Total flux from lakes to gw=");
  const double from_table = aquifer ? 0.0
                                    : line_value(b, "Total flux from gw to river=") +
                                          line_value(b, "Total flux from gw to lakes=");
  const double out = discharge + pumping + evaporation + below + to_table;
  run_water w;
  w.made = sum_of_lines(b, "Final volume") + out - sum_of_lines(b, "Initial volume") - rain - bounds - from_table;
  w.moved = rain + out + std::fabs(bounds) + from_table;
  return w;
}

fs::path run_project(temp_dir& dir, const std::string& project) {
  const fs::path p = project;
  const fs::path fixture = *p.begin();
  fs::copy(data / fixture, dir / fixture.string(), fs::copy_options::recursive);
  const fs::path run_dir = dir / p.parent_path().string();
  e2e_case c;
  c.args = {p.filename().string()};
  const e2e_result r = run_torva(c, run_dir.string());
  EXPECT_EQ(r.status, 0) << r.out;
  return run_dir;
}

std::string summary_of(const fs::path& run_dir, const std::string& project) {
  std::smatch m;
  const std::string text = read_file(run_dir / fs::path(project).filename());
  if (!std::regex_search(text, m, std::regex(R"((?:^|\n)SUMMARY[ \t]+(\S+))", std::regex::icase))) return {};
  return read_file(run_dir / m[1].str());
}

class SubsurfaceBalance : public ::testing::TestWithParam<std::string> {};

TEST_P(SubsurfaceBalance, MakesOrLosesAtMostATenthOfAPercentOfTheWaterItMoved) {
  temp_dir dir;
  const fs::path run_dir = run_project(dir, GetParam());
  const std::string summary = summary_of(run_dir, GetParam());
  ASSERT_FALSE(run_block(summary).empty()) << summary;
  const run_water w = water_of(summary);
  ASSERT_GT(w.moved, 0.0) << summary;
  EXPECT_LE(std::fabs(w.made), 0.001 * w.moved) << "made " << w.made << " m3 of " << w.moved << " moved\n"
                                                << run_block(summary);
}

INSTANTIATE_TEST_SUITE_P(Torva, SubsurfaceBalance, ::testing::ValuesIn(subsurface_projects()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.substr(0, info.param.size() - 4);
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// The plain Green-Ampt soil over the aquifer: 180 m3 infiltrate and none
// reaches the table 5 m down, so the wetted profiles hold all of it, a store
// of the soil in the event's block and in the run's.
TEST(SubsurfaceBalance, PlainGreenAmptHoldsWhatHasNotPassedItsFronts) {
  temp_dir dir;
  const fs::path run_dir = run_project(dir, "groundwater/pumped.prj");
  const std::string summary = summary_of(run_dir, "groundwater/pumped.prj");
  const std::string b = run_block(summary);
  EXPECT_NEAR(line_value(b, "Total amount of infiltration="), 180.0, 0.005) << b;
  EXPECT_EQ(line_value(b, "Total recharge inputs to groundwater="), 0.0) << b;
  EXPECT_NEAR(line_value(b, "Final volume in soils="), 180.0, 0.005) << b;
  EXPECT_NEAR(line_value(summary, "vol held above the wetting fronts (cu. m):"), 180.0, 0.05) << summary;
}

// The well-level file of the pumped 41 x 41 grid (time in minutes, then the
// head of each listed cell: r = 0, 20, 40, 60, 100, 140, 200 m, the table
// at 0 m): after 0.01 m3/s for 48 h the drawdowns at 20, 40 and 60 m lie
// within 15 % of Theis' Q / (4 pi T) W(r2 S / (4 T t)).
void expect_theis_drawdowns(const fs::path& wells, double S, double T) {
  const std::vector<std::vector<double>> rows = number_rows(read_file(wells));
  ASSERT_FALSE(rows.empty());
  const std::vector<double>& last = rows.back();
  ASSERT_GE(last.size(), 5u);
  const double t = 48.0 * 3600.0, q = 0.01;
  const struct {
    double r;
    std::size_t column;
  } points[] = {{20.0, 2}, {40.0, 3}, {60.0, 4}};
  for (const auto& p : points) {
    SCOPED_TRACE(p.r);
    const double theis = q / (4.0 * std::numbers::pi * T) * well_function(p.r * p.r * S / (4.0 * T * t));
    EXPECT_NEAR(0.0 - last[p.column], theis, 0.15 * theis);
  }
}

// Below the soil zone a falling table leaves the drained column at its
// retained content, 0.75 of the aquifer's porosity 0.2: the aquifer yields
// 0.05, which the summary states, under the redistributing soil and under
// the layered soil (its layers 10 and 30 cm deep, the table 5.8 m down).
// 0.01 m3/s pumped for 48 h from T = 2e-3 m2/s: Theis' drawdown
// Q / (4 pi T) W(r2 S / (4 T t)) at 20, 40 and 60 m.
TEST(SubsurfaceBalance, PumpedWellUnderTheSoilZoneFollowsTheisWithTheStatedYield) {
  const struct {
    const char* project;
    const char* summary;
    const char* wells;
  } runs[] = {{"dry_redist.prj", "summary_dry_redist.txt", "wells_dry_redist.out"},
              {"layered.prj", "summary_layered.txt", "wells_layered.out"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.project);
    temp_dir dir;
    const fs::path run_dir = run_project(dir, std::string("subsurface/theis/") + run.project);
    const std::string summary = read_file(run_dir / run.summary);
    const double yield = line_value(summary, "Specific yield below soil zone =");
    EXPECT_NEAR(yield, 0.05, 1e-9) << summary;
    expect_theis_drawdowns(run_dir / run.wells, yield, 1e-4 * 20.0);
  }
}

// Under Richards columns (three 20 cm layers, the last of porosity 0.25,
// and nodes of 0.5 m down to the table 5.8 m below the ground) the aquifer
// moves a table with the saturated content it crosses, which the summary
// states, while the columns hold back part of that water as they are rebuilt
// and drain it later: the drawdowns follow Theis' solution with the net
// yield the summary states where the tables fell. The aquifer's thickness
// (the column set-up lowers its bottom) is its start volume over the cells'
// area and that content.
TEST(SubsurfaceBalance, PumpedWellUnderRichardsColumnsFollowsTheisWithTheStatedYield) {
  temp_dir dir;
  const fs::path run_dir = run_project(dir, "subsurface/theis/richards.prj");
  const std::string summary = read_file(run_dir / "summary_richards.txt");
  const double coefficient = line_value(summary, "Storage coefficient under columns =");
  const double yield = line_value(summary, "Net yield where the tables fell =");
  EXPECT_NEAR(coefficient, 0.25, 1e-9) << summary;
  ASSERT_GT(yield, 0.0) << summary;
  EXPECT_LT(yield, coefficient) << summary;
  const double thickness = line_value(summary, "GW volume start =") / (41.0 * 41.0 * 400.0 * coefficient);
  expect_theis_drawdowns(run_dir / "wells_richards.out", yield, 1e-4 * thickness);
}

// Layered soil over a table 20 cm down, inside the top layer: 30 cm of
// porosity 0.45 over 50 cm of porosity 0.30, an aquifer of porosity 0.2
// from 0 m to the zone's base 9.2 m. The aquifer holds, per 100 m2 cell,
// 0.2 x 9.2 + 0.30 x 0.5 + 0.45 x 0.1 m; the zone above the table holds
// its initial 0.20 over 20 cm. Nine cells.
TEST(SubsurfaceBalance, LayeredSoilOverATableHoldsEachLayersPorosity) {
  temp_dir dir;
  const std::string project = "subsurface/layered_table/table_in_top_layer.prj";
  const fs::path run_dir = run_project(dir, project);
  const std::string summary = summary_of(run_dir, project);
  const double aquifer = (0.2 * 9.2 + 0.30 * 0.5 + 0.45 * 0.1) * 100.0 * 9.0;
  EXPECT_NEAR(line_value(summary, "GW volume start ="), aquifer, 0.005) << summary;
  const std::string b = run_block(summary);
  EXPECT_NEAR(line_value(b, "Initial volume in groundwater="), aquifer, 0.005) << b;
  EXPECT_NEAR(line_value(b, "Initial volume in soils="), 0.20 * 0.2 * 100.0 * 9.0, 0.005) << b;
}

// Richards columns standing in a table at the ground, without the aquifer
// model: the rain that ponds seeps into the saturated columns as
// infiltration, which they pass on to the table at once (the soil's
// downward flux); nothing is booked as exfiltration and the run closes.
TEST(SubsurfaceBalance, RichardsColumnsInATableAtTheGroundPassTheSeepageDown) {
  temp_dir dir;
  const std::string project = "richards/table_at_ground.prj";
  const fs::path run_dir = run_project(dir, project);
  const std::string b = run_block(summary_of(run_dir, project));
  const double infiltration = line_value(b, "Total amount of infiltration=");
  EXPECT_GT(infiltration, 100.0) << b;
  EXPECT_NEAR(line_value(b, "Total downward flux from unsaturated zone="), infiltration, 0.01) << b;
  EXPECT_EQ(line_value(b, "Total amount of exfiltration="), 0.0) << b;
  EXPECT_NEAR(line_value(b, "Final volume in soils="), 0.0, 0.005) << b;
}

// A table 2 to 5 m above the ground of five 1 ha cells (18 m in all): its
// water above the ground starts on the surface, once, and the saturated
// cells take no rain in, whatever the soil method; without one the summary
// says what the table feeds.
TEST(SubsurfaceBalance, ATableAboveTheGroundPondsOnceAndSaturatesItsCells) {
  const struct {
    const char* project;
    bool says_no_method;
  } runs[] = {{"wt_redist_above", false}, {"wt_ga_above", false}, {"wt_alone_above", true}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.project);
    temp_dir dir;
    const std::string project = std::string("subsurface/water_table/") + run.project + ".prj";
    const fs::path run_dir = run_project(dir, project);
    const std::string summary = summary_of(run_dir, project);
    EXPECT_NE(summary.find("The water table stands above the ground in 5 cells: the 180000.00 m3"), std::string::npos)
        << summary;
    const std::string b = run_block(summary);
    EXPECT_NEAR(line_value(b, "Initial volume on surface="), 180000.0, 0.005) << b;
    EXPECT_EQ(line_value(b, "Total amount of infiltration="), 0.0) << b;
    EXPECT_EQ(line_value(b, "Total amount of exfiltration="), 0.0) << b;
    EXPECT_EQ(summary.find("Without an infiltration method and without STREAM_LOSS the water table only ponds") !=
                  std::string::npos,
              run.says_no_method)
        << summary;
  }
}

}  // namespace
}  // namespace torva_test
