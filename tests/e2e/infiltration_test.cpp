// Green-Ampt infiltration seen from outside: the event's infiltrated volume
// against hand values, the balance closing, the refusals of bad soil input
// and the runs being the same on one and on four threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

namespace fs = std::filesystem;

const fs::path fixture = fs::path(TORVA_TEST_DATA) / "infiltration";

double summary_value(const std::string& summary, const std::string& label) {
  const std::size_t at = summary.find(label);
  return at == std::string::npos ? -1.0 : std::strtod(summary.c_str() + at + label.size(), nullptr);
}

// Copies the fixture, applies the edits to the project and runs it.
using edit = file_edit;

e2e_result run_edited(temp_dir& dir, const std::string& project, const std::vector<edit>& edits) {
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  apply_file_edits(dir.path(), edits);
  e2e_case c;
  c.args = {project};
  return run_torva(c, dir.path().string());
}

// Five cells of 100 m under 36 mm/h for an hour on a loam of 0.36 cm/h,
// capillary head 10 cm, deficit 0.30 (G = 3 cm): ponding at 333.3 s
// (Fp = 3.33 mm); the ponded solution with its time origin shifted to hold
// Fp at tp gives F = 16.744 mm after an hour: 837.2 m3. The steps of 10 s
// take the capacity at the end of each step, 0.11 % below.
constexpr double hand_loam_volume = 5 * 1e4 * 0.016744;

struct volume_case {
  const char* name;
  const char* project;
  std::vector<edit> edits;
  double infiltrated;  // hand value, m3
  double tolerance;    // relative
  std::vector<std::string> stdout_has = {};
};

const volume_case volume_cases[] = {
    {"green_ampt_ponds_and_follows_the_shifted_solution", "ga.prj", {}, hand_loam_volume, 0.002},
    // Three identical layers of the same loam in the multi-layer table.
    {"three_identical_layers_give_green_ampt", "layered.prj", {}, hand_loam_volume, 0.002},
    // 3.6 mm/h below the conductivity of 3.6 cm/h: every drop enters (180 m3).
    {"redistribution_takes_rain_below_conductivity_whole", "redist.prj", {}, 180.0, 1e-9},
    // Moisture at porosity under 360 mm/h: the conductivity of 3.6 cm/h
    // times the area factors 0.75, 0.5, 1, 0.9, 0.25 for an hour:
    // 3.4 x 0.036 m x 1e4 m2 = 1224 m3.
    {"saturated_soil_infiltrates_conductivity_times_area_factor", "ga_area.prj", {}, 1224.0, 1e-9},
    // The same loam from the mapping table: the conversions of cm/h and cm
    // apply to table values too; an AREA_REDUCTION table of 0 changes nothing.
    {"green_ampt_from_the_mapping_table", "ga_table.prj", {}, hand_loam_volume, 0.002,
     {"reading area reduction map from the mapping table file.\n",
      "reading saturated hydraulic conductivity table and map from the master table file\n",
      "reading capillary drive map from the master table file\n",
      "reading porosity table and map from the master table file\n",
      "reading soil moisture table and map from the master table file\n"}},
    // A hot start at porosity replaces the moisture map: 0.36 cm/h (1e-6 m/s)
    // for an hour on five cells: 1e-6 x 3600 x 5e4 = 180 m3.
    {"soil_moisture_hot_start_replaces_the_moisture_map", "ga.prj",
     {{"ga.prj", "", "READ_SM_HOTSTART hot_wet.map\n"}}, 180.0, 1e-9},
};

class InfiltrationVolume : public ::testing::TestWithParam<volume_case> {};

TEST_P(InfiltrationVolume, MatchesTheHandValueAndTheBalanceCloses) {
  const volume_case& c = GetParam();
  temp_dir dir;
  const e2e_result r = run_edited(dir, c.project, c.edits);
  ASSERT_EQ(r.status, 0) << r.out;
  for (const std::string& text : c.stdout_has) EXPECT_NE(r.out.find(text), std::string::npos) << text;
  const std::string summary = read_file(dir / "summary.txt");
  const double infiltrated = summary_value(summary, "volume of infiltrated water:");
  EXPECT_NEAR(infiltrated, c.infiltrated, std::fmax(0.05, c.tolerance * c.infiltrated)) << summary;
  const double rain = summary_value(summary, "volume of rainfall to overland:");
  const double out = infiltrated + summary_value(summary, "volume of discharge:") +
                     summary_value(summary, "volume remaining on surface:");
  EXPECT_NEAR(out, rain, 0.15) << summary;
  EXPECT_NEAR(summary_value(summary, "mass conservation error:"), 0.0, 1e-5) << summary;
}

