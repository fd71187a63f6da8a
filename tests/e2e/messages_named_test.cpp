// Refusals that say what to fix: each names the file and line, the field and
// the text found, and what is allowed; where the message has its own fixed
// text it stays and the file and line follow it. One edit of a small fixture
// each, through the binary, exit 1 at set-up.
#include <gtest/gtest.h>

#include <string>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

class MessagesNamedE2E : public ::testing::TestWithParam<e2e_case> {};

TEST_P(MessagesNamedE2E, Case) { check_case(GetParam()); }

std::string name_of(const ::testing::TestParamInfo<e2e_case>& info) { return info.param.name; }

// A refusal before the first time step: exit 1, the messages on the console.
e2e_case refused(std::string name, std::string fixture, std::string project,
                 std::vector<std::pair<std::string, text_edits>> edits, std::vector<std::string> messages) {
  return setup_refusal(std::move(name), std::move(fixture), {std::move(project)}, std::move(edits),
                       std::move(messages));
}

// ---- ZUB weather file (long_term/weather.txt: the first record on line 1) ----

const std::string zub_first = "2000 6 1 0 29.92 69 20 6 60 0.0 0.0";

e2e_case zub(std::string name, const std::string& record, std::string head, std::string detail) {
  return refused(std::move(name), "long_term", "long_term.prj", {{"weather.txt", {{zub_first, record}}}},
                 {"Error: Problem encountered in hmet_ZUB file, line 1" + std::move(head),
                  "  weather.txt, line 1: " + std::move(detail), "(File: weather.txt)"});
}

const e2e_case zub_cases[] = {
    zub("split_value", "2000 6 1 0 29.92 69 20 6 60 0.0 0 .5", ": the line holds more than its 11 values\n\n",
        "\".5\" follows the 11 values of the record; a value split by a blank or a comma leaves its second part "
        "here.\n"),
    zub("text_after_the_row", zub_first + " clear sky", ": the line holds more than its 11 values\n\n",
        "\"clear sky\" follows the 11 values of the record"),
    zub("row_one_value_short", "2000 6 1 0 29.92 69 20 6 60 0.0", ", near parameter 11\n\n",
        "value 11 (GlobalRad, a float) is missing: the line ends after value 10.\n"),
    zub("pressure_with_a_decimal_comma", "2000 6 1 0 29,92 69 20 6 60 0.0 0.0", ", near parameter 5\n\n",
        "value 5 (Press., a float) holds \"29,92\", which is not a number"),
    zub("humidity_with_its_unit", "2000 6 1 0 29.92 69% 20 6 60 0.0 0.0", ", near parameter 6\n\n",
        "value 6 (RelHumidity, an int) holds \"69%\""),
    zub("month_outside_the_calendar", "2000 13 1 0 29.92 69 20 6 60 0.0 0.0", ", near parameter 2\n\n",
        "value 2 (Mo, an int) holds 13; a month is 1 to 12.\n"),
};
INSTANTIATE_TEST_SUITE_P(ZubWeather, MessagesNamedE2E, ::testing::ValuesIn(zub_cases), name_of);

// ---- SAMSON weather file (long_term/samson_leap.txt: the first hour on
// line 3), fixed columns: a blank field is a missing value, any other text
// reads whole ----

const std::string samson_first = " 96  2 28 24                        0       0     3     32.0        60  980       2.5";

e2e_case samson(std::string name, std::string from, std::string to, std::string message) {
  std::string line = samson_first;
  line.replace(line.find(from), from.size(), to);
  return refused(std::move(name), "long_term", "samson_leap.prj", {{"samson_leap.txt", {{samson_first, line}}}},
                 {"Error: the hmet_SAMSON file, line 3 (record 1): " + std::move(message), "(File: samson_leap.txt)"});
}

const e2e_case samson_cases[] = {
    samson("humidity_split_by_a_blank", " 60  980", "6 0  980",
           "the relative humidity \"6 0\" in columns 68-70 is not a whole number:\n"),
    samson("pressure_with_a_decimal_comma", " 980  ", "98,0  ",
           "the air pressure \"98,0\" in columns 72-75 is not a whole number:\n"),
};
INSTANTIATE_TEST_SUITE_P(SamsonWeather, MessagesNamedE2E, ::testing::ValuesIn(samson_cases), name_of);

