// Contaminants in the soil column through the real binary. The fixture is
// the five-cell plus of the infiltration fixture (100 m cells, porosity
// 0.45) with one contaminant of land value 5: with the soil column that is
// 5 mg/kg in a 0.1 m mixing layer, 5 x 0.1 x 10^4 m2 x 2650 kg/m3 x 0.55 =
// 7.2875 kg per cell; without it 5 kg per cell. It decays at 0.24 per day
// with a partition coefficient of 0.5.
#include <gtest/gtest.h>

#include <cmath>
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
                       const text_edits& replace = {},
                       const std::vector<std::pair<std::string, std::string>>& files = {}) {
  fs::copy(fs::path(TORVA_TEST_DATA) / "soil_contam", dir.path(), fs::copy_options::recursive);
  for (const auto& [name, body] : files) write_file(dir / name, body);
  write_file(dir / project, edited_text(read_file(dir / project), replace));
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

// The soil section's amounts of one run.
struct soil_amounts {
  double initial, final_mass, infiltration, down, up, decay, exfiltration, error;
};

soil_amounts soil_section(const std::string& s, bool water_table) {
  soil_amounts a{};
  a.initial = amount(s, "Initial Mass in Soil Column");
  a.final_mass = amount(s, "Final Mass in Soil Column");
  a.infiltration = amount(s, "Mass added by infiltration");
  a.down = amount(s, "Mass seepage to water table");
  a.decay = amount(s, "Soil decay mass");
  if (water_table) {
    a.up = amount(s, "Mass seepage from water table");
    a.exfiltration = amount(s, "Exfiltration mass loss");
  }
  a.error = amount(s, "Soil mass balance error");
  return a;
}

struct column_case {
  const char* name;
  std::string project;
  std::vector<std::pair<std::string, std::string>> replace;
  double initial;  // kg, by hand
  bool drains, water_table;
};

class SoilColumnE2E : public ::testing::TestWithParam<column_case> {};

// The column starts at the hand mass, and what leaves it (seepage, decay,
// water carried up to the surface) plus what stays equals what it had and
// received, to the two decimals the summary prints.
TEST_P(SoilColumnE2E, StartsAtTheHandMassAndItsBalanceCloses) {
  const column_case& c = GetParam();
  temp_dir dir;
  const e2e_result r = run_fixture(dir, c.project, c.replace);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const soil_amounts a = soil_section(read_file(dir / "summary.txt"), c.water_table);
  EXPECT_NEAR(a.initial, c.initial, 0.006);
  EXPECT_GT(a.decay, 0.0);
  if (c.drains)
    EXPECT_GT(a.down, 0.0);
  else
    EXPECT_DOUBLE_EQ(a.down, 0.0);
  if (c.water_table) {
    EXPECT_GT(a.up, 0.0);
    EXPECT_GT(a.exfiltration, 0.0);
  }
  EXPECT_NEAR(a.initial + a.infiltration + a.up, a.final_mass + a.down + a.decay + a.exfiltration, 0.026);
  EXPECT_NEAR(a.error, 0.0, 0.05);
}

// Per cell 5 mg/kg x thickness x 10^4 m2 x 2650 kg/m3 x (1 - 0.45).
constexpr double per_cell_per_metre = 5.0 * 1e4 * 2650.0 * 0.55 / 1e6;

const column_case column_cases[] = {
    // Green-Ampt moves no water through the column: nothing reaches groundwater.
    {"GreenAmpt", "ga_soil.prj", {}, 5 * 0.1 * per_cell_per_metre, false, false},
    // Ten hours of rain on the 0.6 m zone drain it through its three layers.
    {"Redistribution", "redist_soil.prj", {}, 5 * 0.1 * per_cell_per_metre, true, false},
    // The 0.1 m mixing depth reaches below the soil type's 5 cm first layer: layer 1 is that layer.
    {"LayeredSoilFirstLayer", "layered_soil.prj", {}, 5 * 0.05 * per_cell_per_metre, false, false},
    // A 2 cm mixing depth lies inside it: the mixing layer is layer 1.
    {"LayeredSoilMixingLayer",
     "layered_soil.prj",
     {{"MIXING_LAYER_DEPTH 0.1", "MIXING_LAYER_DEPTH 0.02"}},
     5 * 0.02 * per_cell_per_metre,
     false,
     false},
    // The load map gives the cells 1 to 5 mg/kg: 15 / 5 of the uniform value.
    {"LoadMap",
     "ga_soil.prj",
     {{"OV_CON_TRANS", "OV_CON_TRANS\nCONTAM_MAP load.map"}},
     3 * 0.1 * per_cell_per_metre,
     false,
     false},
    // The water table stands at the outlet cell's ground, fed by a fast
    // aquifer from the higher tables around it: groundwater of 2 g/m3 rises
    // through the column and carries the layers' water to the surface.
    {"WaterTable", "redist_gw.prj", {}, 5 * 0.1 * per_cell_per_metre, false, true},
};

INSTANTIATE_TEST_SUITE_P(Torva, SoilColumnE2E, ::testing::ValuesIn(column_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The eroding plus (eroding.prj): a heavy 30-minute storm on soils that
// take it almost all, atrazine 5 mg/kg in a 1 cm mixing layer and 100 g/m3
// in the rain, sorbing to the fines (100 L/kg on the surface, Kd 5 in the
// soil). The storm lifts the fines, the rain's atrazine sorbs to them, and
// the cells dry as they settle. Oracles: the watershed's balance closes to
// the four decimals it prints, and what the soil books as taken or laid by
// the sediment is what the surface books from it (its water's sediment
// source and what the fines still hold or carried out), to the cent.
struct sediment_case {
  const char* name;
  text_edits replace;
};

class SoilSedimentE2E : public ::testing::TestWithParam<sediment_case> {};

TEST_P(SoilSedimentE2E, TheSoilAndTheSurfaceBookOneExchange) {
  temp_dir dir;
  const e2e_result r = run_fixture(dir, "eroding.prj", GetParam().replace);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string summary = read_file(dir / "summary.txt");
  const std::string totals = summary.substr(summary.find("SIMULATION TOTALS"));
  const std::string soil = "Soil Constituent Transport Summary", overland = "Overland Constituent Transport Summary";
  const double soil_side = summary_number(totals, soil, "Sediment eroded(-)/deposited");
  const double surface_side = summary_number(totals, overland, "Sediment source") +
                              summary_number(totals, overland, "Attached to susp sediments") +
                              summary_number(totals, overland, "Attached exiting watershed");
  EXPECT_GT(std::fabs(soil_side), 1.0);  // the exchange is one the summary shows
  EXPECT_NEAR(soil_side + surface_side, 0.0, 0.015) << totals;
  EXPECT_NEAR(summary_number(totals, soil, "Soil mass balance error"), 0.0, 1e-4);
  EXPECT_NEAR(summary_number(totals, overland, "Contam mass balance error"), 0.0, 1e-4);
  EXPECT_NEAR(summary_number(totals, "Global Summary", "Contam mass balance error"), 0.0, 1e-4) << totals;
}

const sediment_case sediment_cases[] = {
    {"RainOntoAnErodingSurfaceThatDries", {}},
    // A mixing layer of 0.01 mm: the storm lifts far more fines than the
    // layer holds, and they take no more than its sorbed mass.
    {"MixingLayerThinnerThanWhatTheStormLifts", {{"MIXING_LAYER_DEPTH  0.01", "MIXING_LAYER_DEPTH  0.00001"}}},
};

INSTANTIATE_TEST_SUITE_P(Torva, SoilSedimentE2E, ::testing::ValuesIn(sediment_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoilContamE2E, GreenAmptReadsTheBlockAndDecaysAtMostItsDailyShare) {
  temp_dir dir;
  const e2e_result r = run_fixture(dir, "ga_soil.prj");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("reading contaminant transport table and map from master table file\n"), std::string::npos);
  EXPECT_NE(r.out.find("1 contaminants found\n  Checking Tracer" + std::string(29, '.')), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("found and read index map\n"), std::string::npos);
  const soil_amounts a = soil_section(read_file(dir / "summary.txt"), false);
  // Two hours at 0.24 per day take at most 2% of the mass (all of it dissolved).
  EXPECT_LT(a.decay, a.initial * 0.02 + 0.01);
}

TEST(SoilContamE2E, StaticConcentrationsKeepTheColumnAndSayWhy) {
  temp_dir dir;
  const e2e_result r = run_fixture(dir, "redist_soil.prj", {{"SOIL_CON_TRANS", "SOIL_CON_TRANS\nSOIL_STATIC_CONC"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string s = read_file(dir / "summary.txt");
  const soil_amounts a = soil_section(s, false);
  // The layers keep their masses (the lower ones stay empty, so nothing
  // seeps), while the decay is still booked: the error shows the implied addition.
  EXPECT_DOUBLE_EQ(a.final_mass, a.initial);
  EXPECT_DOUBLE_EQ(a.down, 0.0);
  EXPECT_GT(a.decay, 0.0);
  EXPECT_LT(a.error, 0.0);
  EXPECT_NE(s.find("When using static soil concentrations, mass balance errors represent implied additions"),
            std::string::npos);
}

TEST(SoilContamE2E, WithoutTheColumnTheLandValueIsAMassPerCell) {
  temp_dir dir;
  const e2e_result r = run_fixture(dir, "ga_land.prj");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string s = read_file(dir / "summary.txt");
  EXPECT_NEAR(amount(s, "Initial undissolved mass"), 25.0, 1e-9);
  EXPECT_EQ(s.find("Initial Mass in Soil Column"), std::string::npos);
}

// The soil section of a summary, from its title to its balance error.
std::string soil_text(const std::string& summary) {
  const std::size_t from = summary.find("Soil Contaminant Transport Summary");
  const std::size_t to = summary.find("Soil mass balance error", from);
  EXPECT_NE(to, std::string::npos) << summary;
  return to == std::string::npos ? std::string() : summary.substr(from, to + 60 - from);
}

TEST(SoilContamE2E, BatchRunsWriteTheSameColumnUnderTheirPrefixes) {
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "soil_contam", dir.path(), fs::copy_options::recursive);
  std::string text = read_file(dir / "redist_gw.prj");
  text.replace(text.find("TIMESTEP            30"), 22, "TIMESTEP            [DT]");
  write_file(dir / "batch.prj", "TORVAPROJECT\nREPLACE_PARAMS dt_params.txt\nREPLACE_VALS dt_values.txt\n" +
                                    text.substr(text.find('\n') + 1));
  e2e_case c;
  c.args = {"-b2", "batch.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string first = soil_text(read_file(dir / "0000_summary.txt"));
  EXPECT_EQ(first, soil_text(read_file(dir / "0001_summary.txt")));
  EXPECT_FALSE(fs::exists(dir / "summary.txt"));
  // The same as one run on its own.
  temp_dir single;
  ASSERT_EQ(run_fixture(single, "redist_gw.prj").status, 0);
  EXPECT_EQ(first, soil_text(read_file(single / "summary.txt")));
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
    {"NegativeCountIsRefused",
     "ga_soil.prj",
     {},
     {{"tables.cmt", "TORVA_INDEX_MAP_TABLES\nINDEX_MAP \"soils.map\" \"Soils\"\nCONTAMINANT_TRANSPORT\nNUM_CONTAM -2\n"}},
     1,
     {"-2 contaminants found\n",
      "Error: mapping table file tables.cmt: NUM_CONTAM -2 of the contaminant block is negative.\n",
      "Error reading the contaminant transport tables in the mapping table file.\n"}},
    {"RainConcentrationThatIsNoNumber",
     "ga_soil.prj",
     {},
     {{"tables.cmt", "TORVA_INDEX_MAP_TABLES\nINDEX_MAP \"soils.map\" \"Soils\"\nCONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n"
                     "\"Tracer\" \"Soils\" \"tracer.out\"\nPRECIP_CONC two\nPARTITION 0.5\nNUM_IDS 1\nID DESC\n"
                     "7     Loam                                                                            "
                     "0 0.24 0 5 0 0 0.5 0\n"}},
     1,
     {"Error: mapping table file tables.cmt, line 6: contaminant 1 (\"Tracer\") gives PRECIP_CONC \"two\"; it must "
      "be a number.\n",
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
