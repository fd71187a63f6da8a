// Bad input of the readers as a user meets it: sizes that a file cannot hold
// or that disagree with the grid, dates outside the calendar, a rainfall file
// without an event or with negative rain, a raster row that stops short and
// elevations that cannot be computed with. Each is refused with a message naming the file, row and
// column or the card, and a non-zero exit, before the run starts.
#include <gtest/gtest.h>

#include "e2e_harness.h"

namespace torva_test {
namespace {

class BadInputE2E : public ::testing::TestWithParam<e2e_case> {};

TEST_P(BadInputE2E, Case) { check_case(GetParam()); }

const std::string terminating = "Correct the card in the project file.  TORVA terminating.\n";
const std::string no_rain_data =
    "Data was not correctly read from the rainfall input file.\nVerify the file format.\n";

// A refused card stops the run before any file is opened; a refused map or
// rainfall file stops it at set-up, before the time loop, and the outputs the
// set-up had opened are taken away again but the summary with its messages.
const std::vector<std::string> nothing_run = {"Running....", "Event began on", "finished event"};
const std::vector<std::string> no_outputs = {"summary.txt", "outlet.hyd", "maskmap"};
const std::vector<std::string> messages_only = {"outlet.hyd", "maskmap"};

e2e_case refused(std::string name, std::string project, std::vector<std::string> messages,
                 std::vector<std::string> absent = messages_only) {
  return {.name = std::move(name),
          .fixture = "bad_input",
          .args = {std::move(project)},
          .exit_status = 1,
          .stdout_has = std::move(messages),
          .stdout_lacks = nothing_run,
          .files_absent = std::move(absent)};
}

const e2e_case bad_input_cases[] = {
    // Dates and times of the cards.
    refused("start_year_beyond_an_int", "start_year_overflow.prj",
            {"Error: the value \"2147483648\" of card START_DATE is outside the range of a whole number "
             "(-2147483648 to 2147483647).\nError: project file start_year_overflow.prj, line 20: "
             "\"START_DATE          2147483648 6 1\"; the cards after it are not read.\n"},
            no_outputs),
    refused("start_date_outside_the_calendar", "start_date_outside_calendar.prj",
            {"\nError: card START_DATE gives 2000 13 45: month 13 is not 1 to 12.\n" + terminating}, no_outputs),
    refused("start_time_outside_the_day", "start_time_outside_day.prj",
            {"\nError: card START_TIME gives 25 99: hour 25 is not 0 to 23.\n" + terminating}, no_outputs),
    refused("start_time_negative", "start_time_negative.prj",
            {"\nError: card START_TIME gives 0 -30: minute -30 is not 0 to 59.\n"}, no_outputs),

    // Sizes checked before a grid of that size is reserved.
    refused("grid_cards_bigger_than_the_mask", "grid_cards_too_big.prj",
            {"Incorrect number of rows and columns in map: mask.map\n"
             "  The map header gives 3 rows and 3 columns; the grid has 40000 rows and 40000 columns.\n"}),
    refused("mask_header_bigger_than_its_file", "mask_header_too_big.prj",
            {"Unexpected end of file in file: mask_40000.map\n"
             "  Its header gives 40000 rows and 40000 columns (1600000000 values), more than the 7 characters after "
             "the header can hold.\n"}),
    refused("radar_header_bigger_than_its_file", "radar_header_too_big.prj",
            {"Error: unable to read radar header in file radar_huge.asc\n"
             "Radar precip file radar_huge.asc: its header gives 3 columns and 214748364 rows (644245092 values), "
             "more than the 18 characters after the header can hold.\n"},
            {}),

    // Elevation maps.
    refused("elevation_last_row_short", "elev_last_row_short.prj",
            {"Unexpected end of row in file: elev_short_row.map\n  Row 3 (line 9) stops after 2 of its 3 values.\n"}),
    refused("elevation_not_a_number", "elev_nan.prj",
            {"Error: map elev_nan.map, row 2, column 2 (line 8): \"nan\" is not a finite number.\n"}),
    refused("elevation_infinite", "elev_inf.prj",
            {"Error: map elev_inf.map, row 1, column 2 (line 7): \"inf\" is not a finite number.\n"}),
    refused("elevation_overflows", "elev_huge.prj",
            {"Error: map elev_huge.map, row 2, column 3 (line 8): 1e308 is larger than any map value can be "
             "(1e+100) and would overflow the computations.\n"}),
    refused("elevation_beyond_any_terrain", "elev_implausible.prj",
            {"\nError: elevation map elev_implausible.map, row 3, column 2: elevation -5e+06 m lies beyond 1e+06 m "
             "of any datum.\n"}),

    // Rainfall files without a readable event.
    refused("rain_file_empty", "rain_file_empty.prj",
            {no_rain_data, "Error: precipitation input file empty.gag holds no event: an event begins with an "
                           "EVENT card, followed by its NRGAG and NRPDS cards and its records.\n"},
            {}),
    refused("rain_file_without_event_card", "rain_file_without_event.prj",
            {"Error in the precipitation input file no_event.gag, line 1: \"rain\" stands where the file's first "
             "event must begin with its EVENT card.\n"},
            {}),
    // Negative rain would take water out of the cells and report it as rainfall.
    refused("rain_gauge_value_negative", "rain_negative.prj",
            {"Error in the precipitation input file negative_rain.gag, line 6: the value of gauge 1 in record 2, -0.2, "
             "is no rain: a gauge value is a depth (mm) or a rate (mm/h) from 0 to 100000.\n"
             "EVENT 1 titled:\n \"gauge with a minus sign\"\n"},
            {}),
};

INSTANTIATE_TEST_SUITE_P(Torva, BadInputE2E, ::testing::ValuesIn(bad_input_cases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace torva_test