INSTANTIATE_TEST_SUITE_P(Torva, InfiltrationVolume, ::testing::ValuesIn(volume_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Ten minutes with a trace of rain on five 1 ha cells: the root zone drains at no
// more than Ks Se^(3/lambda + 2) for 600 s. Redistribution, theta 0.30 of
// porosity 0.45, residual 0.05, lambda 0.3, Ks 1e-5 m/s: Se 0.625, at most
// 1e-5 x 0.625^12 x 600 x 5e4 = 1.07 m3. Three layers at 0.40 with Ks 0.36
// cm/h: Se 0.875, at most 1e-6 x 0.875^12 x 600 x 5e4 = 6 m3 per layer.
// The first step drains over the ten minutes, never over the time since 0.
TEST(InfiltrationE2E, FirstDrainageStepsSpanOnlyTheTimeThatPassed) {
  struct drain_case {
    const char* project;
    std::vector<edit> edits;
    double most;  // m3
  } cases[] = {
      {"redist.prj",
       {{"moist.map", "0.15 0.15 0.15", "0.30 0.30 0.30"},
        {"moist.map", "0.15 0.15 0.15", "0.30 0.30 0.30"},
        {"moist.map", "0.15 0.15 0.15", "0.30 0.30 0.30"},
        {"redist.prj", "RAIN_INTENSITY      3.6", "RAIN_INTENSITY      0.001"},
        {"redist.prj", "TOT_TIME            60", "TOT_TIME            10"}},
       1.1},
      {"layered.prj",
       {{"layers.txt", "0.05 0.15 5.0", "0.05 0.40 5.0"},
        {"layers.txt", "0.05 0.15 10.0", "0.05 0.40 10.0"},
        {"layers.txt", "0.05 0.15\n", "0.05 0.40\n"},
        {"layered.prj", "RAIN_INTENSITY      36.0", "RAIN_INTENSITY      0.001"},
        {"layered.prj", "TOT_TIME            60", "TOT_TIME            10"}},
       18.0},
  };
  for (const drain_case& c : cases) {
    temp_dir dir;
    const e2e_result r = run_edited(dir, c.project, c.edits);
    ASSERT_EQ(r.status, 0) << c.project << r.out;
    const std::string s = read_file(dir / "summary.txt");
    const double before = summary_value(s, "Initial volume in soil over simple soil depth");
    const double after = summary_value(s, "Final volume in soil over simple soil depth");
    EXPECT_GT(before, 0.0) << c.project << s;
    EXPECT_GE(after, before - c.most) << c.project << s;
    EXPECT_LE(summary_value(s, "volume of groundwater recharge:"), c.most) << c.project << s;
  }
}

// A water table 5 cm above the middle cell (ground 8 m): the 5 cm it holds
// above the ground start as ponded water on the cell (0.05 x 1 ha = 500 m3,
// counted in the initial surface volume), the table stands at the ground,
// and the saturated cell neither takes water in nor returns more. The event
// balance closes on the rain and that initial water.
TEST(InfiltrationE2E, WaterTableAboveTheGroundPondsItsWaterOnceAndTheBalanceCloses) {
  for (const char* project : {"redist.prj", "layered.prj", "ga.prj"}) {
    SCOPED_TRACE(project);
    temp_dir dir;
    const e2e_result r = run_edited(dir, project, {{project, "", "WATER_TABLE table.map\n"}});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("reading water table map from file: table.map\n"), std::string::npos) << r.out;
    const std::string summary = read_file(dir / "summary.txt");
    EXPECT_NE(summary.find("The water table stands above the ground in 1 cells: the 500.00 m3"), std::string::npos)
        << summary;
    const double initial = summary_value(summary, "initial volume of overland flow:");
    EXPECT_NEAR(initial, 500.0, 0.05) << summary;
    EXPECT_NEAR(summary_value(summary, "Initial volume on surface="), 500.0, 0.005) << summary;
    EXPECT_EQ(summary_value(summary, "volume of water exfiltrated:"), 0.0) << summary;
    const double in = summary_value(summary, "volume of rainfall to overland:") + initial;
    const double out = summary_value(summary, "volume of infiltrated water:") +
                       summary_value(summary, "volume of discharge:") +
                       summary_value(summary, "volume remaining on surface:");
    EXPECT_NEAR(out, in, 0.15) << summary;
  }
}

// ---- Bad input ----

struct refusal_case {
  const char* name;
  const char* project;
  std::vector<edit> edits;
  std::vector<std::string> stdout_has;
  int status = 1;  // 0: the run goes on (warnings)
};

const refusal_case refusal_cases[] = {
    {"green_ampt_without_conductivity",
     "ga.prj",
     {{"ga.prj", "CONDUCTIVITY ksat.map\n", ""}},
     {"Error: Green-Ampt infiltration (card GREEN_AMPT) needs the saturated hydraulic conductivity of every cell: "
      "give the card CONDUCTIVITY"}},
    {"green_ampt_without_porosity",
     "ga.prj",
     {{"ga.prj", "POROSITY por.map\n", ""}},
     {"needs the porosity of every cell: give the card POROSITY"}},
    {"redistribution_without_pore_index",
     "redist.prj",
     {{"redist.prj", "PORE_INDEX pore.map\n", ""}},
     {"needs the pore distribution index of every cell: give the card PORE_INDEX"}},
    {"redistribution_without_residual_content",
     "redist.prj",
     {{"redist.prj", "RESIDUAL_SAT resid.map\n", ""}},
     {"needs the residual water content of every cell: give the card RESIDUAL_SAT"}},
    {"redistribution_with_residual_at_porosity",
     "redist.prj",
     {{"redist.prj", "RESIDUAL_SAT resid.map", "RESIDUAL_SAT por.map"}},
     {"The residual water content 0.45 of grid cell 1 (row 1, column 2) is not below its porosity 0.45."}},
    {"layered_soil_without_its_table",
     "layered.prj",
     {{"layered.prj", "SOIL_LAYER_INPUT_FILE layers.txt\n", ""}},
     {"Error: Unable to open multi-layer soil table file."}},
    {"layered_soil_table_that_does_not_open",
     "layered.prj",
     {{"layered.prj", "layers.txt", "no_layers.txt"}},
     {"Error: Unable to open multi-layer soil table file.\n  (File: no_layers.txt)"}},
    {"soil_type_outside_the_table",
     "layered.prj",
     {{"layered.prj", "soils.map", "soils_bad.map"}},
     {"Error: grid cell 4 (row 2, column 3) has the soil type 8, which the multi-layer soil table layers.txt does "
      "not give.\nThe soil type map is soils_bad.map."}},
    {"soil_table_line_short_of_values",
     "layered.prj",
     {{"layered.prj", "layers.txt", "layers_short.txt"}},
     {"Error in the multi-layer soil table layers_short.txt, line 9: the residual water content of layer 2 of soil "
      "type 7 is missing."}},
    {"negative_conductivity",
     "ga.prj",
     {{"ga.prj", "ksat.map", "ksat_bad.map"}},
     {"The saturated hydraulic conductivity of grid cell 3 (row 2, column 2) is -0.36 cm/h, outside the range "
      "0.0001 to 1000 cm/h of soils (or 0 for ground that takes no water).\nIt was read from the map ksat_bad.map "
      "(card CONDUCTIVITY)"}},
    {"area_reduction_above_one",
     "ga_area.prj",
     {{"ga_area.prj", "area.map", "area_bad.map"}},
     {"The area reduction of grid cell 3 (row 2, column 2) is 1.5, outside the range 0 to 1.\nIt was read from the "
      "map area_bad.map (card AREA_REDUCTION)."}},
    {"area_reduction_file_missing",
     "ga_area.prj",
     {{"ga_area.prj", "area.map", "nope.map"}},
     {"Can't open area reduction file named: nope.map\n"}},
    {"hot_start_content_above_one",
     "ga.prj",
     {{"ga.prj", "", "READ_SM_HOTSTART hot_bad.map\n"}},
     {"The hot-start water content of grid cell 4 (row 2, column 3) is 1.2, outside the range 0 to 1.\nIt was read "
      "from the map hot_bad.map (card READ_SM_HOTSTART)."}},
    {"moisture_above_porosity_is_moved_inside_with_a_warning",
     "ga.prj",
     {{"ga.prj", "moist.map", "moist_high.map"}},
     {"Warning: the initial water content 0.5 of grid cell 3 (row 2, column 2) is above the porosity 0.45; it is "
      "set to 0.44.\n",
      "finished event"},
     0},
};

class InfiltrationRefusal : public ::testing::TestWithParam<refusal_case> {};

TEST_P(InfiltrationRefusal, NamesTheFileAndTheCellOrValue) {
  const refusal_case& c = GetParam();
  temp_dir dir;
  const e2e_result r = run_edited(dir, c.project, c.edits);
  for (const std::string& text : c.stdout_has) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  if (c.status == 0) {
    EXPECT_EQ(r.status, 0) << r.out;
  } else {
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("elapsed time"), std::string::npos) << "the run stops at set-up\n" << r.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Torva, InfiltrationRefusal, ::testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Threads ----

// A 60 x 60 plane (3,600 cells, enough for the loops to share the cells
// among threads) whose conductivity, moisture and soil type vary from cell
// to cell, with uniform capillary head, porosity, pore index and residual
// content, written into the run's folder.
void write_plane(const fs::path& dir) {
  const int n = 60;
  auto grid = [&](const char* name, auto value) {
    std::string text = "north: 6000.0\nsouth: 0.0\neast: 6000.0\nwest: 0.0\nrows: 60\ncols: 60\n";
    for (int r = 1; r <= n; ++r) {
      for (int c = 1; c <= n; ++c) {
        if (c > 1) text += ' ';
        text += value(r, c);
      }
      text += "\n";
    }
    write_file(dir / name, text);
  };
  auto number = [](double v) {
    char t[32];
    std::snprintf(t, sizeof t, "%.6g", v);
    return std::string(t);
  };
  auto uniform = [](const char* v) { return [v](int, int) { return std::string(v); }; };
  grid("plane_mask.map", uniform("1"));
  grid("plane_elev.map", [&](int r, int c) { return number(100.0 - 0.01 * r - 0.002 * c); });
  grid("plane_ksat.map", [&](int r, int c) { return number(0.2 + 0.01 * ((r * 7 + c * 3) % 40)); });
  grid("plane_moist.map", [&](int r, int c) { return number(0.1 + 0.005 * ((r + 2 * c) % 30)); });
  grid("plane_soils.map", [](int r, int c) { return std::string((r + c) % 2 == 0 ? "3" : "7"); });
  grid("plane_cap.map", uniform("10.0"));
  grid("plane_por.map", uniform("0.45"));
  grid("plane_pore.map", uniform("0.3"));
  grid("plane_resid.map", uniform("0.05"));
}

TEST(InfiltrationE2E, OneAndFourThreadsGiveTheSameRun) {
  const char* base =
      "TORVAPROJECT\nWATERSHED_MASK plane_mask.map\nELEVATION plane_elev.map\nSUMMARY summary.txt\n"
      "OUTLET_HYDRO outlet.hyd\nGRIDSIZE 100.0\nROWS 60\nCOLS 60\nTOT_TIME 20\nTIMESTEP 30\nHYD_FREQ 1\n"
      "OUTROW 60\nOUTCOL 60\nOUTSLOPE 0.01\nOVERTYPE explicit\nMANNING_N 0.05\nPRECIP_UNIF\n"
      "RAIN_INTENSITY 50.0\nRAIN_DURATION 15\nSTART_DATE 2000 6 1\nSTART_TIME 0 0\n"
      "CAPILLARY plane_cap.map\nPOROSITY plane_por.map\n";
  const struct {
    const char* name;
    const char* cards;
  } methods[] = {
      {"green_ampt", "GREEN_AMPT\nCONDUCTIVITY plane_ksat.map\nMOISTURE plane_moist.map\n"},
      {"redistribution",
       "INF_REDIST\nCONDUCTIVITY plane_ksat.map\nMOISTURE plane_moist.map\nPORE_INDEX plane_pore.map\n"
       "RESIDUAL_SAT plane_resid.map\n"},
      {"layered", "INF_LAYERED_SOIL\nSOIL_TYPE_MAP plane_soils.map\nSOIL_LAYER_INPUT_FILE layers.txt\n"},
  };
  for (const auto& m : methods) {
    SCOPED_TRACE(m.name);
    std::string runs[2][3];  // [threads][summary volumes, hydrograph, progress lines]
    const char* threads[] = {"NUM_THREADS 1\n", "NUM_THREADS 4\n"};
    for (int t = 0; t < 2; ++t) {
      temp_dir dir;
      fs::copy(fixture, dir.path(), fs::copy_options::recursive);
      write_plane(dir.path());
      write_file(dir / "plane.prj", std::string(base) + m.cards + threads[t]);
      e2e_case c;
      c.args = {"plane.prj"};
      const e2e_result r = run_torva(c, dir.path().string());
      ASSERT_EQ(r.status, 0) << r.out;
      const std::string summary = read_file(dir / "summary.txt");
      runs[t][0] = summary.substr(summary.find("volume of rainfall"));
      runs[t][1] = read_file(dir / "outlet.hyd");
      runs[t][2] = progress_lines(r.out);
      EXPECT_GT(summary_value(summary, "volume of infiltrated water:"), 0.0) << summary;
    }
    EXPECT_EQ(runs[0][0], runs[1][0]);
    EXPECT_EQ(runs[0][1], runs[1][1]);
    EXPECT_EQ(runs[0][2], runs[1][2]);
  }
}


// The soil-moisture hot start written at the end of a run and read by the
// next gives that run the soil the first one left: the first map holds the
// initial content with the infiltrated water spread over the soil-moisture
// depth (0.4 m), and the second run, starting from it, adds its own
// infiltration on top in the map it writes.
TEST(InfiltrationE2E, SoilMoistureHotStartRoundTrips) {
  const std::string base =
      "TORVAPROJECT\nWATERSHED_MASK plane_mask.map\nELEVATION plane_elev.map\nSUMMARY summary.txt\n"
      "OUTLET_HYDRO outlet.hyd\nGRIDSIZE 100.0\nROWS 60\nCOLS 60\nTOT_TIME 20\nTIMESTEP 30\nHYD_FREQ 1\n"
      "OUTROW 60\nOUTCOL 60\nOUTSLOPE 0.01\nOVERTYPE explicit\nMANNING_N 0.05\nPRECIP_UNIF\n"
      "RAIN_INTENSITY 50.0\nRAIN_DURATION 15\nSTART_DATE 2000 6 1\nSTART_TIME 0 0\n"
      "CAPILLARY plane_cap.map\nPOROSITY plane_por.map\nGREEN_AMPT\nCONDUCTIVITY plane_ksat.map\n";
  temp_dir dir;
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  write_plane(dir.path());
  e2e_case c;
  c.args = {"plane.prj"};
  constexpr double layer = 0.4, cell_area = 100.0 * 100.0;

  write_file(dir / "plane.prj", base + "MOISTURE plane_moist.map\nWRITE_SM_HOTSTART sm.hot\n");
  const e2e_result first = run_torva(c, dir.path().string());
  ASSERT_EQ(first.status, 0) << first.out;
  const double first_volume = summary_value(read_file(dir / "summary.txt"), "volume of infiltrated water:");

  // The second run has no moisture map: its soil comes from the hot start
  // alone; it starts where the first ended (a storm of its own).
  std::string second_base = base;
  second_base.replace(second_base.find("START_TIME 0 0"), 14, "START_TIME 0 20");
  write_file(dir / "plane.prj", second_base + "READ_SM_HOTSTART sm.hot\nWRITE_SM_HOTSTART sm2.hot\n");
  const e2e_result second = run_torva(c, dir.path().string());
  ASSERT_EQ(second.status, 0) << second.out;
  const double second_volume = summary_value(read_file(dir / "summary.txt"), "volume of infiltrated water:");
  const std::string hot = read_file(dir / "sm.hot");
  EXPECT_EQ(hot.rfind("north: ", 0), 0u) << hot.substr(0, 200);
  const std::vector<double> moist = raster_values(read_file(dir / "plane_moist.map"));
  const std::vector<double> sm = raster_values(hot), sm2 = raster_values(read_file(dir / "sm2.hot"));
  ASSERT_EQ(sm.size(), moist.size());
  ASSERT_EQ(sm2.size(), sm.size());
  double taken_first = 0.0, taken_second = 0.0;
  for (std::size_t p = 0; p < sm.size(); ++p) {
    taken_first += (sm[p] - moist[p]) * layer * cell_area;
    taken_second += (sm2[p] - sm[p]) * layer * cell_area;
  }
  EXPECT_GT(first_volume, 0.0);
  EXPECT_NEAR(taken_first, first_volume, 1e-5 * first_volume);
  // The wetter soil takes less the second time.
  EXPECT_LT(second_volume, first_volume);
  EXPECT_NEAR(taken_second, second_volume, 1e-5 * second_volume);
}

// The soil-moisture location output writes the water content of each listed
// cell at every hydrograph time; a cell outside the watershed is refused
// naming the list.
TEST(InfiltrationE2E, SoilMoistureLocationsWriteTheListedCells) {
  const std::string cards = "IN_THETA_LOCATION theta.loc\nOUT_THETA_LOCATION theta.out\n";
  temp_dir dir;
  const e2e_result r = run_edited(dir, "ga.prj", {{"theta.loc", "", "2\n2 2\n3 2\n"}, {"ga.prj", "", cards}});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string out = read_file(dir / "theta.out");
  EXPECT_NE(out.find("    0.150000     0.150000 "), std::string::npos) << out;

  temp_dir bad;
  const e2e_result refused = run_edited(bad, "ga.prj", {{"theta.loc", "", "1\n1 1\n"}, {"ga.prj", "", cards}});
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.out.find("theta.loc"), std::string::npos) << refused.out;
}

}  // namespace
}  // namespace torva_test
