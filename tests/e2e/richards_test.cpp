// Richards soil columns seen from outside: rain into dry sand below its
// conductivity enters whole at flux x time x area, rain above it ponds with
// the balance closed, both forms of the soil table give the same run, and
// bad soil input is refused naming the file and the value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

namespace fs = std::filesystem;

const fs::path fixture = fs::path(TORVA_TEST_DATA) / "richards";

double value_after(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? -1.0 : std::strtod(text.c_str() + at + label.size(), nullptr);
}

// The sand project of the fixture with its lines replaced (from -> to; an
// empty `from` appends).
e2e_result run_sand(temp_dir& dir, const text_edits& edits,
                    const std::string& file = "sand.prj") {
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  write_file(dir / file, edited_text(read_file(dir / file), edits));
  e2e_case c;
  c.args = {"sand.prj"};
  return run_torva(c, dir.path().string());
}

// 18 mm/h for two hours on five cells of 100 m: 0.036 m x 5e4 m2.
constexpr double rain_volume = 1800.0;

struct sand_case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> edits;
};

const sand_case below_conductivity[] = {
    {"soil_table_file", {}},
    {"mapping_table", {{"SOIL_TYPE_MAP       soils.map\nSOIL_LAYER_INPUT_FILE sand.txt\n", "MAPPING_TABLE sand.cmt\n"}}},
};

class RichardsSand : public ::testing::TestWithParam<sand_case> {};

// Flux 1.8 cm/h into sand of 20 cm/h: every drop enters, nothing ponds or
// runs off; the columns hold what entered; behind the front the content is
// the one whose conductivity is the flux, 0.2893 (K = 20 Se^(3 + 2/0.6)).
TEST_P(RichardsSand, RainBelowConductivityEntersWhole) {
  temp_dir dir;
  const e2e_result r = run_sand(dir, GetParam().edits);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string summary = read_file(dir / "summary.txt");
  EXPECT_NEAR(value_after(summary, "volume of infiltrated water:"), rain_volume, 0.01 * rain_volume) << summary;
  EXPECT_NEAR(value_after(summary, "volume remaining on surface:"), 0.0, 0.05) << summary;
  EXPECT_NEAR(value_after(summary, "volume of discharge:"), 0.0, 0.05) << summary;
  const double initial = value_after(summary, "Initial volume in soils (cu. m.):");
  EXPECT_NEAR(initial, 0.08 * 0.60 * 5e4, 0.1);  // 60 unsaturated 1 cm nodes at 0.08
  EXPECT_NEAR(value_after(summary, "Final volume in soils (cu. m.):"), initial + rain_volume, 0.01 * rain_volume);
  EXPECT_NEAR(value_after(summary, "Richard equation mass balance error"), 0.0, 0.01) << summary;
  EXPECT_NEAR(value_after(summary, "Overall mass balance error ="), 0.0, 0.01) << summary;
  // The last line of the water contents at nodes 1, 5 and 10 of the middle cell.
  std::istringstream lines(read_file(dir / "theta.out"));
  std::string line, last;
  int count = 0;
  while (std::getline(lines, line)) {
    last = line;
    ++count;
  }
  EXPECT_EQ(count, 13);  // time 0 and every 10 minutes
  std::istringstream fields(last);
  double minutes = 0, node1 = 0, node5 = 0, node10 = 0;
  fields >> minutes >> node1 >> node5 >> node10;
  EXPECT_DOUBLE_EQ(minutes, 120.0);
  EXPECT_NEAR(node1, 0.2893, 0.01);
  EXPECT_LT(node10, node1);
  EXPECT_GT(node10, 0.08);
}

INSTANTIATE_TEST_SUITE_P(Torva, RichardsSand, ::testing::ValuesIn(below_conductivity),
                         [](const auto& info) { return std::string(info.param.name); });

