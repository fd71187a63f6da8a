// The nutrient set-up through the real binary: the aquatic environment
// file and its refusals, the allocation lines and the initial masses. The
// fixture is the 3 x 3 minimal project (five cells of 100 m, 1 cm of water)
// with an aquatic environment of two ids.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

using edit = file_edit;

// Copies the fixture, applies the edits (each replaces the first `from` of
// its file) and runs the project.
e2e_result run_nutrients(temp_dir& dir, const std::vector<edit>& edits) {
  fs::copy(fs::path(TORVA_TEST_DATA) / "nutrients", dir.path(), fs::copy_options::recursive);
  apply_file_edits(dir.path(), edits);
  return run_torva(e2e_case{.args = {"nutr.prj"}}, dir.path().string());
}

struct refused_env {
  const char* name;
  std::vector<edit> edits;
  std::vector<std::string> says;
  bool after_allocation = false;  // the fault lies past the aquatic environment file
};

class AquaticEnvRefused : public ::testing::TestWithParam<refused_env> {};

TEST_P(AquaticEnvRefused, StopsTheSetUpNamingTheFault) {
  const refused_env& c = GetParam();
  temp_dir dir;
  const e2e_result r = run_nutrients(dir, c.edits);
  SCOPED_TRACE("stdout:\n" + r.out);
  EXPECT_EQ(r.status, 1);
  for (const std::string& text : c.says) EXPECT_NE(r.out.find(text), std::string::npos) << text;
  EXPECT_EQ(r.out.find("Running...."), std::string::npos);
  EXPECT_EQ(r.out.find("Allocating memory for overland VOK...Done\n") != std::string::npos, c.after_allocation);
}

const refused_env refused_envs[] = {
    {"missing_file",
     {{"nutr.prj", "aq.env", "nothere.env"}},
     {"Reading the aquatic environment file nothere.env.\n",
      "Error: unable to open the aquatic environment file nothere.env.\n"}},
    {"no_aq_env_card",
     {{"nutr.prj", "AQ_ENV              aq.env\n", ""}},
     {"Error: unable to open the aquatic environment file .\n"}},
    {"header_one_short",
     {{"aq.env", "AQUATIC_ENV_VOK10 environment of the nutrient fixture", "AQUATIC_ENV_VOK1"}},
     {"Error: The header for the aquatic environment file is invalid or does not match \n the current version. \n "
      "The aquatic environment file specified is: aq.env\n The header should be : AQUATIC_ENV_VOK10"}},
    {"id_above_count",
     {{"aq.env", "NUM_IDS 2", "NUM_IDS 1"}},
     {"Error: An index [2] in the aquatic environment table is greater than the\nnumber of IDs specified [1]\n"}},
    {"negative_id",
     {{"aq.env", "\n1\nDEFAULT", "\n-1\nDEFAULT"}},
     {"Error: in the aquatic environment file aq.env, line 6: the id \"-1\" is not a number of 1 or more\n"}},
    {"missing_overland_map",
     {{"aq.env", "OV_MAP aq_ids.map", "OV_MAP nothere.map"}},
     {"Error: Unable to open the overland Aquatic Environment map.\n"}},
    {"no_overland_map_line",
     {{"aq.env", "OV_MAP aq_ids.map\n", ""}},
     {"Error: Unable to open the overland Aquatic Environment map.\n"}},
    {"count_beyond_map_ids",
     {{"aq.env", "NUM_IDS 2", "NUM_IDS 10001"}},
     {"Error: in the aquatic environment file aq.env, line 4: NUM_IDS 10001 is outside 0 to 10000\n"}},
    {"missing_grid_slot_table",
     {{"nutr.prj", "OV_INIT_NH4         0.5", "OV_INIT_ALG"}},
     {"Error: Nutrient constituent to use mapping table for input value but no mapping table exists (Grid): Algae\n"},
     true},
    {"missing_grid_slot_map",
     {{"nutr.prj", "OV_INIT_NH4         0.5", "OV_INIT_NO3 no3.map"}},
     {"Error opening initial condition continuous map file \nfor the grid Nitrate (NO3-) constituent. \n"
      "Given filename: no3.map\n",
      "Error: Unable to open the nutrient file no3.map\n"},
     true},
};

INSTANTIATE_TEST_SUITE_P(Torva, AquaticEnvRefused, ::testing::ValuesIn(refused_envs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torva_test
