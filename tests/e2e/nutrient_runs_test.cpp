// Nutrient runs through the real binary: the initial masses by hand, the
// allocation lines, which output files the cards ask for and what they hold.
//
// tests/data/nutrients: the 3 x 3 minimal project (five cells of 100 m under
// 1 cm of water, the outlet cell (3, 2)) with a uniform NH4 of 0.5 g/m3.
// tests/data/nutrients_chan: the five-cell stream of the channel runs,
// trap.prj with the steady trapezoid stream (five nodes of 100 m, b 2 m,
// side slope 1, depth 0.62733 m), a tracer of 200 g/m3 in every node and
// NH4 set to 2 g/m3 by its stream slot; lake.prj with a channel lake and a
// soil column (Green-Ampt, soil constituent transport).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

e2e_result run_project(temp_dir& dir, const std::string& fixture, const std::string& project,
                       const std::string& extra = "", const std::vector<std::pair<std::string, std::string>>& env = {}) {
  fs::copy(fs::path(TORVA_TEST_DATA) / fixture, dir.path(), fs::copy_options::recursive);
  if (!extra.empty()) set_cards(dir / project, extra);
  e2e_case c;
  c.args = {project};
  c.env = env;
  return run_torva(c, dir.path().string());
}

std::set<std::string> files_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The node values of the first block of a link/node file, link by link.
std::vector<double> first_block(const std::string& text) {
  std::vector<double> values;
  const std::size_t ts = text.find("TS    0\n");
  if (ts == std::string::npos) return values;
  std::istringstream in(text.substr(ts + 8));
  std::string line;
  while (std::getline(in, line) && !line.empty()) {
    std::istringstream fields(line);
    int link = 0, flag = 0;
    double v = 0.0;
    fields >> link;
    while (fields >> flag >> v) values.push_back(v);
  }
  return values;
}

constexpr const char* nh4_overland = "Overland Contaminant Transport Summary for Ammonium (NH4+)";
constexpr const char* nh4_channel = "Channel Contaminant Transport Summary for Ammonium (NH4+)";

TEST(NutrientRun, UniformAmmoniumGivesTheHandMassesOnTheCellsAndAtTheOutlet) {
  temp_dir dir;
  const e2e_result r = run_project(dir, "nutrients", "nutr.prj", "OUT_HYD_NH4         hyd_nh4\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Allocating memory for overland VOK...Done\n"
                       "Assigning spatially uniform parameters for the Ammonium (NH4+) constituent\n"),
            std::string::npos)
      << r.out;
  // No channel network: no stream or lake part.
  EXPECT_EQ(r.out.find("VOK Streams"), std::string::npos);
  EXPECT_EQ(r.out.find("VOK Lakes"), std::string::npos);
  const std::string s = read_file(dir / "summary.txt");
  // 5 cells x 100 m x 100 m x 0.01 m x 0.5 g/m3 = 250 g.
  EXPECT_NEAR(summary_number(s, nh4_overland, "Initial Dissolved Mass on Overland"), 0.25, 1e-9) << s;
  EXPECT_NEAR(summary_number(s, nh4_overland, "Dissolved mass balance error"), 0.0, 1e-3);
  // The outlet series start from the outlet cell: 0.5 g/m3 and 50 g.
  EXPECT_EQ(read_file(dir / "hyd_nh4.conc").substr(0, 29), "      0.00000000      0.5000\n");
  EXPECT_EQ(read_file(dir / "hyd_nh4.mass").substr(0, 29), "      0.00000000     50.0000\n");
}

TEST(NutrientRun, WithoutSpeciesCardsNoNutrientFileIsWritten) {
  // The same project without the nutrient cards leaves the same files.
  temp_dir plain, with;
  std::string prj = read_file(fs::path(TORVA_TEST_DATA) / "nutrients" / "nutr.prj");
  ASSERT_EQ(run_project(with, "nutrients", "nutr.prj").status, 0);
  fs::copy(fs::path(TORVA_TEST_DATA) / "nutrients", plain.path(), fs::copy_options::recursive);
  for (const char* card : {"NUTRIENTS\n", "AQ_ENV              aq.env\n", "OV_INIT_NH4         0.5\n"}) {
    const std::size_t at = prj.find(card);
    ASSERT_NE(at, std::string::npos) << card;
    prj.erase(at, std::string(card).size());
  }
  write_file(plain / "nutr.prj", prj);
  e2e_case c;
  c.args = {"nutr.prj"};
  ASSERT_EQ(run_torva(c, plain.path().string()).status, 0);
  EXPECT_EQ(files_in(with.path()), files_in(plain.path()));
}

struct nutrient_map_case {
  const char* name;
  std::string cards;
  // file, object id line, data-set name line
  std::vector<std::array<std::string, 3>> data_sets;
};

void PrintTo(const nutrient_map_case& c, std::ostream* os) { *os << c.name; }

class NutrientMaps : public ::testing::TestWithParam<nutrient_map_case> {};