// ---- NCDC Surface Airways weather file (weather/ncdc_two_days.txt as the
// long-term fixture's weather: the pressure line of the first day on line
// 3, its first value "29920" in columns 36-40) ----

e2e_case ncdc(std::string name, const std::string& value, std::string message) {
  std::string text = read_file(std::string(TORVA_TEST_DATA) + "/weather/ncdc_two_days.txt");
  const std::size_t pressure = text.find("PRES");
  text.replace(text.find("29920", pressure), 5, value);
  return refused(std::move(name), "long_term", "long_term.prj",
                 {{"long_term.prj", {{"HMET_ZUB            weather.txt", "HMET_SURFAWAYS ncdc.txt"}}},
                  {"ncdc.txt", {{"", text}}}},
                 {"Error: the hmet_NCDC file, line 3: " + std::move(message), "(File: ncdc.txt)"});
}

const e2e_case ncdc_cases[] = {
    ncdc("pressure_split_by_a_blank", "299 0", "value 1, \"299 0\" in columns 36-40, is not a whole number:\n"),
    ncdc("pressure_with_a_decimal_comma", "29,92", "value 1, \"29,92\" in columns 36-40, is not a whole number:\n"),
};
INSTANTIATE_TEST_SUITE_P(NcdcWeather, MessagesNamedE2E, ::testing::ValuesIn(ncdc_cases), name_of);

// ---- Channel point-source blocks (channel_runs/inflow.src: NUMPT 1,
// POINT 1 1 1.0, NRPDS 0), refused at set-up before their time comes ----

e2e_case point_blocks(std::string name, std::string blocks, std::string message) {
  return refused(std::move(name), "channel_runs", "trap.prj", {{"inflow.src", {{"NRPDS 0\n", std::move(blocks)}}}},
                 {"Error in the channel point-source file inflow.src, " + std::move(message)});
}

const e2e_case point_block_cases[] = {
    // "2.0" split in two: ".0" was read as the next date's word and the
    // message blamed "the year \"INPUT\"" on the line after.
    point_blocks("discharge_split_by_a_blank", "NRPDS 2\nINPUT 2000 6 1 0 30\n2 .0\nINPUT 2000 6 1 1 0\n3.0\n",
                 "line 5: timed block 1 holds more than its 1 values (a discharge for each of its 1 points): \".0\" "
                 "follows them on this line"),
    point_blocks("text_after_the_last_block", "NRPDS 2\nINPUT 2000 6 1 0 30\n2.0\nINPUT 2000 6 1 1 0\n3.0 m3/s\n",
                 "line 7: timed block 2 holds more than its 1 values (a discharge for each of its 1 points): "
                 "\"m3/s\" follows them on this line"),
    point_blocks("discharge_with_a_decimal_comma", "NRPDS 2\nINPUT 2000 6 1 0 30\n2.0\nINPUT 2000 6 1 1 0\n3,5\n",
                 "line 7: the discharge \"3,5\" is not a number"),
    point_blocks("second_date_outside_the_calendar", "NRPDS 2\nINPUT 2000 6 1 0 30\n2.0\nINPUT 2000 6 31 1 0\n3.0\n",
                 "line 6: INPUT 2000 6 31 1 0: "),
};
INSTANTIATE_TEST_SUITE_P(PointSourceBlocks, MessagesNamedE2E, ::testing::ValuesIn(point_block_cases), name_of);

// ---- Rain gauge file that ends inside an event (precip/two_events.txt:
// event 1 on lines 1 to 7; precip/cut_short.txt: event 2 from line 7) ----

const std::string rain_ended =
    "Unexpected end of file in rain gage data file.\nCheck the format of the data file.\nProgram terminated.";

