// Overland lakes and dike low spots as a user sees them.
//
// Low spots: a column of three 1 ha cells (ground 100.2, 100.1, 100.0 m, the
// outlet at the bottom) with a dike below the top cell; an hour of run with
// 10 minutes of 100 mm/h rain. Through the low spot of the low-spot file the
// water held behind the dike reaches the outlet.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

class LakesE2E : public ::testing::TestWithParam<e2e_case> {};

TEST_P(LakesE2E, Case) { check_case(GetParam()); }

const e2e_case lakes_cases[] = {
    {.name = "dike_without_low_spot_holds_the_top_cell",
     .fixture = "lakes",
     .args = {"dike.prj"},
     .file_has = {{"summary.txt", "volume of discharge:                     225.4\n"},
                  {"summary.txt", "volume remaining on surface:             274.6\n"}}},
    {.name = "low_spot_passes_water_over_the_dike",
     .fixture = "lakes",
     .args = {"dike_spot.prj"},
     .stdout_lacks = {"not available in this build"},
     .file_has = {{"summary.txt", "volume of discharge:                     322.8\n"},
                  {"summary.txt", "volume remaining on surface:             177.2\n"}}},
    {.name = "low_spot_side_not_a_side_code_stops_the_run",
     .fixture = "lakes",
     .args = {"spot_bad_side.prj"},
     .exit_status = 1,
     .stdout_has = {"\nThe low spot flow direction specified in row 1 col 1 in the file spots_bad_side.txt\n"
                    "is not valid.  The only possible directions are: 1- top boundary, 2- right\n"
                    "boundary, 4- bottom boundary, or 8- left boundary.\n"
                    "Edit your lowspot file and try again.  Program terminated.\n"}},
    {.name = "missing_low_spot_file_stops_the_run",
     .fixture = "lakes",
     .args = {"spot_missing.prj"},
     .exit_status = 1,
     .stdout_has = {"Can't open input dike mask file named: missing.txt\n"}},
};

INSTANTIATE_TEST_SUITE_P(Torva, LakesE2E, ::testing::ValuesIn(lakes_cases),
                         [](const auto& info) { return info.param.name; });

// Reader failures that print on the standard error stream.
struct stderr_case {
  const char* project;
  const char* err;
};

TEST(LakesE2EErrors, ReaderMessagesOnStandardError) {
  const stderr_case cases[] = {
      {"spot_bad_header.prj",
       "The lowspot input file: spots_bad_header.txt does not start with the LOWSPOT card.\n"
       "The file format is invalid.  Program terminated.\n"},
  };
  for (const stderr_case& c : cases) {
    temp_dir dir;
    std::filesystem::copy(std::string(TORVA_TEST_DATA) + "/lakes", dir.path(),
                          std::filesystem::copy_options::recursive);
    e2e_case run{.name = c.project, .fixture = "lakes", .args = {c.project}};
    const e2e_result r = run_torva(run, dir.path().string());
    EXPECT_EQ(r.status, 1) << c.project;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.project << ": " << r.err;
  }
}

}  // namespace
}  // namespace torva_test