TEST_P(NutrientMaps, EachCardWritesItsDataSetsWithTheirIds) {
  const nutrient_map_case& c = GetParam();
  temp_dir dir;
  const e2e_result r =
      run_project(dir, "nutrients", "nutr.prj", "MAP_TYPE            1\nMAP_FREQ            30\n" + c.cards);
  ASSERT_EQ(r.status, 0) << r.out;
  std::set<std::string> expected = files_in(fs::path(TORVA_TEST_DATA) / "nutrients");
  for (const char* f : {"summary.txt", "outlet.hyd", "maskmap", "out_time.out", ".stdin", ".stdout", ".stderr"})
    expected.insert(f);
  for (const auto& [file, id, name] : c.data_sets) {
    expected.insert(file);
    const std::string text = read_file(dir / file);
    EXPECT_EQ(text.rfind("DATASET\nOBJTYPE grid2d\nBEGSCL\n" + id + "\nND 9\nNC 9\n" + name + "\nTS 1 ", 0), 0u)
        << file << ":\n" << text.substr(0, 120);
    // One block per map time: 0.5 and 30.5 minutes, and an end record.
    EXPECT_NE(text.find("TS 1 30.500000\n"), std::string::npos) << file;
    EXPECT_NE(text.find("ENDDS"), std::string::npos) << file;
  }
  EXPECT_EQ(files_in(dir.path()), expected);
}

const nutrient_map_case nutrient_map_cases[] = {
    {"ammonium",
     "OUT_OV_NH4          nh4\n",
     {{"nh4.mass", "OBJID 1031", "NAME OV_nh4_mass"}, {"nh4.conc", "OBJID 1032", "NAME OV_nh4_conc"}}},
    {"dissolved_oxygen",
     "OUT_OV_DO           do\n",
     {{"do.mass", "OBJID 1052", "NAME OV_do_mass"}, {"do.conc", "OBJID 1053", "NAME OV_do_conc"}}},
    {"totals",
     "TOTAL_OV_N          tn.ds\nTOTAL_OV_P          tp.ds\n",
     {{"tn.ds", "OBJID 1055", "NAME Total_ov_N"}, {"tp.ds", "OBJID 1056", "NAME Total_ov_P"}}},
};

INSTANTIATE_TEST_SUITE_P(Torva, NutrientMaps, ::testing::ValuesIn(nutrient_map_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NutrientRun, AllocationLinesComeInTheOrderOverlandSoilsStreamsLakes) {
  temp_dir dir;
  const e2e_result r = run_project(dir, "nutrients_chan", "lake.prj");
  ASSERT_EQ(r.status, 0) << r.out;
  std::size_t at = 0;
  for (const char* line : {"Allocating memory for overland VOK...Done\n", "Allocating memory for VOK Soils...Done\n",
                           "Allocating memory for VOK Streams...Done\n", "Allocating memory for VOK Lakes...Done\n"}) {
    const std::size_t next = r.out.find(line, at);
    ASSERT_NE(next, std::string::npos) << line << "\n" << r.out;
    at = next + 1;
  }
}

TEST(NutrientRun, StreamSlotSetsTheChannelMassAndItsOutputs) {
  temp_dir dir;
  const e2e_result r = run_project(dir, "nutrients_chan", "trap.prj",
                                   "OUT_ST_NH4          st_nh4\nOUT_ST_NO2          st_no2\n"
                                   "TOTAL_CHAN_N        tn.lnk\nTOTAL_CHAN_KN       tkn.lnk\n"
                                   "OUT_HYD_NH4         hyd_nh4\nMAP_FREQ            1\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Assigning spatially uniform parameters for the stream constituent Ammonium (NH4+)\n"),
            std::string::npos);
  const std::string s = read_file(dir / "summary.txt");
  const double volume = summary_number(s, "GLOBAL MASS BALANCE", "Initial volume in channels=");
  const double y = 0.62733;
  ASSERT_NEAR(volume, 5 * 100.0 * (2.0 + y) * y, 0.5);
  // The tracer keeps the initial channel concentration, NH4 takes its slot's.
  EXPECT_NEAR(summary_number(s, "Channel Contaminant Transport Summary for Tracer", "Initial Dissolved Mass in Channels"),
              200.0 * volume / 1000.0, 0.01);
  EXPECT_NEAR(summary_number(s, nh4_channel, "Initial Dissolved Mass in Channels"), 2.0 * volume / 1000.0, 0.01) << s;
  EXPECT_LT(std::fabs(summary_number(s, nh4_channel, "Contam mass balance error")), 0.1);
  // The outlet series start at the last node: 2 g/m3 in 100 m of section.
  EXPECT_EQ(read_file(dir / "hyd_nh4.conc").substr(0, 29), "      0.00000000      2.0000\n");
  EXPECT_NEAR(std::strtod(read_file(dir / "hyd_nh4.mass").c_str() + 16, nullptr), 2.0 * 100.0 * (2.0 + y) * y, 0.01);
  // Link/node files: kinds by species and total; the species masses and the
  // totals are all in kg (each writer divides the grams by 1000).
  const std::string nh4 = read_file(dir / "st_nh4.mass");
  EXPECT_EQ(nh4.rfind("TORVA_LINKNODE_NH4_MASS\n", 0), 0u);
  EXPECT_EQ(read_file(dir / "st_nh4.conc").rfind("TORVA_LINKNODE_NH4_CONC\n", 0), 0u);
  const std::string tn = read_file(dir / "tn.lnk"), tkn = read_file(dir / "tkn.lnk");
  EXPECT_EQ(tn.rfind("TORVA_LINKNODE_TOTAL_NITROGEN\n", 0), 0u);
  EXPECT_EQ(tkn.rfind("TORVA_LINKNODE_TOTAL_KJELDAHL_NITROGEN\n", 0), 0u);
  // Total nitrogen less Kjeldahl nitrogen is nitrite and nitrate, which
  // start alike at 200 g/m3 and move alike.
  const std::vector<double> n = first_block(tn), kn = first_block(tkn), no2 = first_block(read_file(dir / "st_no2.mass"));
  ASSERT_EQ(n.size(), 5u) << tn;
  ASSERT_EQ(kn.size(), n.size());
  ASSERT_EQ(no2.size(), n.size());
  for (std::size_t k = 0; k < n.size(); ++k) EXPECT_NEAR(n[k] - kn[k], 2.0 * no2[k], 1e-4) << k;
}

