// The precipitation event file as a user meets it: the RUX event list, a
// requested event beyond the last, the faults of the file that stop a run at
// set-up, and a file of two events in a run without LONG_TERM.
#include <gtest/gtest.h>

#include "e2e_harness.h"

namespace torva_test {
namespace {

// Runs the real binary on one project of the precip fixture per table row and compares what the
// run prints, its exit status and the files it leaves with what the row states. A row travels from
// precip_cases through the suite instantiation to the single test body, which hands it to the
// harness. The rows with exit status 1 also forbid the text "Running....", so the fault has to be
// found before the simulation starts. The event list row forbids that text too, but with status 0,
// because listing the events is a complete job in itself.
class PrecipE2E : public ::testing::TestWithParam<e2e_case> {};

// The body holds no expectation of its own, so a new behaviour of the event file is covered by
// adding a row to precip_cases.
TEST_P(PrecipE2E, Case) { check_case(GetParam()); }

// Has to stand above precip_cases: strings in one source file are initialised in the order they
// are defined, and the table copies this one while it is being built.
const std::string first_only =
    "Precip. file contains 2 events, simulating first event only (without the LONG_TERM card).\n";
// The tail of a longer message. The row that uses it lists the message in pieces, so the wording
// between the pieces is not pinned.
const std::string exiting = "can continue.  Program exiting on error.\n\n";

const e2e_case precip_cases[] = {
    {.name = "rux_event_list_is_written_without_simulating",
     .fixture = "precip",
     .args = {"rux_list.prj"},
     .exit_status = 0,
     .stdout_has = {"End of precipitation input file reached.\nPrecip. file contains 2 events.\n",
                    "TORVA wrote precipitation data event summary to file: exchange/RUX_PRECIP.SUM\n"
                    "No simulations performed.  TORVA terminated.\n\n"},
     .stdout_lacks = {"Running....", "reading precip data"},
     .file_has = {{"exchange/RUX_PRECIP.SUM", "2\n2000  6  1  0  0\n2000  6  3 12  0\n"}}},
    {.name = "rux_event_beyond_the_last_stops",
     .fixture = "precip",
     .args = {"rux_beyond.prj"},
     .exit_status = 1,
     .stdout_has = {"\n\nRUX has requested that TORVA run event 3.\n"
                    "The precip file specified in the project file: two_events.txt\n"
                    "contains only 2 events.  PROGRAM TERMINATED.\n\n"},
     .stdout_lacks = {"Running...."},
     .files_absent = {"exchange/RUX_PRECIP.SUM"}},
    // RUX asks for event 1 of 2: the run simulates that event and ends after
    // it, leaving the day of the year of its end and of the next event's start.
    {.name = "rux_event_one_of_two_ends_after_its_event",
     .fixture = "precip",
     .args = {"rux_first.prj"},
     .exit_status = 0,
     .stdout_has = {"Searching through precip input file for RUX event 1\n", "Running....\n",
                    "End of RUX event 1\n", "Run time: "},
     .stdout_lacks = {"event  2", "can no longer end"},
     .files_absent = {"exch.txt"},
     .file_has = {{"exchange/exch.txt", "153 155\n"}}},
    {.name = "two_events_without_long_term_run_the_first",
     .fixture = "precip",
     .args = {"two_events.prj"},
     .exit_status = 0,
     .stdout_has = {first_only, "Running....\n", "reading precip data from file: two_events.txt\n"},
     .files_exist = {"torva_optim.out"},
     .file_has = {{"summary.txt", "reading precip data from file: two_events.txt\n\n\n"}}},
    {.name = "record_earlier_than_the_one_before_stops",
     .fixture = "precip",
     .args = {"earlier.prj"},
     .exit_status = 1,
     .stdout_has = {"EVENT titled:\n  out of order\n\n",
                    "On line no. 6 (record 2), the given time of the recorded data is:    2000/6/1 0:30\n"
                    "Which is earlier than the date/time on the previous line:  2000/6/1 1:00\n",
                    exiting},
     .stdout_lacks = {"Running...."}},
    {.name = "decreasing_accumulated_depth_stops",
     .fixture = "precip",
     .args = {"accum_down.prj"},
     .exit_status = 1,
     .stdout_has = {"On line no. 8 (record 3), the accumulated precip. for gage number 2 is:  3.50000 mm\n"
                    "Which is less than the accumulated precip. on the previous line:  4.00000 mm\n"},
     .stdout_lacks = {"Running...."}},
    {.name = "missing_coord_card_stops",
     .fixture = "precip",
     .args = {"no_coord.prj"},
     .exit_status = 1,
     .stdout_has = {"\nCannot find gage coordinate card in rainfall input file for event entitled:\n"
                    "        two gauges one card\n\n\nCheck rainfall input file format.\n"},
     .stdout_lacks = {"Running...."}},
    {.name = "file_ending_inside_the_records_stops",
     .fixture = "precip",
     .args = {"cut_short.prj"},
     .exit_status = 1,
     .stdout_has = {"\n last year 2000 last month 6 last day 2 last hour 1 last minute 0 \n"
                    "Unexpected end of file in rain gage data file.\nCheck the format of the data file.\n"
                    "Program terminated.Check rain event 2, event after 2000 6 1 \n"},
     .stdout_lacks = {"Running....", "End of precipitation input file reached."}},
    {.name = "gauge_event_without_gauges_stops",
     .fixture = "precip",
     .args = {"no_gauges.prj"},
     .exit_status = 1,
     .stdout_has = {"There is a problem in the precipitation input file no_gauges.txt.\nEVENT 1 titled:\n"
                    " nobody measured\n",
                    "The event has 0 gauges: spreading gauge data over the cells needs at least one.\n"},
     .stdout_lacks = {"Running...."}},
};

// The row's name becomes the last part of the test name. GoogleTest accepts letters, digits and
// underscores there and needs each name to be unique within the suite, so a new row must keep to
// that.
INSTANTIATE_TEST_SUITE_P(Torva, PrecipE2E, ::testing::ValuesIn(precip_cases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace torva_test
