// Opening of the run's card-named files, as a user sees it.
#include <gtest/gtest.h>

#include "e2e_harness.h"

namespace torva_test {
namespace {

class RunFilesE2E : public ::testing::TestWithParam<e2e_case> {};

TEST_P(RunFilesE2E, Case) { check_case(GetParam()); }

const std::string hydrograph_failure =
    "\nError: Unable to open output hydrograph file.\n  (File: missing_folder/outlet.hyd)\n";

const e2e_case run_file_cases[] = {
    {.name = "unopenable_output_stops_the_run_with_its_role_and_name",
     .fixture = "run_files",
     .args = {"bad_output.prj"},
     .exit_status = 1,
     .stdout_has = {hydrograph_failure, "Run time:"},
     .stdout_lacks = {"Running....\n"},
     .files_exist = {"summary.txt"},
     .file_has = {{"summary.txt", hydrograph_failure}}},
    {.name = "missing_mask_is_reported_before_any_output_exists",
     .fixture = "run_files",
     .args = {"missing_mask.prj"},
     .exit_status = 1,
     .stdout_has = {"\nError: Unable to open watershed mask file.\n  (File: no_such_mask.map)\n"},
     .files_absent = {"summary.txt", "outlet.hyd"}},
    {.name = "batch_run_prefixes_the_outputs",
     .fixture = "run_files",
     .args = {"-b1", "outputs.prj"},
     .exit_status = 0,
     .files_exist = {"0000_summary.txt", "0000_outlet.hyd", "0000_maskmap"},
     .files_absent = {"summary.txt", "outlet.hyd"}},
    {.name = "batch_run_reports_the_failure_in_the_prefixed_summary",
     .fixture = "run_files",
     .args = {"-b1", "bad_output.prj"},
     .exit_status = 1,
     .stdout_has = {hydrograph_failure},
     .files_exist = {"0000_summary.txt"},
     .files_absent = {"summary.txt"},
     .file_has = {{"0000_summary.txt", hydrograph_failure}}},
};

INSTANTIATE_TEST_SUITE_P(Torva, RunFilesE2E, ::testing::ValuesIn(run_file_cases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace torva_test