const e2e_case rain_end_cases[] = {
    refused("rain_file_ends_inside_the_first_event", "precip", "two_events.prj",
            {{"two_events.txt", {{"GAGES 2000 6 1 1 0 10\nEVENT second storm\nNRGAG 1\nNRPDS 2\nCOORD 150 150\n"
                                  "RATES 2000 6 3 12 0 3\nRATES 2000 6 3 13 0 0\n",
                                  ""}}}},
            {rain_ended + "Check rain event 1, event after 0 0 0 \n  (File: two_events.txt, line 6: the file ends "
                          "inside event 1, whose EVENT card stands on line 1, after 2 of the 3 records its NRPDS "
                          "card gives.)\n"}),
    refused("rain_file_ends_before_the_record_count", "precip", "two_events.prj",
            {{"two_events.txt", {{"NRPDS 3\nCOORD 150 150\nGAGES 2000 6 1 0 0 0\nGAGES 2000 6 1 0 30 5\n"
                                  "GAGES 2000 6 1 1 0 10\nEVENT second storm\nNRGAG 1\nNRPDS 2\nCOORD 150 150\n"
                                  "RATES 2000 6 3 12 0 3\nRATES 2000 6 3 13 0 0\n",
                                  ""}}}},
            {"  (File: two_events.txt, line 2: the file ends inside event 1, whose EVENT card stands on line 1, "
             "before it gives both its NRGAG and NRPDS cards.)\n"}),
    refused("rain_file_ends_inside_the_second_event", "precip", "cut_short.prj", {},
            {rain_ended + "Check rain event 2, event after 2000 6 1 \n  (File: cut_short.txt, line 12: the file "
                          "ends inside event 2, whose EVENT card stands on line 7, after 2 of the 3 records its "
                          "NRPDS card gives.)\n"}),
};
INSTANTIATE_TEST_SUITE_P(RainFileEnds, MessagesNamedE2E, ::testing::ValuesIn(rain_end_cases), name_of);

// ---- Integer maps written one row per line with a row too short or too
// long (minimal_project/mask.map: rows on lines 7 to 9; groundwater/
// wellid.map, the index map of the well table, likewise) ----

const std::string short_row_note =
    "  The map is written one row per line, and line 8 (row 2) holds 2 values where a row holds 3: the values "
    "after it were read into the cells that follow, so mend that row first.\n";

const e2e_case map_row_cases[] = {
    refused("mask_row_one_value_short", "minimal_project", "minimal.prj", {{"mask.map", {{"1 1 1\n", "1 1\n"}}}},
            {"Unexpected end of file in file: mask.map\n  The map ends before row 3, column 3 of its 3 rows and 3 "
             "columns.\n" +
             short_row_note}),
    refused("mask_row_one_value_long", "minimal_project", "minimal.prj", {{"mask.map", {{"1 1 1\n", "1 1 1 1\n"}}}},
            {"Error: map mask.map holds values after its last cell (row 3, column 3): \"0\" at line 9.\n"
             "  The map is written one row per line, and line 8 (row 2) holds 4 values"}),
    refused("mask_value_after_a_short_row", "minimal_project", "minimal.prj",
            {{"mask.map", {{"1 1 1\n0 1 0", "1 1\n0 x 0"}}}},
            {"Error: map mask.map, row 3, column 1 (line 9): \"x\" is not an integer.\n" + short_row_note}),
    refused("index_map_row_one_value_short", "groundwater", "wells.prj", {{"wellid.map", {{"0 1 0\n0 1 0", "0 1\n0 1 0"}}}},
            {"Unexpected end of file in file: wellid.map\n", short_row_note}),
};
INSTANTIATE_TEST_SUITE_P(IntegerMapRows, MessagesNamedE2E, ::testing::ValuesIn(map_row_cases), name_of);

// ---- Project-file values out of range name their line
// (minimal_project/minimal.prj: GRIDSIZE, ROWS and COLS on lines 6 to 8;
// groundwater/richards.prj: AQUIFER_DELTA_Z
// on line 28; channel_runs/trap.prj) ----