namespace torva_test {
namespace {

// Overland lakes: a 3 x 3 bowl of 1 ha cells (ground 100.5 at the corners,
// 100.0 at the sides, 99.0 in the middle) with a pond in the middle cell at
// 99.95 m (9,500 m3); 10 minutes of 100 mm/h rain (1,500 m3). The pond takes
// the rain on its cell and the runoff of the others, rises above the side
// cells and spreads over them; the water balance still closes.
const e2e_case olake_cases[] = {
    {.name = "pond_in_a_bowl_rises_with_rain_and_keeps_the_balance",
     .fixture = "lakes",
     .args = {"lake_rain.prj"},
     .stdout_has = {"reading overland lake map from file: bowl_lake.map\n", "1   Elev: 99.95   Volume: 9500.00\n"},
     .stdout_lacks = {"not available in this build"},
     .file_has = {{"summary.txt", "initial volume of overland flow:         9500.0\n"},
                  {"summary.txt", "volume of rainfall to overland:         1500.0\n"},
                  {"summary.txt", "0.000000 percent\n"}}},
    // The same pond under the ADE and ADE-PC schemes: the water crossing the
    // pond's border moves it as in the explicit run, and nothing is lost.
    {.name = "pond_in_a_bowl_with_ade",
     .fixture = "lakes",
     .args = {"lake_rain_ade.prj"},
     .stdout_lacks = {"not available in this build"},
     .file_has = {{"summary.txt", "volume of rainfall to overland:         1500.0\n"},
                  {"summary.txt", "volume of discharge:                     187.1\n"},
                  {"summary.txt", "volume remaining on surface:           10812.9\n"}}},
    {.name = "pond_in_a_bowl_with_ade_pc",
     .fixture = "lakes",
     .args = {"lake_rain_ade_pc.prj"},
     .stdout_lacks = {"not available in this build"},
     .file_has = {{"summary.txt", "volume of discharge:                     186.9\n"},
                  {"summary.txt", "volume remaining on surface:           10813.1\n"}}},
    {.name = "two_lakes_are_echoed_in_card_order",
     .fixture = "lakes",
     .args = {"lake_two_lakes_rain.prj"},
     .stdout_has = {"1   Elev: 99.95   Volume: 9500.00\n2   Elev: 100.50   Volume: 0.00\n"},
     // Lake 2 sits on the high corner at its ground level: its rain runs
     // down to the side cells it takes in, and its level falls below the
     // starting one without the lake being lifted back (which made water).
     // The 0.044 m3 unaccounted for are taken against the 1500 m3 the event moved.
     .file_has = {{"summary.txt", "mass conservation error:              0.002943 percent\n"}}},
    {.name = "lake_file_header_may_be_a_leading_part",
     .fixture = "lakes",
     .args = {"lake_short_header.prj"},
     .stdout_has = {"1   Elev: 99.95   Volume: 9500.00\n"}},
    {.name = "lake_cell_above_the_initial_level_stops_the_run",
     .fixture = "lakes",
     .args = {"lake_below_ground.prj"},
     .exit_status = 1,
     .stdout_has = {"There is a lake cell in lake 1 that is above the initial lake water surface\n"
                    "elevation in that lake, which is specified as 98.500000.  This situation is not\n"
                    "physically realistic.  Check your lake map.  Program terminated.\n"},
     .stdout_lacks = {"Running...."}},
};

INSTANTIATE_TEST_SUITE_P(Lakes, LakesE2E, ::testing::ValuesIn(olake_cases),
                         [](const auto& info) { return info.param.name; });

TEST(LakesE2EErrors, LakeFileMessagesOnStandardError) {
  const stderr_case cases[] = {
      {"lake_bad_header.prj",
       "The overland lake input data file doesn't start with\n TORVA_OVERLAND_LAKE_FILE card.\n"
       "The file format is invalid.  Program terminated.\n"},
      {"lake_no_cards.prj",
       "Premature end-of-file in the overland lake input data file.\nNo LAKE cards encountered before end of file.\n"
       "Program terminated.\n"},
      {"lake_count.prj",
       "Incorrect number of LAKE cards in the overland lake input data file.\nExpected 2 LAKE cards, read 1\n"
       "Program terminated.\n"},
      {"lake_bad_number.prj",
       "LAKE card for lake 2 in the overland lake input data file, but the lake map\nhas lakes 1 to 1 only.\n"},
  };
  for (const stderr_case& c : cases) {
    temp_dir dir;
    std::filesystem::copy(std::string(TORVA_TEST_DATA) + "/lakes", dir.path(),
                          std::filesystem::copy_options::recursive);
    e2e_case run{.name = c.project, .fixture = "lakes", .args = {c.project}};
    const e2e_result r = run_torva(run, dir.path().string());
    EXPECT_EQ(r.status, 1) << c.project;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.project << ": " << r.err;
    EXPECT_EQ(r.out.find("Running...."), std::string::npos) << c.project;
  }
}

}  // namespace
}  // namespace torva_test
