// Parameters from the mapping table file through the real binary.
#include <gtest/gtest.h>

#include <sstream>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

// Runs the plane fixture twice, once with a roughness card and once with a roughness table, then
// compares the console progress and the summaries as text. The table run must also say that it
// read the table, so a run that ignored the table and still gave the same numbers would fail.
TEST(MappingE2E, RoughnessTableWithOneIdMatchesTheUniformCard) {
  const fs::path fixture = fs::path(TORVA_TEST_DATA) / "plane";
  // Each run gets its own copy of the fixture, so output from one cannot overwrite or stand in for
  // output from the other.
  temp_dir du, dt;
  fs::copy(fixture, du.path(), fs::copy_options::recursive);
  fs::copy(fixture, dt.path(), fs::copy_options::recursive);
  e2e_case uniform{.args = {"plane_x.prj"}};
  e2e_case table{.args = {"table_x.prj"}};
  e2e_result u = run_torva(uniform, du.path().string());
  e2e_result t = run_torva(table, dt.path().string());
  // A run that exits nonzero stops the test here, before its summary is read, and prints its
  // console output.
  ASSERT_EQ(u.status, 0) << u.out;
  ASSERT_EQ(t.status, 0) << t.out;
  EXPECT_NE(t.out.find("  Roughness..........................Y"), std::string::npos) << t.out;
  EXPECT_NE(t.out.find("reading roughness table and map from master table file"), std::string::npos);
  EXPECT_EQ(progress_lines(u.out), progress_lines(t.out));
  const std::string su = read_file(du / "summary_x.txt");
  const std::string st = read_file(dt / "summary_t.txt");
  // The same volumes and balances; only the list of processes tells the
  // roughness map (and the moisture the table brings) from the card.
  const auto volumes = [](const std::string& s) {
    // Joins the text from the rainfall volume up to the process list with the text from the output
    // file list to the end. Whatever precedes the rainfall volume is not compared. If the first or
    // last marker is missing, substr gets npos and throws, so the test fails instead of comparing
    // empty strings.
    const std::size_t from = s.find("volume of rainfall"), list = s.find(" THE FOLLOWING PROCESSES");
    return s.substr(from, list - from) + s.substr(s.find(" THE FOLLOWING OUTPUT FILES"));
  };
  EXPECT_EQ(volumes(su), volumes(st));
  // The blank line right after the entry pins it as the last process listed.
  EXPECT_NE(su.find("PROCESSES WERE SIMULATED:\nUniform overland roughness.\n\n"), std::string::npos) << su;
  // Without infiltration the table's moisture is not used, and not listed.
  EXPECT_NE(st.find("PROCESSES WERE SIMULATED:\nDistributed overland roughness.\n"), std::string::npos) << st;
  EXPECT_EQ(st.find("Distributed initial soil moisture."), std::string::npos) << st;
}

// A type-5 boundary cell whose series, through the TIME_SERIES_INDEX table,
// is a constant 0.5 m3/s adds exactly 0.5 x 14,400 s to the 10,800 m3 of rain.
TEST(MappingE2E, InflowBoundaryThroughTheSeriesIndexAddsTheSeriesVolume) {
  temp_dir d;
  fs::copy(fs::path(TORVA_TEST_DATA) / "plane", d.path(), fs::copy_options::recursive);
  e2e_case c{.args = {"bound_x.prj"}};
  e2e_result r = run_torva(c, d.path().string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Adding table to list: inflow... Success!\n"), std::string::npos) << r.out;
  const std::string summary = read_file(d / "summary_b.txt");
  EXPECT_NE(summary.find("volume of rainfall to overland:        10800.0"), std::string::npos) << summary;
  // 10,800 m3 of rain plus 0.5 x 14,400 = 7,200 m3 of inflow makes 18,000 m3, and the summary
  // prints it as 17999.99. The match is on text, so a change in summing or rounding that alters
  // these digits fails here.
  EXPECT_NE(summary.find("Mass input + original mass:           17999.99"), std::string::npos) << summary;
  EXPECT_NE(summary.find("mass conservation error:              0.000000 percent"), std::string::npos);
}

class MappingErrors : public ::testing::TestWithParam<e2e_case> {};

TEST_P(MappingErrors, Case) { check_case(GetParam()); }

// Every row runs a different project of the plane fixture and expects exit status 1 with the
// quoted message. Designated initializers must follow the order in which e2e_case declares its
// members.
const e2e_case mapping_error_cases[] = {
    {.name = "missing_mapping_table_file", .fixture = "plane", .args = {"table_nope.prj"}, .exit_status = 1,
     .stdout_has = {"Unable to open Mapping Table file: tables_nope.cmt"}},
    {.name = "table_without_entries", .fixture = "plane", .args = {"table_empty.prj"}, .exit_status = 1,
     .stdout_has = {"no entries found in table ROUGHNESS (NUM_IDS is 0)"}},
    {.name = "id_above_the_largest", .fixture = "plane", .args = {"table_id2.prj"}, .exit_status = 1,
     .stdout_has = {"Index ID exceeds table limit, file: landuse_id2.idx [row 1:col 5]"}},
    {.name = "active_cell_with_id_zero", .fixture = "plane", .args = {"table_id0.prj"}, .exit_status = 1,
     .stdout_has = {"landuse_id0.idx, row 1, column 5: the active cell holds id 0"}},
    {.name = "index_map_of_the_wrong_size", .fixture = "plane", .args = {"table_small.prj"}, .exit_status = 1,
     .stdout_has = {"Incorrect number of columns in map: landuse_small.idx"}},
    {.name = "boundary_card_without_its_table", .fixture = "plane", .args = {"bound_none.prj"}, .exit_status = 1,
     .stdout_has = {"Error: The OV_BOUNDARY card has been specified in the project file but the \n"
                    "       OVERLAND_BOUNDARY table was not found...\n"}},
    {.name = "index_map_missing", .fixture = "plane", .args = {"table_missing.prj"}, .exit_status = 1,
     .stdout_has = {"Error getting new filename from landuse_missing.idx"}},
};

// The row's name becomes the end of the test name, as in
// Torva/MappingErrors.Case/index_map_missing, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Torva, MappingErrors, ::testing::ValuesIn(mapping_error_cases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace torva_test
