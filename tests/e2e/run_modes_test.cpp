// The command line, run modes, web mode and the run-time record.
#include <gtest/gtest.h>

#include "e2e_harness.h"

namespace torva_test {
namespace {

// Only the start of the program's first console line, cut after the comma, so the text that
// follows it is left open. The web page row lists "Parallel version" among the texts that must be
// missing, because web mode announces itself with its own sentence. If this wording changes,
// change that row too, or its check passes without proving anything. The version reads 5.7a here
// and 5.70a in the -v banner, and the rows expect each spelling as it stands.
const std::string start_line_prefix = "Parallel version of TORVA (5.7a) with SCE (OpenMP), ";
// The usage text up to the heading of its option list, so a new option does not disturb the rows
// that expect it. It also serves the other way round: sce_compares_two_characters requires it to
// be missing, which shows that -cfoo was taken as a mode and failed later, on its control file.
// Both strings must stay above the table, whose rows copy them during start-up in order of
// definition.
const std::string usage_head = "\nUsage: torva [-option] [inputfile]\n\n where -option is one of:\n";

// Adds no set-up or state, so whatever a case needs, such as its project folder, edits or
// environment, has to be in its row. The test body and the instantiation below find each other by
// this class name.
class RunModes : public ::testing::TestWithParam<e2e_case> {};

// GoogleTest runs this body once per row as a separate test, so a failing row does not keep the
// later ones from running.
TEST_P(RunModes, Case) { check_case(GetParam()); }

// Designated initializers must follow the member order of e2e_case; a field left out keeps its
// default. Status 2 marks an unusable command line, 0 help or version asked for, 1 an accepted
// mode whose file does not open. web_mode_without_length passes the same arguments as
// version_banner, so the program path alone brings up the web page. In web_mode_escapes_form_data
// the length 17 exceeds the 16 characters of input; the expected escaped text covers the 11 before
// the newline. With -b3 the prefixes run from 0000 to 0002, and the absent 0003 file fixes the
// upper end.
const e2e_case run_mode_cases[] = {
    {.name = "no_argument_prints_usage", .exit_status = 2, .stdout_has = {start_line_prefix, usage_head}},
    {.name = "unknown_option_prints_usage", .args = {"-x", "a.prj"}, .exit_status = 2,
     .stdout_has = {"Error: unknown option \"-x\".\n", usage_head, "      -h = display this text"},
     .stdout_lacks = {"-t"}},
    {.name = "t_option_prints_usage", .args = {"-t", "a"}, .exit_status = 2, .stdout_has = {usage_head}},
    {.name = "help_prints_usage", .args = {"-h", "a"}, .exit_status = 0, .stdout_has = {usage_head},
     .stdout_lacks = {"Run time"}, .files_absent = {"out_time.out"}},
    {.name = "lone_dash_h_prints_usage", .args = {"-h"}, .exit_status = 0, .stdout_has = {usage_head},
     .stdout_lacks = {"Run time", "reading run parameters"}, .files_absent = {"out_time.out"}},
    {.name = "long_help_prints_usage", .args = {"--help"}, .exit_status = 0, .stdout_has = {usage_head},
     .stdout_lacks = {"Run time", "reading run parameters"}, .files_absent = {"out_time.out"}},
    {.name = "negative_batch_count_is_a_usage_failure", .fixture = "minimal_project", .args = {"-b-2", "minimal.prj"},
     .exit_status = 2, .stdout_has = {"Error: the number of runs after -b, \"-2\", is below 1; write a whole number of 1 or more (-b3).\n",
                    usage_head},
     .stdout_lacks = {"is running", "Run time"}, .files_absent = {"out_time.out", "0000_out_time.out"}},
    {.name = "negative_trial_count_is_a_usage_failure", .args = {"-m-3", "mc.txt"}, .exit_status = 2,
     .stdout_has = {"Error: the number of runs after -m, \"-3\", is below 1; write a whole number of 1 or more (-m3).\n",
                    usage_head},
     .stdout_lacks = {"not available"}},
    {.name = "version_banner", .args = {"-v", "x"}, .exit_status = 0,
     .stdout_has = {"\n    -- TORVA version 5.70a --\n \n", "Intended for use with KEP Version 8.0 or higher\n \n"},
     .stdout_lacks = {"Run time"}},
    {.name = "lone_dash_v_prints_the_version", .args = {"-v"}, .exit_status = 0,
     .stdout_has = {"\n    -- TORVA version 5.70a --\n"}, .stdout_lacks = {"Run time", "Error"},
     .files_absent = {"out_time.out"}},
    {.name = "long_version_prints_the_version", .args = {"--version"}, .exit_status = 0,
     .stdout_has = {"\n    -- TORVA version 5.70a --\n"}, .stdout_lacks = {"Run time", "Error"},
     .files_absent = {"out_time.out"}},
    // The mode is chosen by the first two characters.
    {.name = "sce_compares_two_characters", .args = {"-cfoo", "ctl"}, .exit_status = 1,
     .stdout_has = {"Can't open SCE input file ctl\n"}, .stdout_lacks = {usage_head, "Run time"}},
    {.name = "empty_project_runs", .fixture = "minimal_project", .args = {"minimal.prj"}, .exit_status = 0,
     .stdout_has = {"total time to init(s):", "Running....\n", "Run time:"},
     .file_has = {{"out_time.out", "total time (s): "}}},
    {.name = "batch_of_three_prefixes_out_time", .fixture = "minimal_project", .args = {"-b3", "minimal.prj"},
     .exit_status = 0, .stdout_has = {"TORVA is running in batch mode, and is running 3 runs...\n"},
     .files_exist = {"0000_out_time.out", "0001_out_time.out", "0002_out_time.out"},
     .files_absent = {"out_time.out", "0003_out_time.out"}},
    // The run number goes on the file's own name; the folder its card names stays.
    {.name = "batch_prefixes_the_name_not_its_folder", .fixture = "minimal_project", .args = {"-b2", "minimal.prj"},
     .exit_status = 0, .stdout_lacks = {"Error"},
     .files_exist = {"sub/0000_summary.txt", "sub/0001_summary.txt", "0000_outlet.hyd"},
     .files_absent = {"0000_sub", "sub/0002_summary.txt"},
     .edits = {{"minimal.prj", {{"SUMMARY             summary.txt", "SUMMARY             sub/summary.txt"}}}},
     .limits = "mkdir sub"},
    {.name = "monte_carlo_prefixes_the_name_not_its_folder", .fixture = "calibration", .args = {"-m3", "mc.in"},
     .exit_status = 0, .stdout_has = {"Best objective function value: "}, .stdout_lacks = {"Error"},
     .files_exist = {"sub/0000_summary.txt", "sub/0000_outlet.hyd", "0000_best.out"},
     .files_absent = {"0000_sub"},
     .file_has = {{"sub/0000_summary.txt", "Running...."}},
     .edits = {{"twin.prj", {{"SUMMARY             summary.txt", "SUMMARY             sub/summary.txt"},
                             {"OUTLET_HYDRO        outlet.hyd", "OUTLET_HYDRO        sub/outlet.hyd"}}}},
     .limits = "mkdir sub"},
    {.name = "web_mode_escapes_form_data", .fixture = "minimal_project", .args = {"-v", "x"},
     .exit_status = 0,
     .stdout_has = {"Content-Type:text/text;charset=iso-8859-1\r\n\n",
                    "<title>TORVA Test Case</title><body><P> Web version of TORVA (5.7a) with SCE starting...</P><P>",
                    "a=1&amp;b=&lt;x&gt;&quot;&#39;", "</P></body>\n"},
     .stdout_lacks = {"Parallel version", "<x>"},
     .env = {{"CONTENT_LENGTH", "17"}}, .stdin_text = "a=1&b=<x>\"'\nrest", .program_path = "web/torva"},
    {.name = "web_mode_without_length", .args = {"-v", "x"}, .exit_status = 0,
     .stdout_has = {"<P>Error in invocation - wrong FORM probably.", "</P></body>\n"},
     .program_path = "cgi-web-bin/torva"},
    {.name = "web_mode_bad_length", .args = {"-v", "x"}, .exit_status = 0,
     .stdout_has = {"<P>Error in invocation - wrong FORM probably."},
     .env = {{"CONTENT_LENGTH", "abc"}}, .program_path = "web/torva"},
    {.name = "web_mode_length_with_text_after_it", .args = {"-v", "x"}, .exit_status = 0,
     .stdout_has = {"<P>Error in invocation - wrong FORM probably."},
     .env = {{"CONTENT_LENGTH", "12abc"}}, .program_path = "web/torva"},
    {.name = "web_mode_too_long", .args = {"-v", "x"}, .exit_status = 0,
     .stdout_has = {"<P>Error in invocation - wrong FORM probably."},
     .env = {{"CONTENT_LENGTH", "1025"}}, .program_path = "web/torva"},
    {.name = "web_mode_usage_failure_closes_page", .args = {"-q", "x"}, .exit_status = 2,
     .stdout_has = {usage_head, "</P></body>\n"}, .program_path = "web/torva"},
};

// Each row's name becomes the last part of its test name, as in
// Torva/RunModes.Case/version_banner, which a test filter can select. GoogleTest accepts only
// letters, digits and underscores there and stops on a duplicate, so a new row needs a unique name
// in that form. Nothing else has to be registered for it.
INSTANTIATE_TEST_SUITE_P(Torva, RunModes, ::testing::ValuesIn(run_mode_cases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace torva_test