const e2e_case card_line_cases[] = {
    refused("rain_duration_zero", "minimal_project", "minimal.prj",
            {{"minimal.prj", {{"RAIN_DURATION       30", "RAIN_DURATION       0"}}}},
            {"Error: card RAIN_DURATION gives 0: the uniform rain must last above 0 minutes.\n"
             "Correct the card in the project file.  TORVA terminating.\n"
             "  (project file minimal.prj, line 17: \"RAIN_DURATION       0\")\n"}),
    refused("timestep_negative", "minimal_project", "minimal.prj",
            {{"minimal.prj", {{"TIMESTEP            30", "TIMESTEP            -30"}}}},
            {"Error: card TIMESTEP gives -30: the time step must be above 0 seconds.\n"
             "Correct the card in the project file.  TORVA terminating.\n"
             "  (project file minimal.prj, line 10: \"TIMESTEP            -30\")\n"}),
    refused("hydrograph_interval_negative", "minimal_project", "minimal.prj",
            {{"minimal.prj", {{"HYD_FREQ            10", "HYD_FREQ            -5"}}}},
            {"Error: card HYD_FREQ gives -5 minutes: the hydrograph output interval cannot be negative.\n",
             "  (project file minimal.prj, line 11: \"HYD_FREQ            -5\")\n"}),
    refused("latitude_beyond_the_pole", "minimal_project", "minimal.prj", {{"minimal.prj", {{"", "LATITUDE 91\n"}}}},
            {"Error: card LATITUDE gives 91 degrees", "  (project file minimal.prj, line 22: \"LATITUDE 91\")\n"}),
    // Given below 0 it is no card left out: the Richards set-up refuses it
    // with the summary open.
    {.name = "aquifer_layer_negative",
     .fixture = "groundwater",
     .args = {"richards.prj"},
     .exit_status = 1,
     .stdout_has = {"Error: the Richards columns with a water table need AQUIFER_DELTA_Z above 0 in the project "
                    "file; it is -0.1.\n",
                    "  (project file richards.prj, line 28: \"AQUIFER_DELTA_Z -0.1\")\n"},
     .stdout_lacks = {"vertical grid size not specified", "Running...."},
     .file_has = {{"summary.txt", "(project file richards.prj, line 28: \"AQUIFER_DELTA_Z -0.1\")"}},
     .edits = {{"richards.prj", {{"AQUIFER_DELTA_Z 0.1", "AQUIFER_DELTA_Z -0.1"}}}}},
    refused("aquifer_layer_left_out", "groundwater", "richards.prj", {{"richards.prj", {{"AQUIFER_DELTA_Z 0.1\n", ""}}}},
            {"Error: Groundwater cell vertical grid size not specified in project file.\n"}),
    refused("courant_limit_zero", "channel_runs", "trap.prj", {{"trap.prj", {{"", "MAX_COURANT_NUMBER 0\n"}}}},
            {"the card max_courant_number is 0; it must be above 0.\n"
             "  (project file trap.prj, line 27: \"MAX_COURANT_NUMBER 0\")\n"}),
    // A link without its own river-bed values takes the project's.
    refused("river_bed_conductivity_negative", "channel_runs", "trap.prj",
            {{"trap.prj", {{"", "STREAM_LOSS\nK_RIVER -0.36\nM_RIVER 1.0\n"}}}},
            {"Error in the project file trap.prj: card K_RIVER gives -0.36, the river-bed value of the channel links "
             "without their own (link 1 node 1 is the first to take it); it must be 0 to 10 m/h (1000 cm/h, coarse "
             "gravel) for the stream seepage.\n  (project file trap.prj, line 28: \"K_RIVER -0.36\")\n"}),
    refused("river_bed_conductivity_of_no_bed", "channel_runs", "trap.prj",
            {{"trap.prj", {{"", "STREAM_LOSS\nK_RIVER 1e30\nM_RIVER 1.0\n"}}}},
            {"Error in the project file trap.prj: card K_RIVER gives 1e+30, the river-bed value of the channel links "
             "without their own (link 1 node 1 is the first to take it); it must be 0 to 10 m/h (1000 cm/h, coarse "
             "gravel) for the stream seepage.\n  (project file trap.prj, line 28: \"K_RIVER 1e30\")\n"}),
    // The grid's size against the watershed mask: each card out of its range,
    // or left out, named with its line, the text found and what is allowed;
    // a size the mask's header does not share names the lines of both cards.
    refused("rows_zero", "minimal_project", "minimal.prj", {{"minimal.prj", {{"ROWS                3", "ROWS 0"}}}},
            {"the watershed mask mask.map needs at least one of each.  TORVA terminating.\n"
             "  card ROWS is 0; it must be >= 1.\n  (project file minimal.prj, line 7: \"ROWS 0\")\n"}),
    refused("cols_negative", "minimal_project", "minimal.prj", {{"minimal.prj", {{"COLS                3", "COLS -2"}}}},
            {"  card COLS is -2; it must be >= 1.\n  (project file minimal.prj, line 8: \"COLS -2\")\n"}),
    refused("rows_left_out", "minimal_project", "minimal.prj", {{"minimal.prj", {{"ROWS                3\n", ""}}}},
            {"  card ROWS is not given in the project file minimal.prj, which leaves it 0; give it a value >= 1.\n"}),
    refused("gridsize_zero", "minimal_project", "minimal.prj",
            {{"minimal.prj", {{"GRIDSIZE            100.0", "GRIDSIZE 0"}}}},
            {"is not a cell size (above 0 m).\nGive the GRIDSIZE card the cell size of the WATERSHED_MASK map "
             "mask.map.\nTORVA terminating.\n  card GRIDSIZE is 0; it must be > 0.\n"
             "  (project file minimal.prj, line 6: \"GRIDSIZE 0\")\n"}),
    refused("gridsize_not_the_masks", "minimal_project", "minimal.prj",
            {{"minimal.prj", {{"GRIDSIZE            100.0", "GRIDSIZE 50"}}}},
            {"from the WATERSHED_MASK header.  Check your data to make sure they agree.\nTORVA terminating.\n"
             "  (project file minimal.prj, line 6: \"GRIDSIZE 50\")\n"}),
    refused("rows_not_the_masks", "minimal_project", "minimal.prj", {{"minimal.prj", {{"ROWS                3", "ROWS 4"}}}},
            {"  The map header gives 3 rows and 3 columns; the grid has 4 rows and 3 columns.\n"
             "  (project file minimal.prj, line 7: \"ROWS 4\")\n"
             "  (project file minimal.prj, line 8: \"COLS                3\")\n"}),
    // Refused before its file is read: the file named does not exist.
    {.name = "inset_stream_inflow_before_its_file",
     .fixture = "minimal_project",
     .args = {"minimal.prj"},
     .exit_status = 1,
     .stdout_has = {"not available in this build: XYBDYINPUT_STFLOW\n"},
     .stdout_lacks = {"nowhere.txt", "Running...."},
     .edits = {{"minimal.prj", {{"", "XYBDYINPUT_STFLOW nowhere.txt\n"}}}}},
};
INSTANTIATE_TEST_SUITE_P(CardLines, MessagesNamedE2E, ::testing::ValuesIn(card_line_cases), name_of);

