// Opening of the run's card-named files, as a user sees it.
#include <gtest/gtest.h>

#include "e2e_harness.h"

namespace torva_test {
namespace {

class RunFilesE2E : public ::testing::TestWithParam<e2e_case> {};

TEST_P(RunFilesE2E, Case) { check_case(GetParam()); }

const std::string hydrograph_failure =
    "\nError: Unable to open output hydrograph file.\n  (File: missing_folder/outlet.hyd)\n";

// A name longer than the system takes: 300 characters in one folder entry, and
// 1,205 characters of short folders (beyond the longest name a file may have).
const std::string long_map = std::string(296, 'e') + ".map";
const std::string long_path = [] {
  std::string text;
  for (int k = 0; k < 600; ++k) text += "d/";
  return text + "elev.map";
}();
const std::string long_output = std::string(296, 'o') + ".hyd";

// minimal.prj with the named card's file replaced by `name`: refused at once,
// with the file's role and name and why the system does not open it.
e2e_case long_name(std::string test, const std::string& card_line, const std::string& card, const std::string& name,
                   std::vector<std::string> messages) {
  return {.name = std::move(test),
          .fixture = "minimal_project",
          .args = {"minimal.prj"},
          .exit_status = 1,
          .stdout_has = std::move(messages),
          .stdout_lacks = {"Running....\n"},
          .files_absent = {"outlet.hyd"},
          .edits = {{"minimal.prj", {{card_line, card + name}}}}};
}

const e2e_case run_file_cases[] = {
    long_name("input_name_too_long_says_why", "ELEVATION           elev.map", "ELEVATION           ", long_map,
              {"Error getting new filename from " + long_map + "\n  looked for it in: ",
               "\n  it does not open: File name too long\n",
               "\nError: Unable to open elevation data file.\n  (File: " + long_map + ")\n"}),
    long_name("input_path_beyond_the_longest_name_says_why", "ELEVATION           elev.map", "ELEVATION           ",
              long_path,
              {"Error getting new filename from " + long_path + "\n  looked for it in: ",
               "\n  it does not open: File name too long\n",
               // The record keeps the first 1,023 characters of a name.
               "\nError: Unable to open elevation data file.\n  (File: " + long_path.substr(0, 1023) + ")\n"}),
    long_name("output_name_too_long_says_why", "OUTLET_HYDRO        outlet.hyd", "OUTLET_HYDRO        ", long_output,
              {"Error: unable to write the file " + long_output + ": File name too long\n",
               "\nError: Unable to open output hydrograph file.\n  (File: " + long_output + ")\n"}),
    {.name = "unopenable_output_stops_the_run_with_its_role_and_name",
     .fixture = "run_files",
     .args = {"bad_output.prj"},
     .exit_status = 1,
     .stdout_has = {hydrograph_failure, "Run time:"},
     .stdout_lacks = {"Running....\n"},
     .files_exist = {"summary.txt"},
     .file_has = {{"summary.txt", hydrograph_failure}}},
    // The summary, opened first, keeps the message; no other output is made.
    {.name = "missing_mask_is_reported_in_the_summary_before_any_output_exists",
     .fixture = "run_files",
     .args = {"missing_mask.prj"},
     .exit_status = 1,
     .stdout_has = {"\nError: Unable to open watershed mask file.\n  (File: no_such_mask.map)\n"},
     .files_exist = {"summary.txt"},
     .files_absent = {"outlet.hyd", "maskmap", "out_time.out"},
     .file_has = {{"summary.txt", "Error getting new filename from no_such_mask.map\n"},
                  {"summary.txt", "\nError: Unable to open watershed mask file.\n  (File: no_such_mask.map)\n"}}},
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
