// Every value is read as written, through the real binary: a card value that
// is not the number its card takes (text after the number, text in place of
// it, another kind of number, a value beyond its type, a second value, a NUL
// byte) stops the run before it starts, naming the project file, the line,
// the card and the text found; the same values written plainly run. The
// calibration control file's size line is read on its own line.
#include <gtest/gtest.h>

#include <string>

#include "e2e_harness.h"

namespace torva_test {
namespace {

using namespace std::string_literals;

class ValueReadingE2E : public ::testing::TestWithParam<e2e_case> {};

TEST_P(ValueReadingE2E, Case) { check_case(GetParam()); }

std::string name_of(const ::testing::TestParamInfo<e2e_case>& info) { return info.param.name; }

const std::vector<std::string> nothing_run = {"Running....", "Event began on", "finished event"};

// minimal.prj with `card_line` (as written there) replaced by `written`; the
// run is refused with the card's message and the line's.
e2e_case refused(std::string name, const std::string& card_line, const std::string& written, int line,
                 const std::string& message) {
  return {.name = std::move(name),
          .fixture = "minimal_project",
          .args = {"minimal.prj"},
          .exit_status = 1,
          .stdout_has = {"Error: the value " + message + ".\n",
                         "Error: project file minimal.prj, line " + std::to_string(line) + ": \"" + written +
                             "\"; the cards after it are not read.\n"},
          .stdout_lacks = nothing_run,
          .files_absent = {"summary.txt", "outlet.hyd"},
          .edits = {{"minimal.prj", {{card_line, written}}}}};
}

const std::string tot_time = "TOT_TIME            60";
const std::string timestep = "TIMESTEP            30";
const std::string manning_n = "MANNING_N           0.05";

const e2e_case card_cases[] = {
    refused("run_length_in_days", tot_time, "TOT_TIME            1day", 9,
            "\"1day\" of card TOT_TIME is not a whole number"),
    refused("run_length_in_hours", tot_time, "TOT_TIME            24h", 9, "\"24h\" of card TOT_TIME is not a whole number"),
    refused("run_length_as_an_exponent", tot_time, "TOT_TIME            2e9", 9,
            "\"2e9\" of card TOT_TIME is not a whole number"),
    refused("run_length_a_word", tot_time, "TOT_TIME            abc", 9, "\"abc\" of card TOT_TIME is not a whole number"),
    refused("run_length_beyond_a_whole_number", tot_time, "TOT_TIME            3000000000", 9,
            "\"3000000000\" of card TOT_TIME is outside the range of a whole number (-2147483648 to 2147483647)"),
    refused("rain_duration_as_an_exponent", "RAIN_DURATION       30", "RAIN_DURATION       3e1", 17,
            "\"3e1\" of card RAIN_DURATION is not a whole number"),
    refused("rows_not_whole", "ROWS                3", "ROWS                3.9", 7,
            "\"3.9\" of card ROWS is not a whole number"),
    refused("outlet_row_with_a_letter", "OUTROW              3", "OUTROW              3x", 12,
            "\"3x\" of card OUTROW is not a whole number"),
    refused("grid_size_with_a_decimal_comma", "GRIDSIZE            100.0", "GRIDSIZE            100,5", 6,
            "\"100,5\" of card GRIDSIZE holds more than the card takes: \"5\" follows its value"),
    refused("rain_intensity_with_its_unit", "RAIN_INTENSITY      10.0", "RAIN_INTENSITY      10mm", 16,
            "\"10mm\" of card RAIN_INTENSITY is not a number"),
    refused("roughness_with_a_letter", manning_n, "MANNING_N           0.05x", 21,
            "\"0.05x\" of card MANNING_N is not a number"),
    refused("roughness_a_word", manning_n, "MANNING_N           abc", 21, "\"abc\" of card MANNING_N is not a number"),
    refused("roughness_not_a_number", manning_n, "MANNING_N           nan", 21,
            "\"nan\" of card MANNING_N is not a number"),
    refused("time_step_a_word", timestep, "TIMESTEP            thirty", 10,
            "\"thirty\" of card TIMESTEP is not a number"),
    refused("start_day_with_a_letter", "START_DATE          2000 6 1", "START_DATE          2000 6 1st", 18,
            "\"1st\" of card START_DATE is not a whole number"),
    // A NUL byte in a value would end it early.
    {.name = "roughness_with_a_nul_byte",
     .fixture = "minimal_project",
     .args = {"minimal.prj"},
     .exit_status = 1,
     .stdout_has = {"Error: project file minimal.prj, line 21: \"MANNING_N           0.05\\x00x\" holds a NUL byte; "
                    "the cards after it are not read.\n"},
     .stdout_lacks = nothing_run,
     .files_absent = {"summary.txt", "outlet.hyd"},
     .edits = {{"minimal.prj", {{manning_n, "MANNING_N           0.05\0x"s}}}}},
    {.name = "file_name_with_a_nul_byte",
     .fixture = "minimal_project",
     .args = {"minimal.prj"},
     .exit_status = 1,
     .stdout_has = {"line 4: \"SUMMARY             summary\\x00.txt\" holds a NUL byte"},
     .stdout_lacks = nothing_run,
     .files_absent = {"summary", "summary.txt", "outlet.hyd"},
     .edits = {{"minimal.prj", {{"SUMMARY             summary.txt", "SUMMARY             summary\0.txt"s}}}}},
    // A file a card reads at once: its values are read as strictly.
    {.name = "series_value_with_its_unit",
     .fixture = "minimal_project",
     .args = {"minimal.prj"},
     .exit_status = 1,
     .stdout_has = {"Error: point line 2 of time series [inflow] in file ts.txt holds \"0.5x\", which is not a "
                    "number: \"2000 6 1 1 0 0.5x\"\n"},
     .stdout_lacks = nothing_run,
     .files_absent = {"outlet.hyd"},
     .edits = {{"minimal.prj", {{"", "TIME_SERIES_FILE    ts.txt\n"}}},
               {"ts.txt", {{"", "TORVA_TS\ninflow\nABSOLUTE\n2000 6 1 0 0 0.5\n2000 6 1 1 0 0.5x\nEND_TS\n"}}}}},
    // The same values written plainly run; a comment may follow a value.
    {.name = "run_length_of_ten_minutes",
     .fixture = "minimal_project",
     .args = {"minimal.prj"},
     .stdout_has = {"simulation duration 10 minutes\n", "finished event"},
     .files_exist = {"outlet.hyd", "summary.txt"},
     .edits = {{"minimal.prj", {{tot_time, "TOT_TIME            10 # minutes"}}}}},
    {.name = "time_step_written_as_a_real",
     .fixture = "minimal_project",
     .args = {"minimal.prj"},
     .stdout_has = {"finished event"},
     .files_exist = {"outlet.hyd"},
     .edits = {{"minimal.prj", {{timestep, "TIMESTEP            10.0"}}}}},
    {.name = "roughness_with_an_exponent",
     .fixture = "minimal_project",
     .args = {"minimal.prj"},
     .stdout_has = {"finished event"},
     .files_exist = {"outlet.hyd"},
     .edits = {{"minimal.prj", {{manning_n, "MANNING_N           5e-2"}}}}},
};
INSTANTIATE_TEST_SUITE_P(Cards, ValueReadingE2E, ::testing::ValuesIn(card_cases), name_of);

// ---- Calibration control file (calibration/twin_sce.in: 60 trials, user
// sizes off, one parameter) ----

e2e_case control(std::string name, std::string control_text, std::vector<std::string> messages) {
  return {.name = std::move(name),
          .fixture = "calibration",
          .args = {"-c", "ctl.in"},
          .exit_status = 1,
          .stdout_has = std::move(messages),
          .stdout_lacks = {"ENTER THE SCEUA SUBROUTINE"},
          .files_absent = {"0000_sce_best.out", "sce_best.out"},
          .edits = {{"ctl.in", {{"", "twin.prj\ntwin_params.txt\ntwin_obs.txt\n" + std::move(control_text)}}}}};
}

const std::string sizes_line = "Error: the line after the seven settings must hold six integers: npg, nps, nspl, "
                               "min_ngs, use_initial and print_population.\n";

const e2e_case control_cases[] = {
    // User sizes on and five numbers on the size line: the sixth is not
    // taken from the parameter line below it.
    control("size_line_of_five_numbers", "60 3 0.001 2 3737 1 1\n3 2 3 1 0\n0.03 0.01 0.2\n",
            {sizes_line + "  (File: ctl.in, line 5)\n"}),
    control("size_line_of_seven_numbers", "60 3 0.001 2 3737 1 1\n3 2 3 1 0 0 9\n0.03 0.01 0.2\n",
            {"Error: the line after the seven settings holds more than its six integers", "(File: ctl.in, line 5)"}),
    control("size_not_whole", "60 3 0.001 2 3737 1 1\n3 2 3.5 1 0 0\n0.03 0.01 0.2\n",
            {"Error: the size line holds \"3.5\", which is not a whole number.\n  (File: ctl.in, line 5)\n"}),
    control("trials_with_a_letter", "60x 3 0.001 2 3737 0 1\n0 0 0 0 0 0\n0.03 0.01 0.2\n",
            {"Error: the settings line holds \"60x\", which is not a whole number.\n  (File: ctl.in, line 4)\n"}),
    control("change_criterion_a_word", "60 3 small 2 3737 0 1\n0 0 0 0 0 0\n0.03 0.01 0.2\n",
            {"Error: the settings line holds \"small\", which is not a number.\n  (File: ctl.in, line 4)\n"}),
    control("bound_with_a_unit", "60 3 0.001 2 3737 0 1\n0 0 0 0 0 0\n0.03 0.01 0.2m\n",
            {"Error: the line of parameter 1 holds \"0.2m\", which is not a number.\n  (File: ctl.in, line 6)\n"}),
    // Values no calibration has: an initial value outside its bounds, a
    // bound beyond any quantity, a parameter count unlike the list's.
    control("initial_value_outside_its_bounds", "60 3 0.001 2 3737 0 1\n0 0 0 0 0 0\n0.3 0.01 0.2\n",
            {"Error: the initial value of parameter 1, 0.3, lies outside its own bounds 0.01 to 0.2; the line holds the "
             "initial value, the lower and the upper bound.\n  (File: ctl.in, line 6)\n"}),
    control("bound_of_no_quantity", "60 3 0.001 2 3737 0 1\n0 0 0 0 0 0\n0.03 0.01 1e30\n",
            {"Error: the upper bound of parameter 1, 1e+30, lies beyond 1e+12 of any quantity a watershed's cards and "
             "files hold; the line holds the initial value, the lower and the upper bound.\n  (File: ctl.in, line 6)\n"}),
    control("parameter_count_unlike_the_list", "60 3 0.001 2 3737 0 2\n0 0 0 0 0 0\n0.03 0.01 0.2\n0.5 0.4 0.6\n",
            {"Error: the control file gives 2 parameters (npar), but its parameter list file twin_params.txt lists 1; "
             "give one line of values for each parameter of the list.\n  (File: ctl.in, line 4)\n"}),
};
INSTANTIATE_TEST_SUITE_P(CalibrationControl, ValueReadingE2E, ::testing::ValuesIn(control_cases), name_of);

}  // namespace
}  // namespace torva_test
