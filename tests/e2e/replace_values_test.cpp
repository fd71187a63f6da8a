// Replacement values and time series files as a user sees them: the value
// line a run uses, the warnings for a missing line, refused formats and
// unmatched tokens. Every project stops at its missing mask after reading.
#include <gtest/gtest.h>

#include "e2e_harness.h"

namespace torva_test {
namespace {

// Runs the program on small projects and checks which line of the value file supplied the
// replacements. The fixture holds no state: each row of the table below arrives as the test
// parameter, and its exit status and expected texts decide the result.
class ReplaceValuesE2E : public ::testing::TestWithParam<e2e_case> {};

// One body serves every row, so a new scenario needs a table entry and no new test function.
TEST_P(ReplaceValuesE2E, Case) { check_case(GetParam()); }

// The run gets past its project file to its files: the first, the summary, has no card.
const std::string files_reached = "\nError: no file given for card SUMMARY (output summary file).\n";

const e2e_case replace_value_cases[] = {
    {.name = "first_value_line_by_default",
     .fixture = "replace_values",
     .args = {"series.prj"},
     .exit_status = 1,
     .stdout_has = {"Read time series flow_a\n1 time series read from file ts_a.txt\n", files_reached},
     .stdout_lacks = {"unable to match", "flow_b"}},
    {.name = "replace_line_before_the_values_chooses_the_line",
     .fixture = "replace_values",
     .args = {"line_before_vals.prj"},
     .exit_status = 1,
     .stdout_has = {"Read time series flow_b\n1 time series read from file ts_b.txt\n"},
     .stdout_lacks = {"flow_a", "stands below REPLACE_VALS"}},
    {.name = "replace_line_after_the_values_changes_nothing",
     .fixture = "replace_values",
     .args = {"line_after_vals.prj"},
     .exit_status = 1,
     .stdout_has = {"Warning: card REPLACE_LINE 2 stands below REPLACE_VALS, which has already taken its values from "
                    "line 1 of the value file: this run uses that line. Put REPLACE_LINE above REPLACE_VALS to choose "
                    "the line.\n  (project file line_after_vals.prj, line 4: \"REPLACE_LINE 2\")\n  (project file "
                    "line_after_vals.prj, line 3: \"REPLACE_VALS values.txt\")\n",
                    "Read time series flow_a\n"},
     .stdout_lacks = {"flow_b"}},
    {.name = "missing_value_line_is_refused",
     .fixture = "replace_values",
     .args = {"missing_line.prj"},
     .exit_status = 1,
     .stdout_has = {"Error: value file values.txt has 2 lines, but line 7 was asked for (the card REPLACE_LINE, or "
                    "the run's number in a batch); give one line of values for every run.\n"},
     .stdout_lacks = {"Running...."}},
    {.name = "refused_format_and_unmatched_token",
     .fixture = "replace_values",
     .args = {"bad_format.prj"},
     .exit_status = 1,
     .stdout_has = {"Error: Improperly formatted line in the replacement parameter file\nline:[rain] \"%n\"\n"
                    "---> The format must be a C-style format in quotes, such as \"%4.2lf\"\n",
                    "Error: unable to match replace pair: TIME_SERIES_FILE ts_a.txt # [nope]\n",
                    "Read time series flow_a\n", files_reached}},
    {.name = "batch_runs_take_one_value_line_each",
     .fixture = "replace_values",
     .args = {"-b2", "series.prj"},
     .exit_status = 1,
     .stdout_has = {"Read time series flow_a\n1 time series read from file ts_a.txt\n",
                    "Read time series flow_b\n1 time series read from file ts_b.txt\n"},
     .stdout_lacks = {"unable to match"}},
};

// The row's name becomes the last part of the test name, as in
// Torva/ReplaceValuesE2E.Case/first_value_line_by_default. GoogleTest requires these names to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Torva, ReplaceValuesE2E, ::testing::ValuesIn(replace_value_cases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace torva_test
