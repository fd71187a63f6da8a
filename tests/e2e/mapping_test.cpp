// Parameters from the mapping table file through the real binary.
#include <gtest/gtest.h>

#include <sstream>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

TEST(MappingE2E, RoughnessTableWithOneIdMatchesTheUniformCard) {
  const fs::path fixture = fs::path(TORVA_TEST_DATA) / "plane";
  temp_dir du, dt;
  fs::copy(fixture, du.path(), fs::copy_options::recursive);
  fs::copy(fixture, dt.path(), fs::copy_options::recursive);
  e2e_case uniform{.args = {"plane_x.prj"}};
  e2e_case table{.args = {"table_x.prj"}};
  e2e_result u = run_torva(uniform, du.path().string());
  e2e_result t = run_torva(table, dt.path().string());
  ASSERT_EQ(u.status, 0) << u.out;
  ASSERT_EQ(t.status, 0) << t.out;
  EXPECT_NE(t.out.find("  Roughness..........................Y"), std::string::npos) << t.out;
  EXPECT_NE(t.out.find("reading roughness table and map from master table file"), std::string::npos);
  EXPECT_EQ(progress_lines(u.out), progress_lines(t.out));
  const std::string su = read_file(du / "summary_x.txt");
  const std::string st = read_file(dt / "summary_t.txt");
  const auto volumes = [](const std::string& s) { return s.substr(s.find("volume of rainfall")); };
  EXPECT_EQ(volumes(su), volumes(st));
}

class MappingErrors : public ::testing::TestWithParam<e2e_case> {};

TEST_P(MappingErrors, Case) { check_case(GetParam()); }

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
    {.name = "index_map_missing", .fixture = "plane", .args = {"table_missing.prj"}, .exit_status = 1,
     .stdout_has = {"Error getting new filename from landuse_missing.idx"}},
};

INSTANTIATE_TEST_SUITE_P(Torva, MappingErrors, ::testing::ValuesIn(mapping_error_cases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace torva_test
