// The groundwater model seen from outside: pumping booked as rate x time,
// the hot start and the saturated-source map written, well levels at the
// listed cells, the refusals of bad groundwater input, and the same outputs
// on one and on four threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

namespace fs = std::filesystem;

const fs::path fixture = fs::path(TORVA_TEST_DATA) / "groundwater";

double value_after(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? -1.0 : std::strtod(text.c_str() + at + label.size(), nullptr);
}

// Edits of the project file (`from` empty: `to` is appended).
e2e_result run_project(temp_dir& dir, const std::string& project, const text_edits& edits,
                       const std::vector<std::pair<std::string, std::string>>& env = {}) {
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  write_file(dir / project, edited_text(read_file(dir / project), edits));
  e2e_case c;
  c.args = {project};
  c.env = env;
  return run_torva(c, dir.path().string());
}

// Pumping over the hour of the run, booked as rate x time in both summary
// blocks: 864 m3/day (0.01 m3/s) from the static flux table, and 0.01 m3/s
// from each of two cells that the well index map gives one WELL_TABLE id.
struct pumping_case {
  const char* name;
  const char* project;
  double volume;  // m3
};

const pumping_case pumping_cases[] = {
    {"static_flux_table", "pumped.prj", 0.01 * 3600.0},
    {"two_wells_of_one_id", "wells.prj", 2 * 0.01 * 3600.0},
};

class GroundwaterPumping : public ::testing::TestWithParam<pumping_case> {};

