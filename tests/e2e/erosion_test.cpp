// Overland erosion through the real binary. The plane fixture is a row of
// ten 100 m cells tilted 1% toward the outlet cell at its west end, under
// 36 mm/h for three hours: the outlet carries 1 m3/s at steady state. Its
// two classes (silt 0.05 mm, sand 0.5 mm) are supplied far above what the
// flow can carry, so the outlet's sediment discharge is the Kilinc-Richardson
// capacity of the outlet face.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

// Copies the fixture and writes the project: `project` of the fixture with
// each `replace` pair's first text swapped for the second.
e2e_result run_erosion(temp_dir& dir, const std::string& project,
                       const text_edits& replace = {},
                       const std::vector<std::pair<std::string, std::string>>& env = {}) {
  fs::copy(fs::path(TORVA_TEST_DATA) / "erosion", dir.path(), fs::copy_options::recursive);
  write_file(dir / project, edited_text(read_file(dir / project), replace));
  e2e_case c;
  c.args = {project};
  c.env = env;
  return run_torva(c, dir.path().string());
}

struct series_line {
  double t, v;
};

std::vector<series_line> read_series(const fs::path& file) {
  std::vector<series_line> out;
  std::istringstream in(read_file(file));
  series_line l{};
  while (in >> l.t >> l.v) out.push_back(l);
  return out;
}

double value_of(const std::string& text, const std::string& label, std::size_t from = 0) {
  const std::size_t at = text.find(label, from);
  EXPECT_NE(at, std::string::npos) << label << "\n" << text;
  return at == std::string::npos ? -1e30 : std::strtod(text.c_str() + at + label.size(), nullptr);
}

// Kilinc-Richardson: 1.7e8 S^1.6667 q^2.035 K dx / 2645.23 (m3/s), q = Q / dx.
double kilinc_richardson(double Q) {
  const double S = 0.01, dx = 100.0, K = 0.001;
  return 1.7e8 * std::pow(S, 1.6667) * std::pow(Q / dx, 2.035) * K * dx / 2645.23;
}

TEST(ErosionE2E, TiltedPlaneCarriesItsCapacityAndTheBalanceCloses) {
  temp_dir dir;
  const e2e_result r = run_erosion(dir, "plane.prj");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Reading sediments table from mapping table file\n"
                       "Reading soil erosion properties table from mapping table file\n"),
            std::string::npos)
      << r.out;
  const std::vector<series_line> sed = read_series(dir / "outlet.sed");
  const std::vector<series_line> q = read_series(dir / "outlet.hyd");
  ASSERT_GE(sed.size(), 24u);
  ASSERT_EQ(sed.size(), q.size());
  // Never above the capacity of the outlet discharge of the time (printed
  // to 1e-3 m3/s).
  for (std::size_t i = 0; i < sed.size(); ++i) {
    EXPECT_EQ(sed[i].t, q[i].t);
    EXPECT_LE(sed[i].v, kilinc_richardson(q[i].v + 0.0005)) << sed[i].t;
  }
  // At steady state (2.5 h, Q = 1 m3/s) it carries the capacity of 1 m3/s: 2.5385e-4 m3/s.
  const series_line& steady = sed[15];
  ASSERT_EQ(steady.t, 150.0);
  EXPECT_NEAR(q[15].v, 1.0, 0.0005);
  EXPECT_NEAR(steady.v, kilinc_richardson(1.0), 1e-3 * kilinc_richardson(1.0));
  // An hour after the rain the outlet carries far less.
  EXPECT_LT(sed.back().v, 0.5 * steady.v);

  // Eroded = deposited + suspended + through the outlet, class by class.
  const std::string s = read_file(dir / "summary.txt");
  for (int k = 1; k <= 2; ++k) {
    const std::string n = std::to_string(k);
    const double eroded = value_of(s, "Total sediment " + n + " eroded from surface:");
    const double deposited = value_of(s, "Total sediment " + n + " deposited on surface:");
    const double suspended = value_of(s, "Total sediment " + n + " remaining in suspension:");
    const double outlet = value_of(s, "Total sediment " + n + " routed through outlet");
    EXPECT_GT(outlet, 0.5) << k;
    EXPECT_NEAR(eroded, deposited + suspended + outlet, 1e-7) << k;
    EXPECT_NEAR(value_of(s, "Mass balance error for sediment " + n), 0.0, 1e-4) << k;
  }
  EXPECT_NE(s.find("     outlet.sed: sediment discharge at the catchment outlet, every "), std::string::npos);
}