// 300 mm/h on the same sand ponds: what does not enter runs off or stays,
// and the event balance and the columns' balance close.
TEST(RichardsE2E, RainAboveConductivityPondsAndTheBalancesClose) {
  temp_dir dir;
  const e2e_result r = run_sand(dir, {{"RAIN_INTENSITY      18.0", "RAIN_INTENSITY      300.0"},
                                      {"", "RICHARDS_UPPER_OPTION green_ampt\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string summary = read_file(dir / "summary.txt");
  const double rain = value_after(summary, "volume of rainfall to overland:");
  const double infiltrated = value_after(summary, "volume of infiltrated water:");
  EXPECT_NEAR(rain, 30000.0, 1.0);
  EXPECT_LT(infiltrated, 0.95 * rain);
  // At least the saturated conductivity for two hours: 0.4 m x 5e4 m2.
  EXPECT_GT(infiltrated, 20000.0);
  const double out =
      infiltrated + value_after(summary, "volume of discharge:") + value_after(summary, "volume remaining on surface:");
  EXPECT_NEAR(out, rain, 0.001 * rain) << summary;
  EXPECT_NEAR(value_after(summary, "Richard equation mass balance error"), 0.0, 0.1) << summary;
}

// 100 mm/h for an hour into sand of 20 cm/h at 0.08: below the
// conductivity nothing ponds for long, so at least 95 % of the 5,000 m3
// enters whatever the surface face under a head.
TEST(RichardsE2E, DrySandTakesRainBelowConductivityWithEveryUpperOption) {
  for (const char* option : {"", "RICHARDS_UPPER_OPTION green_ampt\n", "RICHARDS_UPPER_OPTION average\n",
                             "RICHARDS_UPPER_OPTION node\n"}) {
    temp_dir dir;
    const e2e_result r = run_sand(dir, {{"RAIN_INTENSITY      18.0", "RAIN_INTENSITY      100.0"},
                                        {"RAIN_DURATION       120", "RAIN_DURATION       60"},
                                        {"", option}});
    ASSERT_EQ(r.status, 0) << option << r.out;
    const std::string summary = read_file(dir / "summary.txt");
    EXPECT_NEAR(value_after(summary, "volume of rainfall to overland:"), 5000.0, 1.0) << option;
    EXPECT_GE(value_after(summary, "volume of infiltrated water:"), 0.95 * 5000.0) << option << summary;
    EXPECT_NEAR(value_after(summary, "Richard equation mass balance error"), 0.0, 0.1) << option << summary;
  }
}

struct refusal_case {
  const char* name;
  std::string file;
  std::string from, to;
  std::string message;
};

const refusal_case refusals[] = {
    {"soil_id_above_150", "sand.txt", "\n7\n", "\n151\n",
     "Error in the Richards soil table sand.txt, line 3: the soil type id 151 lies outside 0 to 150."},
    {"node_spacing_of_zero", "sand.txt", "15.0 1.0\n20.0", "15.0 0.0\n20.0",
     "Error in the Richards soil table sand.txt, line 4: the node spacing of layer 1 of soil type 7, 0, must be "
     "above 0."},
    {"iterations_below_one", "sand.prj", "INF_RICHARDS\n", "INF_RICHARDS\nRICHARDS_ITER_MAX 0\n",
     "Error: RICHARDS_ITER_MAX is 0 in the project file; the Richards columns need 1 or more."},
    {"content_change_of_zero", "sand.prj", "INF_RICHARDS\n", "INF_RICHARDS\nRICHARDS_DTHETA_MAX 0\n",
     "Error: RICHARDS_DTHETA_MAX is 0 in the project file; the Richards columns need a value above 0."},
    {"soil_type_missing_from_the_table", "sand.txt", "\n7\n", "\n8\n",
     "has the soil type 7, which the Richards soil table sand.txt does not give."},
    {"curve_option_missing", "sand.prj", "RICHARDS_C_OPTION   brooks\n", "",
     "Error: the Richards soil columns need card RICHARDS_C_OPTION in the project file with one of the words: "
     "brooks, havercamp."},
};

class RichardsRefusal : public ::testing::TestWithParam<refusal_case> {};

TEST_P(RichardsRefusal, NamesTheFileAndTheValue) {
  const refusal_case& c = GetParam();
  temp_dir dir;
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  std::string text = read_file(dir / c.file);
  const std::size_t at = text.find(c.from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, c.from.size(), c.to);
  write_file(dir / c.file, text);
  e2e_case run;
  run.args = {"sand.prj"};
  const e2e_result r = run_torva(run, dir.path().string());
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  EXPECT_NE(read_file(dir / "summary.txt").find(c.message), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Torva, RichardsRefusal, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A curve word the columns do not know stops the project file's reading.
TEST(RichardsE2E, UnknownCurveWordIsRefusedWithTheWordsAllowed) {
  temp_dir dir;
  const e2e_result r = run_sand(dir, {{"RICHARDS_C_OPTION   brooks", "RICHARDS_C_OPTION   genuchten"}});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("Error: the value \"genuchten\" of card RICHARDS_C_OPTION is not one of the words it takes: "
                       "brooks, havercamp."),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace torva_test