TEST_P(GroundwaterPumping, IsRateTimesTime) {
  temp_dir dir;
  const e2e_result r = run_project(dir, GetParam().project, {});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string summary = read_file(dir / "summary.txt");
  EXPECT_NEAR(value_after(summary, "Total pumping from groundwater="), GetParam().volume, 1e-9) << summary;
  EXPECT_NEAR(value_after(summary, "Pumping                          "), GetParam().volume, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Torva, GroundwaterPumping, ::testing::ValuesIn(pumping_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// With Green-Ampt the heads stay: the hot start and the well levels repeat
// the water table, and no cell reached the surface.
TEST(Groundwater, HotStartAndWellLevelsRepeatTheStillTable) {
  temp_dir dir;
  const e2e_result r = run_project(dir, "pumped.prj", {});
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_TRUE(fs::exists(dir / "hotstart_file"));
  const std::string hot = read_file(dir / "hotstart_file");
  EXPECT_NE(hot.find("0.000000 4.000000 0.000000 \n4.000000 3.000000 4.000000 \n0.000000 2.000000 0.000000 \n"),
            std::string::npos)
      << hot;
  EXPECT_FALSE(fs::exists(dir / "satsource_file"));
  // Two well cells (the middle and the outlet), one line per hydrograph time.
  const std::string wells = read_file(dir / "wells.out");
  EXPECT_NE(wells.find("   60.00000000     3.000000     2.000000 \n"), std::string::npos) << wells;
}

// A water table above the ground of the outlet cell with the redistribution
// method: the heads are solved, the cell exfiltrates, and the saturated
// sources map marks it alone.
TEST(Groundwater, TableAtTheGroundWritesTheSaturatedSources) {
  temp_dir dir;
  const e2e_result r = run_project(dir, "redist.prj", {});
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_TRUE(fs::exists(dir / "satsource_file"));
  const std::string sat = read_file(dir / "satsource_file");
  EXPECT_NE(sat.find("0 0 0 \n0 0 0 \n0 1 0 \n"), std::string::npos) << sat;
  EXPECT_TRUE(fs::exists(dir / "hotstart_file"));
  const std::string summary = read_file(dir / "summary.txt");
  EXPECT_NE(summary.find("GROUNDWATER CALCULATIONS"), std::string::npos);
}

// Richards columns standing on the aquifer under rain: the water the
// columns hand down moves the table, and the aquifer's balance closes.
TEST(Groundwater, RichardsColumnsOnTheAquiferKeepItsBalance) {
  temp_dir dir;
  const e2e_result r = run_project(dir, "richards.prj", {});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string summary = read_file(dir / "summary.txt");
  const double start = value_after(summary, "GW volume start =");
  const double end = value_after(summary, "GW volume end =");
  EXPECT_NE(start, end);  // the table moved
  const std::size_t block = summary.find("GROUNDWATER CALCULATIONS");
  ASSERT_NE(block, std::string::npos);
  EXPECT_LT(std::fabs(value_after(summary.substr(block), "Mass Balance error =")), 0.01) << summary.substr(block);
}

// Without its retention curve the column cannot be built: set-up stops
// naming the card and its words instead of running into the aquifer step.
TEST(Groundwater, RichardsColumnsWithoutTheirCurveAreRefused) {
  temp_dir dir;
  const std::string text = read_file(fixture / "richards.prj");
  const std::size_t at = text.find("RICHARDS_C_OPTION");
  ASSERT_NE(at, std::string::npos);
  const std::string line = text.substr(at, text.find('\n', at) + 1 - at);
  const e2e_result refused = run_project(dir, "richards.prj", {{line, ""}});
  EXPECT_EQ(refused.status, 1) << refused.out;
  EXPECT_NE(refused.out.find("need card RICHARDS_C_OPTION in the project file with one of the words: brooks, "
                             "havercamp."),
            std::string::npos)
      << refused.out;
}

TEST(Groundwater, OneAndFourThreadsWriteTheSameFiles) {
  std::vector<std::string> files;
  for (const char* threads : {"1", "4"}) {
    temp_dir dir;
    const e2e_result r = run_project(dir, "redist.prj", {}, {{"OMP_NUM_THREADS", threads}});
    ASSERT_EQ(r.status, 0) << r.out;
    files.push_back(read_file(dir / "hotstart_file") + read_file(dir / "outlet.hyd"));
  }
  EXPECT_EQ(files[0], files[1]);
}

// A grid of side x side cells of width dx holding one value everywhere.
std::string uniform_map(int side, double dx, double value) {
  std::ostringstream map;
  map << "north: " << side * dx << "\nsouth: 0.0\neast: " << side * dx << "\nwest: 0.0\nrows: " << side
      << "\ncols: " << side << "\n";
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) map << value << ' ';
    map << '\n';
  }
  return map.str();
}

// A well pumping 0.01 m3/s for two days from the middle of a flat 41 x 41
// grid of 20 m cells, under dry redistributing soil and a trace of rain (the
// run needs some): the table 10 m down over an aquifer 100 m thick with
// K = 1e-4 m/s (T = 0.01 m2/s) and porosity 0.2. A falling table leaves the
// column it drains at 0.75 of the aquifer porosity (the default unsaturated
// fraction), so the aquifer yields 0.2 x 0.25 = 0.05 of the fall. The
// no-flow edges 400 m away are not felt, the drawdown is a fraction of a
// percent of the thickness, and the soil at 0.20 drains too slowly to move
// the table (a first drainage step spanning the time since the epoch would
// raise it a metre), so the heads of the hot start follow Theis'
// s = Q / (4 pi T) W(r^2 S / (4 T t)) at 60 and 120 m.
TEST(Groundwater, PumpedWellUnderRedistributingSoilFollowsTheis) {
  constexpr int side = 41, mid = 20;  // 0-based row and column of the well
  constexpr double dx = 20.0, ground = 100.0, table = 90.0, bottom = -10.0;
  constexpr double q = 0.01, k = 1e-4, porosity = 0.2, unsat_fraction = 0.75, days = 2.0;
  temp_dir dir;
  const std::vector<std::pair<std::string, double>> maps = {
      {"mask", 1.0},    {"elev", ground}, {"bound", 1.0},    {"table", table},   {"bottom", bottom},
      {"ksat", 3.6},    {"cap", 10.0},    {"por", 0.45},     {"moist", 0.20},    {"pore", 0.3},
      {"resid", 0.05}};
  for (const auto& [name, value] : maps) write_file(dir / (name + ".map"), uniform_map(side, dx, value));
  write_file(dir / "flux.txt", "1\n21 21 864.0\n");  // m3/day withdrawn
  write_file(dir / "theis.prj",
             "TORVAPROJECT\nWATERSHED_MASK mask.map\nELEVATION elev.map\nSUMMARY summary.txt\n"
             "OUTLET_HYDRO outlet.hyd\nGRIDSIZE 20.0\nROWS 41\nCOLS 41\nTOT_TIME 2880\nTIMESTEP 60\n"
             "HYD_FREQ 60\nOUTROW 41\nOUTCOL 21\nOUTSLOPE 0.01\nOVERTYPE explicit\nMANNING_N 0.05\n"
             "PRECIP_UNIF\nRAIN_INTENSITY 0.001\nRAIN_DURATION 1\nSTART_DATE 2000 6 1\nSTART_TIME 0 0\n"
             "CONDUCTIVITY ksat.map\nCAPILLARY cap.map\nPOROSITY por.map\nMOISTURE moist.map\n"
             "PORE_INDEX pore.map\nRESIDUAL_SAT resid.map\nINF_REDIST\nWATER_TABLE table.map\n"
             "AQUIFER_BOTTOM bottom.map\nGW_SIMULATION\nGW_BOUNDFILE bound.map\nGW_UNIF_HYCOND 36.0\n"
             "GW_UNIF_POROSITY 0.2\nGW_RELAX_COEFF 1.0\nGW_TIMESTEP 600\nGW_FLUXBOUNDTABLE flux.txt\n");
  e2e_case c;
  c.args = {"theis.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::vector<double>> rows = number_rows(read_file(dir / "hotstart_file"));
  ASSERT_EQ(rows.size(), 6u + side);  // six header lines, then the rows
  const std::vector<double>& well_row = rows[6 + mid];
  ASSERT_EQ(well_row.size(), static_cast<std::size_t>(side));
  const double transmissivity = k * (table - bottom), t = days * 86400.0;
  const double storage = porosity * (1.0 - unsat_fraction);
  for (const int cells : {3, 6}) {
    const double radius = cells * dx;
    const double u = radius * radius * storage / (4.0 * transmissivity * t);
    const double theis = q / (4.0 * std::numbers::pi * transmissivity) * well_function(u);
    const double drawdown = table - well_row[mid + cells];
    EXPECT_NEAR(drawdown, theis, 0.15 * theis) << "r = " << radius << " m";
  }
}

struct refusal_case {
  const char* name;
  text_edits edits;
  std::string message;
};

const refusal_case refusals[] = {
    {"relaxation_missing",
     {{"GW_RELAX_COEFF 1.0\n", ""}},
     "GW_RELAX_COEFF must be given and above 0 for the groundwater solver (found 0)"},
    {"relaxation_negative",
     {{"GW_RELAX_COEFF 1.0", "GW_RELAX_COEFF -1.0"}},
     "GW_RELAX_COEFF must be given and above 0 for the groundwater solver (found -1)"},
    {"no_boundary_types",
     {{"GW_BOUNDFILE bound.map\n", ""}},
     "give GW_BOUNDFILE or a GROUNDWATER_BOUNDARY table"},
    {"static_flux_outside_the_grid",
     {{"flux.txt", "flux_outside.txt"}},
     "Error in the static flux table file flux_outside.txt, line 2: row 4, column 2 lies outside the grid of 3 rows "
     "and 3 columns."},
    {"static_flux_table_missing",
     {{"flux.txt", "no_such_flux.txt"}},
     "Can't open static flux table file: no_such_flux.txt\n"},
    {"well_id_missing_from_the_table",
     {{"GW_FLUXBOUNDTABLE flux.txt", "MAPPING_TABLE wells_gap.cmt\nUSE_WELLS"}},
     "Error: A well was found in the index map (cell [2,2]) that \n  was not found in the well table.\n"},
    {"well_cell_outside_the_grid",
     {{"wells.txt", "wells_outside.txt"}},
     "Error in the well location file wells_outside.txt, line 3: row 3, column 9 lies outside the grid"},
    // Values read whole.
    {"static_flux_with_its_unit",
     {{"flux.txt", "flux_with_a_unit.txt"}},
     "Error in the static flux table file flux_with_a_unit.txt, line 2: expected a row, a column and a flux (entry 1 "
     "of 1); the line holds \"864.0m3\", which is not a number.\n"},
    {"well_column_not_whole",
     {{"wells.txt", "wells_not_whole.txt"}},
     "Error in the well location file wells_not_whole.txt, line 3: expected a row and a column (cell 2 of 2); the "
     "line holds \"2.5\", which is not a whole number.\n"},
};

class GroundwaterRefusal : public ::testing::TestWithParam<refusal_case> {};

TEST_P(GroundwaterRefusal, StopsNamingTheFileAndValue) {
  const refusal_case& c = GetParam();
  temp_dir dir;
  const e2e_result r = run_project(dir, "pumped.prj", c.edits);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Torva, GroundwaterRefusal, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torva_test
