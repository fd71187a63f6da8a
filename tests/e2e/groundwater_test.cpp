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

// With Green-Ampt the aquifer is solved: the static-flux well in the middle
// cell draws its table down and the cells around it follow, the hot start
// holds the heads of the last well-level line, and the aquifer loses what
// was pumped (the rain does not reach the table 1 m down).
TEST(Groundwater, GreenAmptWellDrawsTheTableDown) {
  temp_dir dir;
  const e2e_result r = run_project(dir, "pumped.prj", {});
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_TRUE(fs::exists(dir / "hotstart_file"));
  const std::vector<std::vector<double>> hot = number_rows(read_file(dir / "hotstart_file"));
  ASSERT_EQ(hot.size(), 9u);  // six header lines, then three rows
  const double well = hot[7][1], north = hot[6][1], south = hot[8][1];
  EXPECT_LT(well, 3.0 - 0.005);  // the table stood at 3 m
  EXPECT_LT(north, 4.0);         // and at 4 m north of it
  EXPECT_LT(well - 3.0, north - 4.0);  // the well's cell falls the most
  EXPECT_FALSE(fs::exists(dir / "satsource_file"));
  // Two well cells (the middle and the outlet), one line per hydrograph time.
  const std::vector<std::vector<double>> wells = number_rows(read_file(dir / "wells.out"));
  ASSERT_EQ(wells.size(), 7u);
  EXPECT_EQ(wells[0][1], 3.0);
  for (std::size_t i = 1; i < wells.size(); ++i) EXPECT_LT(wells[i][1], wells[i - 1][1]) << i;
  EXPECT_NEAR(wells.back()[1], well, 1e-6);
  EXPECT_NEAR(wells.back()[2], south, 1e-6);
  const std::string summary = read_file(dir / "summary.txt");
  EXPECT_NEAR(value_after(summary, "GW volume end =") - value_after(summary, "GW volume start ="),
              -value_after(summary, "Pumping                          "), 0.01)
      << summary;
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
// columns hand down moves the table.
TEST(Groundwater, RichardsColumnsOnTheAquiferMoveTheTable) {
  temp_dir dir;
  const e2e_result r = run_project(dir, "richards.prj", {});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string summary = read_file(dir / "summary.txt");
  const double start = value_after(summary, "GW volume start =");
  const double end = value_after(summary, "GW volume end =");
  EXPECT_NE(start, end);  // the table moved
}

// The aquifer's balance under the Richards columns, against the water it
// moved: its volume is taken at the saturated contents its table meets, as
// the solver stores the water.
TEST(Groundwater, RichardsColumnsOnTheAquiferKeepItsBalance) {
  temp_dir dir;
  const e2e_result r = run_project(dir, "richards.prj", {});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string summary = read_file(dir / "summary.txt");
  const std::size_t block = summary.find("GROUNDWATER CALCULATIONS");
  ASSERT_NE(block, std::string::npos);
  EXPECT_LT(std::fabs(value_after(summary.substr(block), "Mass Balance error =")), 0.1) << summary.substr(block);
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

// Two days of the 41 x 41 grid of 20 m cells whose maps `dir` holds, with
// 0.01 m3/s pumped from the middle cell (the static flux table) and the
// rain and soil cards given: the middle row of heads of the hot start
// (empty when the run failed).
std::vector<double> theis_run(temp_dir& dir, const std::string& rain_and_soil) {
  write_file(dir / "flux.txt", "1\n21 21 864.0\n");  // m3/day withdrawn
  write_file(dir / "theis.prj",
             "TORVAPROJECT\nWATERSHED_MASK mask.map\nELEVATION elev.map\nSUMMARY summary.txt\n"
             "OUTLET_HYDRO outlet.hyd\nGRIDSIZE 20.0\nROWS 41\nCOLS 41\nTOT_TIME 2880\nTIMESTEP 60\n"
             "HYD_FREQ 60\nOUTROW 41\nOUTCOL 21\nOUTSLOPE 0.01\nOVERTYPE explicit\nMANNING_N 0.05\n"
             "PRECIP_UNIF\nSTART_DATE 2000 6 1\nSTART_TIME 0 0\nCONDUCTIVITY ksat.map\nCAPILLARY cap.map\n"
             "POROSITY por.map\nMOISTURE moist.map\nWATER_TABLE table.map\nAQUIFER_BOTTOM bottom.map\n"
             "GW_SIMULATION\nGW_BOUNDFILE bound.map\nGW_UNIF_HYCOND 36.0\nGW_UNIF_POROSITY 0.2\n"
             "GW_RELAX_COEFF 1.0\nGW_TIMESTEP 600\nGW_FLUXBOUNDTABLE flux.txt\n" +
                 rain_and_soil);
  e2e_case c;
  c.args = {"theis.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.out;
  const std::vector<std::vector<double>> rows = number_rows(read_file(dir / "hotstart_file"));
  constexpr std::size_t middle = 6 + 20;  // six header lines, then the rows
  return r.status == 0 && rows.size() == 6 + 41 ? rows[middle] : std::vector<double>{};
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
  const std::vector<double> well_row =
      theis_run(dir, "RAIN_INTENSITY 0.001\nRAIN_DURATION 1\nPORE_INDEX pore.map\nRESIDUAL_SAT resid.map\n"
                     "INF_REDIST\n");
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

// A well pumping 0.01 m3/s for two days from the middle of a flat 41 x 41
// grid of 20 m cells under Green-Ampt soil and a trace of rain: the table
// 10 m down over an aquifer 20 m thick with K = 1e-4 m/s (T = 2e-3 m2/s),
// porosity 0.2 and fixed heads on the border 400 m away. With no soil zone
// over it the aquifer yields its porosity, so the drawdowns of the hot start
// follow Theis' s = Q / (4 pi T) W(r^2 S / (4 T t)) with S = 0.2, less
// Jacob's s^2 / (2 b) for the thinning aquifer, at 20, 40 and 60 m.
TEST(Groundwater, PumpedWellUnderGreenAmptFollowsTheis) {
  constexpr int side = 41, mid = 20;  // 0-based row and column of the well
  constexpr double dx = 20.0, ground = 100.0, table = 90.0, bottom = 70.0;
  constexpr double q = 0.01, k = 1e-4, porosity = 0.2, days = 2.0;
  temp_dir dir;
  const std::vector<std::pair<std::string, double>> maps = {
      {"mask", 1.0}, {"elev", ground}, {"table", table}, {"bottom", bottom},
      {"ksat", 3.6}, {"cap", 10.0},    {"por", 0.45},    {"moist", 0.20}};
  for (const auto& [name, value] : maps) write_file(dir / (name + ".map"), uniform_map(side, dx, value));
  std::string bound = uniform_map(side, dx, 1.0);
  {
    std::ostringstream edge;  // fixed heads on the border
    edge << "north: " << side * dx << "\nsouth: 0.0\neast: " << side * dx << "\nwest: 0.0\nrows: " << side
         << "\ncols: " << side << "\n";
    for (int r = 0; r < side; ++r) {
      for (int c = 0; c < side; ++c) edge << (r == 0 || c == 0 || r == side - 1 || c == side - 1 ? 2 : 1) << ' ';
      edge << '\n';
    }
    bound = edge.str();
  }
  write_file(dir / "bound.map", bound);
  const std::vector<double> well_row = theis_run(dir, "RAIN_INTENSITY 0.1\nRAIN_DURATION 10\nGREEN_AMPT\n");
  ASSERT_EQ(well_row.size(), static_cast<std::size_t>(side));
  const double thickness = table - bottom, transmissivity = k * thickness, t = days * 86400.0;
  for (const int cells : {1, 2, 3}) {
    const double radius = cells * dx;
    const double u = radius * radius * porosity / (4.0 * transmissivity * t);
    const double theis = q / (4.0 * std::numbers::pi * transmissivity) * well_function(u);
    const double jacob = theis - theis * theis / (2.0 * thickness);
    const double drawdown = table - well_row[mid + cells];
    EXPECT_NEAR(drawdown, jacob, 0.15 * jacob) << "r = " << radius << " m";
  }
  // The aquifer gave what was pumped, and its balance closes on that.
  const std::string summary = read_file(dir / "summary.txt");
  const double pumped = value_after(summary, "Pumping                          ");
  EXPECT_NEAR(pumped, q * t, 1e-6 * q * t);
  EXPECT_NEAR(value_after(summary, "GW volume start =") - value_after(summary, "GW volume end ="), pumped,
              0.001 * pumped)
      << summary;
}

// A well on a ridge of the aquifer's bottom (groundwater_ridge/run.prj):
// the middle cell, 5 cm of table over its bottom, sends its neighbours more
// than it holds and its well asks 21.6 m3 of the 0.2 m3 it holds; no head
// boundary anywhere. The table is held at the floor (bottom + 1 mm); the
// water that adds is the pumping the well could not do, or comes back from
// the neighbours it flowed into, so the aquifer and the run close on the
// water they moved, and no water is left owed to the aquifer's next step
// (none in transit) where no soil zone claims any, whatever the soil over it.
TEST(Groundwater, AWellDryingAnInteriorCellBooksThePumpingItDid) {
  const struct {
    const char* name;
    const char* cards;  // the soil's cards, appended
    bool owes_none;
  } soils[] = {
      {"no_infiltration", "", true},
      {"green_ampt", "GREEN_AMPT\nCONDUCTIVITY ksat.map\nCAPILLARY cap.map\nPOROSITY por.map\nMOISTURE moist.map\n",
       true},
      {"redistribution",
       "INF_REDIST\nCONDUCTIVITY ksat.map\nCAPILLARY cap.map\nPOROSITY por.map\nMOISTURE moist.map\n"
       "PORE_INDEX pore.map\nRESIDUAL_SAT resid.map\n",
       false},
  };
  for (const auto& soil : soils) {
    SCOPED_TRACE(soil.name);
    temp_dir dir;
    const e2e_result r = run_fixture_project(dir.path(), "groundwater_ridge", "run.prj", {{"", soil.cards}});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::vector<double>> hot = number_rows(read_file(dir / "hotstart_file"));
    ASSERT_EQ(hot.size(), 9u);
    EXPECT_NEAR(hot[7][1], 4.201, 1e-9);  // held at the floor
    const std::string summary = read_file(dir / "summary.txt");
    const std::size_t gw_at = summary.rfind("GROUNDWATER CALCULATIONS");
    const std::size_t at = summary.rfind("GLOBAL MASS BALANCE CALCULATIONS");
    ASSERT_NE(gw_at, std::string::npos);
    ASSERT_NE(at, std::string::npos);
    const std::string gw = summary.substr(gw_at, at - gw_at), run = summary.substr(at);
    for (const char* label : {"Total amount of precip=", "Total pumping from groundwater=", "Total amount of discharge=",
                              "Total amount of evaporation=", "Final volume in transit to groundwater="})
      EXPECT_NE(run.find(label), std::string::npos) << label;
    const double pumped = value_after(gw, "Pumping");
    EXPECT_GT(pumped, 0.1) << gw;
    EXPECT_LT(pumped, 1.0) << gw;  // of the 21.6 m3 asked
    EXPECT_LT(std::fabs(value_after(gw, "Mass Balance error =")), 0.01) << gw;
    const double start = value_after(gw, "GW volume start ="), end = value_after(gw, "GW volume end =");
    EXPECT_NEAR(end - start, value_after(gw, "Total inputs to groundwater="), 0.01) << gw;
    if (soil.owes_none) {
      // Nothing else leaves the aquifer: it lost what was pumped.
      EXPECT_NEAR(start - end, pumped, 0.01) << gw;
      EXPECT_NEAR(value_after(run, "Final volume in transit to groundwater="), 0.0, 0.005) << run;
    }
    const double made = sum_of_lines(run, "Final volume") - sum_of_lines(run, "Initial volume") -
                        value_after(run, "Total amount of precip=") +
                        value_after(run, "Total pumping from groundwater=") +
                        value_after(run, "Total amount of discharge=") + value_after(run, "Total amount of evaporation=");
    EXPECT_LT(std::fabs(made), 0.02) << run;  // rows printed to 0.01 m3
    EXPECT_EQ(summary.find("THE FOLLOWING WARNINGS ARE GIVEN FOR THE RUN"), std::string::npos) << run;
  }
}

// Under Green-Ampt a table 1 cm below the ground holds 0.3 x 1 cm of the
// 3.6 mm of rain behind each wetting front; what passes the fronts is the
// aquifer's recharge, booked once: the aquifer gains the recharge less the
// pumping, and the run and the aquifer both close on the water they moved.
// The surface content (SURF_MOIST) is what the profile holds over the
// soil-moisture depth of 0.4 m: 0.15 + 0.003 / 0.4 wherever a front passed
// (the pumped table moves a fraction of a millimetre), not the whole
// infiltrated depth (0.15 + 0.0036 / 0.4); the outlet cell, the lowest,
// where the aquifer's water gathers and the table reaches the ground, holds
// none above its front.
TEST(Groundwater, GreenAmptWaterPastTheFrontsRechargesTheAquifer) {
  temp_dir dir;
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  std::istringstream elevations(read_file(dir / "elev.map"));
  std::ostringstream shallow;
  std::string line;
  for (int i = 0; std::getline(elevations, line); ++i) {
    if (i < 6) {
      shallow << line << '\n';
      continue;
    }
    std::istringstream row(line);
    double z = 0.0;
    while (row >> z) shallow << z - 0.01 << ' ';
    shallow << '\n';
  }
  write_file(dir / "shallow.map", shallow.str());
  write_file(dir / "pumped.prj", edited_text(read_file(dir / "pumped.prj"), {{"table.map", "shallow.map"}}) +
                                     "MAP_TYPE 1\nMAP_FREQ 10\nSURF_MOIST moist.dat\n");
  e2e_case c;
  c.args = {"pumped.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const double infiltrated = value_after(s, "Total amount of infiltration=");
  const double recharge = value_after(s, "Total recharge inputs to groundwater=");
  EXPECT_GT(recharge, 1.0) << s;
  EXPECT_LT(recharge, infiltrated - 100.0) << s;  // the fronts hold about 150 m3 over the 5 cells
  EXPECT_NEAR(value_after(s, "Final volume in soils="), infiltrated - recharge, 0.02) << s;
  EXPECT_NEAR(value_after(s, "GW volume end =") - value_after(s, "GW volume start ="),
              recharge - value_after(s, "Pumping                          "), 0.02)
      << s;
  EXPECT_LE(std::fabs(value_after(s, "Mass Balance error =")), 0.1) << s;
  EXPECT_LE(std::fabs(value_after(s, "Overall mass balance error =")), 0.1) << s;
  const dataset_blocks moist(read_file(dir / "moist.dat"));
  ASSERT_FALSE(moist.values.empty());
  const std::vector<double>& last = moist.values.back();
  constexpr double initial = 0.15, held = (0.45 - initial) * 0.01, layer = 0.4;
  for (std::size_t p : {1u, 3u, 4u, 5u}) EXPECT_NEAR(last.at(p), initial + held / layer, 2e-4) << p;
  EXPECT_NEAR(last.at(7), initial, 1e-6);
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
    {"aquifer_bottom_above_the_table",
     {{"bottom.map", "bottom_above.map"}},
     "\nThe aquifer bottom 3.5 of grid cell 3 (row 2, column 2) lies above the water table 3 of the map table.map "
     "(card WATER_TABLE).\nIt was read from the map bottom_above.map (card AQUIFER_BOTTOM); the aquifer bottom "
     "must lie at or below the water table."},
    {"well_outside_the_mask",
     {{"GW_FLUXBOUNDTABLE flux.txt", "MAPPING_TABLE wells_outside_mask.cmt\nUSE_WELLS"}},
     "Error: the well index map wellid_outside_mask.map puts well 1 at row 1, column 1, outside the watershed mask; "
     "a well must lie in an active cell of the mask (0 elsewhere)."},
    {"static_flux_outside_the_mask",
     {{"flux.txt", "flux_outside_mask.txt"}},
     "Error in the static flux table file flux_outside_mask.txt, line 2: row 1, column 3 lies outside the watershed "
     "mask; a flux must lie in an active cell of the mask."},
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
