// A project run as a user sees it: a project file that is missing, one with
// nothing but its header, and a warning that lets the run go on.
#include <gtest/gtest.h>

#include "e2e_harness.h"

namespace torva_test {
namespace {

class ProjectRunE2E : public ::testing::TestWithParam<e2e_case> {};

TEST_P(ProjectRunE2E, Case) { check_case(GetParam()); }

const std::string no_precipitation = "\nError: You have an error in your input due to one of the following:\n";
const std::string hyd_warning = "\nWarning: Write hydrograph time step not specified, defaulting to 1 hour.\n";
const std::string no_start_date = "You did not specify the starting date and time in the\n";

const e2e_case project_run_cases[] = {
    {.name = "missing_project_reports_not_found",
     .args = {"nope.prj"},
     .exit_status = 1,
     .stdout_has = {"reading run parameters from project file: nope.prj\n",
                    "\nError: The specified project file was not found.\n", "Run time"},
     .stdout_lacks = {"finished reading project file", "total time to init(s):", "Running...."},
     .files_absent = {"out_time.out"}},
    {.name = "header_only_project_has_no_precipitation",
     .fixture = "project_run",
     .args = {"header_only.prj"},
     .exit_status = 1,
     .stdout_has = {"reading run parameters from project file: header_only.prj\n",
                    "\nfinished reading project file\n", no_precipitation, "Run time"},
     .stdout_lacks = {"The specified project file was not found", "Running...."},
     .files_absent = {"out_time.out"}},
    {.name = "hydrograph_warning_lets_the_run_go_on",
     .fixture = "project_run",
     .args = {"no_hyd_freq.prj"},
     .exit_status = 1,  // it goes on to the clock set-up, which needs the start date of uniform rain
     .stdout_has = {hyd_warning, no_start_date},
     .stdout_lacks = {"Warning: Write solution time step", "Running...."},
     .file_has = {{"summary.txt", hyd_warning}}},
};

INSTANTIATE_TEST_SUITE_P(Torva, ProjectRunE2E, ::testing::ValuesIn(project_run_cases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace torva_test