TEST(NutrientRun, StreamSlotAskingForAMissingTableStopsTheSetUp) {
  temp_dir dir;
  const e2e_result r = run_project(dir, "nutrients_chan", "trap.prj", "ST_INIT_ALG\n");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("Error: Nutrient constituent to use mapping table for input value but no mapping table exists "
                       "(Stream): Algae\n"),
            std::string::npos)
      << r.out;
  // The other slots are still assigned; the run does not start.
  EXPECT_NE(r.out.find("Assigning spatially uniform parameters for the stream constituent Ammonium (NH4+)\n"),
            std::string::npos);
  EXPECT_EQ(r.out.find("Running...."), std::string::npos);
}

TEST(NutrientRun, OverlandStepGivesTheSameRunWithOneAndEightThreads) {
  const std::string cards = "MAPPING_TABLE       soil.cmt\nSOILS_VOK_N\nOUT_HYD_NH4         hyd_nh4\n";
  temp_dir one, eight;
  const e2e_result a = run_project(one, "nutrients_chan", "lake.prj", cards, {{"OMP_NUM_THREADS", "1"}});
  const e2e_result b = run_project(eight, "nutrients_chan", "lake.prj", cards, {{"OMP_NUM_THREADS", "8"}});
  ASSERT_EQ(a.status, 0) << a.out;
  ASSERT_EQ(b.status, 0) << b.out;
  const std::string s = read_file(one / "summary.txt");
  // The soil pools reach the water: the step ran.
  EXPECT_GT(summary_number(s, "Soil Contaminant Transport Summary for Ammonium (NH4+)", "VOK surface water exchange from soil"),
            0.0)
      << s;
  for (const char* f : {"summary.txt", "hyd_nh4.mass", "hyd_nh4.conc", "outlet.hyd"})
    EXPECT_EQ(read_file(one / f), read_file(eight / f)) << f;
}

// The watershed's balance of each nutrient species takes the soil pool of
// that species (the soil list holds the pools in their own order): nitrate
// starts with the soil's nitrate, organic N with the soil's organic active
// nitrogen, nitrite with no soil at all, and every balance closes.
TEST(NutrientRun, GlobalBalancesTakeTheSoilPoolOfEachSpecies) {
  temp_dir dir;
  const e2e_result r = run_project(dir, "nutrients_chan", "lake.prj", "MAPPING_TABLE       soil.cmt\nSOILS_VOK_N\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const auto global = [&](const std::string& species, const std::string& label) {
    return summary_number(s, "Contaminant Transport Global Summary for " + species, label);
  };
  const auto soil = [&](const std::string& pool) {
    return summary_number(s, "Soil Constituent Transport Summary for " + pool, "Initial Mass in Soil Column");
  };
  EXPECT_GT(soil("Nitrate (NO3-)"), 0.0);
  EXPECT_DOUBLE_EQ(global("Nitrate (NO3-)", "Total initial mass"), soil("Nitrate (NO3-)"));
  EXPECT_DOUBLE_EQ(global("Organic Nitrogen (Organic N)", "Total initial mass"), soil("Organic Active Nitrogen"));
  EXPECT_DOUBLE_EQ(global("Nitrite (NO2-)", "Total initial mass"), 0.0);
  for (const char* species : {"Nitrite (NO2-)", "Nitrate (NO3-)", "Ammonium (NH4+)", "Organic Nitrogen (Organic N)",
                              "Organic Phosphorous (Organic P)", "Dissolved Phosphorous (Dissolved P)"})
    EXPECT_NEAR(global(species, "Contam mass balance error"), 0.0, 0.01) << species << "\n" << s;
}

}  // namespace
}  // namespace torva_test
