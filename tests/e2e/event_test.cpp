// Events seen from outside: the progress line, the end of the event, the
// event's volumes and balance in the summary file, the optimisation line and
// the ways a run ends.
#include <gtest/gtest.h>

#include "e2e_harness.h"

namespace torva_test {
namespace {

// Value-parameterised fixture with an empty body: what tells one case from another is in its
// e2e_case row, and googletest builds a new fixture object for each row, so cases share no state
// through it.
class Events : public ::testing::TestWithParam<e2e_case> {};

// Runs once per row of event_cases. The row goes to the harness unchanged, so a new case needs
// only a new row, with no code here.
TEST_P(Events, Case) { check_case(GetParam()); }

// 12 mm/h for 5 minutes on five 100 m cells: 50 m3 of rain.
const std::pair<std::string, std::string> rain_50 = {"summary.txt",
                                                     "volume of rainfall to overland:           50.0\n"};
// Six printed decimals of zero mean an error that rounds away below 0.0000005 percent, which for
// 50 m3 of rain is 2.5e-7 m3. The line break ties the text to the end of its line. The run without
// rain cannot use this pair: its summary has "none" in place of a percentage.
const std::pair<std::string, std::string> balance_closes = {"summary.txt", "0.000000 percent\n"};

// Rows use designated initialisers, so their fields must keep the order in which e2e_case declares
// them. The two shared pairs must stay defined above this array, because objects of one source
// file are initialised in order and the rows copy them. The 50 m3 come from 12 mm/h for 5 minutes,
// which is 1 mm, over five cells of 10,000 m2. Texts a run must lack pin its end: a 10-minute
// event must not print 10.50, and a run that stops after its first pass must not print 0.50.
const e2e_case event_cases[] = {
    {.name = "uniform_rain_event",
     .fixture = "events",
     .args = {"uniform.prj"},
     .stdout_has = {"Initialized Arrays\n", "simulation duration 10 minutes\n",
                    "event  1 elapsed time     0.00   6/01/2000 00:00:00 Qout=    0.00 cms  (0% done)\n",
                    "event  1 elapsed time    10.00   6/01/2000 00:10:00 Qout=", " cms  (50% done, about ",
                    " cms  (100% done, about 0 s left)\n", "finished event \n"},
     .stdout_lacks = {"elapsed time    10.50"},
     .file_has = {rain_50,
                  balance_closes,
                  {"summary.txt", "         TORVA EVENT RUNOFF SIMULATION SUMMARY\n"},
                  {"summary.txt", "            Event began on 06/01/2000 at 00:00\n"},
                  {"summary.txt", "   With uniform rainfall of   12.0 mm/h for    5.0 minutes.\n\n"},
                  {"summary.txt", "initial volume of overland flow:            0.0\n"},
                  {"summary.txt", "volume of interception:                    0.0\n"},
                  {"summary.txt", "volume of discharge:                 "},
                  {"summary.txt", "volume remaining on surface:         "},
                  {"summary.txt", "Mass input + original mass:           49.99"},
                  {"summary.txt", "Mass output + final mass:             49.99"}}},
    {.name = "gauge_event_starts_at_its_first_record",
     .fixture = "events",
     .args = {"gauge.prj"},
     .stdout_has = {"Initialized Arrays\n", "event  1 elapsed time    15.00   6/01/2000 06:15:00 Qout=",
                    "finished event \n"},
     .file_has = {balance_closes, {"summary.txt", "            Event began on 06/01/2000 at 06:00\n"}}},
    {.name = "trial_writes_the_optimisation_line_in_cubic_feet",
     .fixture = "events",
     .args = {"optimize.prj"},
     .stdout_has = {" cfs  (100% done, about 0 s left)\n", "finished event \n"},
     .file_has = {rain_50, {"torva_optim.out", "1 "}}},
    {.name = "no_run_length_ends_after_one_pass",
     .fixture = "events",
     .args = {"no_length.prj"},
     .stdout_has = {"No run length given (TOT_TIME 0 and no END_TIME): the run ends after its first pass.\n",
                    "finished event \n"},
     .stdout_lacks = {"elapsed time     0.50"},
     .file_has = {{"summary.txt", "mass conservation error:             none: the event held and received no water to "
                                  "balance\n"},
                  {"summary.txt", "Mass input + original mass:            0.000000 m3\n"},
                  {"summary.txt", "Note: no rainfall was input.\n"}}},
    {.name = "end_time_in_the_past_ends_at_the_first_pass",
     .fixture = "events",
     .args = {"end_time_past.prj"},
     .stdout_has = {"event  1 elapsed time     0.00", "finished event \n"},
     .stdout_lacks = {"elapsed time     0.50"}},
    // QUIET drops the line per step, but says how far the run is every 5 per cent.
    {.name = "quiet_reports_its_progress_every_five_per_cent",
     .fixture = "events",
     .args = {"uniform.prj"},
     .stdout_has = {"event  1  (0% done)\n", "event  1  (5% done, about ", "event  1  (50% done, about ",
                    "event  1  (100% done, about 0 s left)\n", "finished event \n"},
     .stdout_lacks = {"elapsed time", "(2% done", "(7% done"},
     .edits = {{"uniform.prj", {{"", "QUIET\n"}}}}},
    {.name = "super_quiet_leaves_out_progress_and_finished_event",
     .fixture = "events",
     .args = {"super_quiet.prj"},
     .stdout_lacks = {"elapsed time", "finished event", "Initialized Arrays"},
     .file_has = {rain_50, balance_closes}},
};

// The row's name becomes the last part of the test's name, as in
// Torva/Events.Case/uniform_rain_event, so one case can be picked with a filter. Names must
// therefore be unique and hold only letters, digits and underscores; googletest stops at start-up
// on a duplicate.
INSTANTIATE_TEST_SUITE_P(Torva, Events, ::testing::ValuesIn(event_cases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace torva_test