// ---- What the README says of the console and of the channel diagnostics ----

const e2e_case readme_cases[] = {
    // SUPER_QUIET prints nothing but errors, wherever the card stands: not
    // the banner, the project file's line, the rain file's events or the run
    // time.
    {.name = "super_quiet_console",
     .fixture = "minimal_project",
     .args = {"minimal.prj"},
     .files_exist = {"outlet.hyd"},
     .edits = {{"minimal.prj", {{"", "SUPER_QUIET\n"}}}},
     .stdout_is = "",
     .check_stdout_is = true},
    {.name = "super_quiet_console_with_a_rain_file",
     .fixture = "events",
     .args = {"gauge.prj"},
     .files_exist = {"outlet.hyd"},
     .edits = {{"gauge.prj", {{"", "SUPER_QUIET\n"}}}},
     .stdout_is = "",
     .check_stdout_is = true},
    {.name = "super_quiet_still_says_errors",
     .fixture = "minimal_project",
     .args = {"minimal.prj"},
     .exit_status = 1,
     .stdout_has = {"\"0.05x\" of card MANNING_N is not a number"},
     .stdout_lacks = {"Parallel version", "Run time"},
     .edits = {{"minimal.prj", {{"", "SUPER_QUIET\n"}, {"MANNING_N           0.05", "MANNING_N           0.05x"}}}}},
    // With nothing to report, the two diagnostics hold their header lines.
    {.name = "channel_diagnostics_hold_their_headers",
     .fixture = "channel_runs",
     .args = {"trap.prj"},
     .stdout_has = {"finished event"},
     .file_has = {{"short_links.out", "Links with 1 node:\n"},
                  {"bad_thalweg.out", "Problem    link    node    thalweg     cell    elev\n--> problem codes: "}}},
};
INSTANTIATE_TEST_SUITE_P(ReadmeClaims, MessagesNamedE2E, ::testing::ValuesIn(readme_cases), name_of);

}  // namespace
}  // namespace torva_test
