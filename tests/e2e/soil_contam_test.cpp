// Contaminants in the soil column through the real binary. The fixture is
// the five-cell plus of the infiltration fixture (100 m cells, porosity
// 0.45) with one contaminant of land value 5: with the soil column that is
// 5 mg/kg in a 0.1 m mixing layer, 5 x 0.1 x 10^4 m2 x 2650 kg/m3 x 0.55 =
// 7.2875 kg per cell; without it 5 kg per cell. It decays at 0.24 per day
// with a partition coefficient of 0.5.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

e2e_result run_fixture(temp_dir& dir, const std::string& project,
                       const std::vector<std::pair<std::string, std::string>>& replace = {},
                       const std::vector<std::pair<std::string, std::string>>& files = {}) {
  fs::copy(fs::path(TORVA_TEST_DATA) / "soil_contam", dir.path(), fs::copy_options::recursive);
  for (const auto& [name, body] : files) write_file(dir / name, body);
  std::string text = read_file(dir / project);
  for (const auto& [from, to] : replace) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  write_file(dir / project, text);
  e2e_case c;
  c.args = {project};
  return run_torva(c, dir.path().string());
}

// The value after an aligned summary label ("label....   value").
double amount(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  EXPECT_NE(at, std::string::npos) << label << "\n" << text;
  if (at == std::string::npos) return -1e30;
  std::size_t p = at + label.size();
  while (p < text.size() && (text[p] == '.' || text[p] == ' ')) ++p;
  return std::strtod(text.c_str() + p, nullptr);
}

TEST(SoilContamE2E, GreenAmptColumnStartsAtTheHandMassDecaysAndSendsNothingDown) {
  temp_dir dir;
  const e2e_result r = run_fixture(dir, "ga_soil.prj");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("reading contaminant transport table and map from master table file\n"), std::string::npos);
  EXPECT_NE(r.out.find("  Checking Tracer"), std::string::npos) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const double initial = amount(s, "Initial Mass in Soil Column");
  const double final_mass = amount(s, "Final Mass in Soil Column");
  const double decay = amount(s, "Soil decay mass");
  EXPECT_NEAR(initial, 5 * 7.2875, 0.006);
  EXPECT_GT(decay, 0.0);
  // Decay over two hours at 0.24 per day takes at most 2% of the mass.
  EXPECT_LT(decay, initial * 0.02 + 0.01);
  EXPECT_NEAR(amount(s, "Mass seepage to water table"), 0.0, 1e-9);
  EXPECT_NEAR(initial + amount(s, "Mass added by infiltration"), final_mass + decay, 0.011);
  EXPECT_NEAR(amount(s, "Soil mass balance error"), 0.0, 0.05);
}

TEST(SoilContamE2E, WithoutTheColumnTheLandValueIsAMassPerCell) {
  temp_dir dir;
  const e2e_result r = run_fixture(dir, "ga_land.prj");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string s = read_file(dir / "summary.txt");
  EXPECT_NEAR(amount(s, "Initial undissolved mass"), 25.0, 1e-9);
  EXPECT_EQ(s.find("Initial Mass in Soil Column"), std::string::npos);
}

TEST(SoilContamE2E, RedistributionDrainsTheColumnAndItsBalanceCloses) {
  temp_dir dir;
  // Ten hours of rain on the 0.6 m zone drain it through its three layers.
  const e2e_result r = run_fixture(dir, "redist_soil.prj");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string s = read_file(dir / "summary.txt");
  const double initial = amount(s, "Initial Mass in Soil Column");
  EXPECT_NEAR(initial, 5 * 7.2875, 0.006);  // the 0.1 m mixing layer over T = 0.3 m and D = 0.6 m
  EXPECT_GT(amount(s, "Mass seepage to water table"), 0.0);
  const double in = initial + amount(s, "Mass added by infiltration");
  const double out = amount(s, "Final Mass in Soil Column") + amount(s, "Mass seepage to water table") +
                     amount(s, "Soil decay mass");
  EXPECT_NEAR(in, out, 0.011);
  EXPECT_NEAR(amount(s, "Soil mass balance error"), 0.0, 0.05);
}

struct refused_case {
  const char* name;
  std::string project;
  std::vector<std::pair<std::string, std::string>> replace, files;
  int status;
  std::vector<std::string> out_has;
};

class ContaminantInputE2E : public ::testing::TestWithParam<refused_case> {};

TEST_P(ContaminantInputE2E, MessagesNameTheFileAndTheValue) {
  const refused_case& c = GetParam();
  temp_dir dir;
  const e2e_result r = run_fixture(dir, c.project, c.replace, c.files);
  SCOPED_TRACE(r.out + r.err);
  EXPECT_EQ(r.status, c.status);
  for (const std::string& text : c.out_has) EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

// A file of the Richards fixture (the same five cells and soil ids).
std::string richards_file(const std::string& name) {
  return read_file(fs::path(TORVA_TEST_DATA) / "richards" / name);
}

const std::string no_contaminant_table =
    "TORVA_INDEX_MAP_TABLES\nINDEX_MAP \"soils.map\" \"Soils\"\nCONTAMINANT_TRANSPORT\nNUM_CONTAM 0\n";

const refused_case refused_cases[] = {
    {"UndeclaredIndexMap",
     "ga_soil.prj",
     {},
     {{"tables.cmt", "TORVA_INDEX_MAP_TABLES\nINDEX_MAP \"soils.map\" \"Soils\"\nCONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n"
                     "\"Tracer\" \"Landuse\" \"tracer.out\"\nPRECIP_CONC 0.0\nPARTITION 0.5\nNUM_IDS 1\nID DESC\n"
                     "7     Loam                                                                            "
                     "0 0.24 0 5 0 0 0.5 0\n"}},
     1,
     {"  Checking Tracer" + std::string(29, '.') + "unable to match index map\n",
      "contaminant 1 (\"Tracer\") names the index map \"Landuse\", which no INDEX_MAP line of the file declares",
      "Error reading the contaminant transport tables in the mapping table file.\n"}},
    {"NoContaminantSkipsTheLoadMap",
     "ga_land.prj",
     {{"OV_CON_TRANS", "OV_CON_TRANS\nCONTAM_MAP load.map"}},
     {{"tables.cmt", no_contaminant_table}, {"load.map", read_file(fs::path(TORVA_TEST_DATA) / "soil_contam" / "por.map")}},
     0,
     {"0 contaminants found\n", "Warning: the contaminant load map load.map is not read"}},
    {"RichardsWithTheSoilColumnIsRefused",
     "richards.prj",
     {},
     {{"richards.prj", richards_file("sand.prj") + "\nMAPPING_TABLE tables.cmt\nOV_CON_TRANS\nSOIL_CON_TRANS\n"},
      {"sand.txt", richards_file("sand.txt")},
      {"theta.loc", richards_file("theta.loc")}},
     1,
     {"card SOIL_CON_TRANS (or SOIL_CONTAM) asks for soil constituent transport"}},
};

INSTANTIATE_TEST_SUITE_P(Torva, ContaminantInputE2E, ::testing::ValuesIn(refused_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torva_test