TEST(ErosionE2E, GroundFollowsTheNetErosionAndTheMapsShowIt) {
  // With ADJUST_ELEV the ground of every cell moves by its net deposit: over
  // the plane it has lost what is still suspended plus what left.
  temp_dir dir;
  const e2e_result r = run_erosion(
      dir, "plane.prj",
      {{"OUTLET_SED_FLUX     outlet.sed\n", "OUTLET_SED_FLUX     outlet.sed\nADJUST_ELEV new_elev.map\nMAP_TYPE 1\n"
                                              "MAP_FREQ 60\nMAX_SED_FLUX flux.dat\nNET_SED_VOLUME net.dat\n"
                                              "VOL_SED_SUSP susp.dat\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  double lost = 0.0;
  for (const char* k : {"1", "2"})
    lost += value_of(s, std::string("Total sediment ") + k + " remaining in suspension:") +
            value_of(s, std::string("Total sediment ") + k + " routed through outlet");
  std::istringstream before(read_file(dir / "elev.map")), after(read_file(dir / "new_elev.map"));
  std::string word;
  for (int i = 0; i < 12; ++i) {  // six header lines of two words each
    before >> word;
    after >> word;
  }
  double change = 0.0, z0 = 0.0, z1 = 0.0;
  for (int c = 0; c < 10; ++c) {
    before >> z0;
    after >> z1;
    EXPECT_LT(z1, z0) << c;
    change += (z1 - z0) * 100.0 * 100.0;
  }
  // The new map holds six decimals: 0.01 m3 per cell.
  EXPECT_GT(lost, 2.0);
  EXPECT_NEAR(change, -lost, 0.06);
  // The maps carry the step's values: the outlet cell's flux (1e6 m3/s) in
  // the last block is that of a full outlet, the cells' net volumes (mm)
  // show erosion, and the suspension has settled out of the thin water of
  // the top cell.
  for (const char* file : {"flux.dat", "net.dat", "susp.dat"}) {
    const std::string m = read_file(dir / file);
    const std::string block = "TS 1 180.166667\n";
    const std::size_t last = m.rfind(block);
    ASSERT_NE(last, std::string::npos) << file;
    std::istringstream in(m.substr(last + block.size()));
    std::vector<double> v(20);
    for (double& x : v) in >> x;
    const std::string name = file;
    if (name == "flux.dat") {
      EXPECT_NEAR(v[10], 1e6 * kilinc_richardson(1.0), 2.5);
      // A cell's flux is what leaves it, also westward through the face of
      // the cell before it: it falls toward the top of the plane.
      for (int c = 11; c < 20; ++c) {
        EXPECT_GT(v[static_cast<std::size_t>(c)], 0.0) << c;
        EXPECT_LT(v[static_cast<std::size_t>(c)], v[static_cast<std::size_t>(c) - 1]) << c;
      }
    } else if (name == "net.dat") {
      EXPECT_LT(v[10], 0.0);
    } else {
      EXPECT_LT(v[19], 0.01);
    }
  }
}

TEST(ErosionE2E, TransportDoesNotDependOnTheThreadCount) {
  // 1089 cells: the detachment loop runs on a team of threads.
  temp_dir one, four;
  const e2e_result a = run_erosion(one, "grid.prj", {}, {{"OMP_NUM_THREADS", "1"}});
  const e2e_result b = run_erosion(four, "grid.prj", {}, {{"OMP_NUM_THREADS", "4"}});
  ASSERT_EQ(a.status, 0) << a.out;
  ASSERT_EQ(b.status, 0) << b.out;
  const std::string sed = read_file(one / "outlet.sed");
  EXPECT_GT(read_series(one / "outlet.sed")[10].v, 0.0);
  EXPECT_EQ(sed, read_file(four / "outlet.sed"));
  const std::string s1 = read_file(one / "summary.txt"), s4 = read_file(four / "summary.txt");
  const std::size_t at1 = s1.find("Overland Sediment Summary"), at4 = s4.find("Overland Sediment Summary");
  ASSERT_NE(at1, std::string::npos);
  ASSERT_NE(at4, std::string::npos);
  EXPECT_EQ(s1.substr(at1, 1200), s4.substr(at4, 1200));
}

TEST(ErosionE2E, BatchRunsWriteTheSameSedimentUnderTheirPrefixes) {
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "erosion", dir.path(), fs::copy_options::recursive);
  std::string text = read_file(dir / "plane.prj");
  text.replace(text.find("TIMESTEP            10"), 22, "TIMESTEP            [DT]");
  write_file(dir / "plane.prj", "TORVAPROJECT\nREPLACE_PARAMS dt_params.txt\nREPLACE_VALS dt_values.txt\n" +
                                    text.substr(text.find('\n') + 1));
  e2e_case c;
  c.args = {"-b2", "plane.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string first = read_file(dir / "0000_outlet.sed");
  EXPECT_EQ(first, read_file(dir / "0001_outlet.sed"));
  EXPECT_EQ(read_series(dir / "0000_outlet.sed").size(), 25u);
  EXPECT_FALSE(fs::exists(dir / "outlet.sed"));
  for (const char* s : {"0000_summary.txt", "0001_summary.txt"})
    EXPECT_NEAR(value_of(read_file(dir / s), "Mass balance error for sediment 2"), 0.0, 1e-4) << s;
}

struct refusal {
  std::string name;
  std::vector<std::pair<std::string, std::string>> replace;  // in the project or, with "cmt:", the table file
  std::string message;
};

TEST(ErosionE2E, SetUpRefusals) {
  const std::string sed_row = "Sand                                    2.65 0.5 0.0 sand.out";
  const std::string props_row = "0 0 0 60 2e-5 1 0 0.001 0.7 0.3";
  const refusal rows[] = {
      {"no sediments table", {{"cmt:SEDIMENTS\nNUM_SED 2", "OTHER\nNUM_SED 2"}},
       "Error: Sediment transport specified but sediments table missing in the .cmt file.\n"},
      {"class counts differ", {{"cmt:NUM_IDS 1\nNUM_SED 2", "NUM_IDS 1\nNUM_SED 3"}},
       "Error: The number of sediments specified in the SEDIMENTS table is 2 while the number of sediments \n"
       "specified in the SED_EROS_PROPS table is 3. The values must match.\n"},
      // A misspelt table keyword is named by the mapping table's own check.
      {"no erosion properties table", {{"cmt:SOIL_EROSION_PROPS", "OTHER_PROPS"}},
       "Error: mapping table file erosion.cmt, line 12: \"OTHER_PROPS\" is no table of the mapping table's format "
       "(a keyword misspelt?).\n"},
      {"no outlet sediment file", {{"OUTLET_SED_FLUX     outlet.sed\n", ""}},
       "Error: Unable to open outlet sediment hydrograph file.\n  (File: )\n"},
      {"constituent mode", {{"SOIL_EROSION        2", "SOIL_EROSION        12"}},
       "Error: the value \"12\" of card SOIL_EROSION lies outside what the card allows: 1 to 6.\n"},
      {"class row short", {{"cmt:" + sed_row, "Sand                                    2.65 0.5"}},
       "erosion.cmt, line 11: sediment class 2 of the SEDIMENTS table lacks its f_bind"},
      {"grain that floats", {{"cmt:" + sed_row, "Sand                                    1.0 0.5 0.0 sand.out"}},
       "erosion.cmt, line 11: sediment class 2 of the SEDIMENTS table gives its specific gravity as 1; specific "
       "gravity is above 1 and at most 10"},
      {"diameter 0", {{"cmt:" + sed_row, "Sand                                    2.65 0 0.0 sand.out"}},
       "erosion.cmt, line 11: sediment class 2 of the SEDIMENTS table gives its particle diameter as 0; particle "
       "diameter is above 0 and at most 4096 mm"},
      {"erosion row short", {{"cmt:" + props_row, "0 0 0 60 2e-5 1 0 0.001 0.7"}},
       "erosion.cmt, line 16: the row of id 1 in table SOIL_EROSION_PROPS holds 9 of its 10 values"},
      {"fraction above 1", {{"cmt:" + props_row, "0 0 0 60 2e-5 1 0 0.001 1.7 0.3"}},
       "erosion.cmt, line 16: value 9 (a class's fraction of the soil) of the row of id 1 in table "
       "SOIL_EROSION_PROPS is 1.7; a class's fraction of the soil is from 0 to 1"},
  };
  for (const refusal& row : rows) {
    temp_dir dir;
    std::vector<std::pair<std::string, std::string>> project;
    std::string cmt = read_file(fs::path(TORVA_TEST_DATA) / "erosion" / "erosion.cmt");
    for (const auto& [from, to] : row.replace) {
      if (from.rfind("cmt:", 0) == 0) {
        const std::size_t at = cmt.find(from.substr(4));
        ASSERT_NE(at, std::string::npos) << row.name;
        cmt.replace(at, from.size() - 4, to);
      } else {
        project.emplace_back(from, to);
      }
    }
    fs::copy(fs::path(TORVA_TEST_DATA) / "erosion", dir.path(), fs::copy_options::recursive);
    write_file(dir / "erosion.cmt", cmt);
    std::string text = read_file(dir / "plane.prj");
    for (const auto& [from, to] : project) {
      const std::size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << row.name;
      text.replace(at, from.size(), to);
    }
    write_file(dir / "plane.prj", text);
    e2e_case c;
    c.args = {"plane.prj"};
    const e2e_result r = run_torva(c, dir.path().string());
    EXPECT_NE(r.status, 0) << row.name;
    EXPECT_NE(r.out.find(row.message), std::string::npos) << row.name << "\n" << r.out;
  }
}

}  // namespace
}  // namespace torva_test
