// A run refused at set-up, whichever reader refuses it: the message is on
// the console and in the summary, which the refused run keeps (a card
// refused while the project file is read stops the run before the summary
// is opened, so there is none), and no other file the run made is left, its
// line in out_time.out included. The projects are those of
// tests/data/bad_input.
#include <gtest/gtest.h>

#include "e2e_harness.h"

namespace torva_test {
namespace {

class SetupRefusalE2E : public ::testing::TestWithParam<e2e_case> {};

TEST_P(SetupRefusalE2E, Case) { check_case(GetParam()); }

const std::vector<std::string> made_by_the_run = {"outlet.hyd", "maskmap", "out_time.out"};

// A refusal whose message the summary keeps.
e2e_case kept(std::string name, std::string project, std::string message) {
  std::vector<std::string> absent = made_by_the_run;
  return {.name = std::move(name),
          .fixture = "bad_input",
          .args = {std::move(project)},
          .exit_status = 1,
          .stdout_has = {message},
          .stdout_lacks = {"Running...."},
          .files_exist = {"summary.txt"},
          .files_absent = std::move(absent),
          .file_has = {{"summary.txt", message}}};
}

const e2e_case refusal_cases[] = {
    // Maps: a value that is no number, and a row that stops short.
    kept("map_value_not_a_number", "elev_nan.prj",
         "Error: map elev_nan.map, row 2, column 2 (line 8): \"nan\" is not a finite number.\n"),
    kept("map_row_short", "elev_last_row_short.prj",
         "Unexpected end of row in file: elev_short_row.map\n  Row 3 (line 9) stops after 2 of its 3 values.\n"),
    // A table: the rainfall file's records.
    kept("rain_table_value_negative", "rain_negative.prj",
         "negative_rain.gag, line 6: the value of gauge 1 in record 2, -0.2, is no rain: a gauge value is a depth "
         "(mm) or a rate (mm/h) from 0 to 100000.\n"),
    // A card: refused while the project file is read, before any file opens.
    {.name = "card_refused_before_any_file",
     .fixture = "bad_input",
     .args = {"start_date_outside_calendar.prj"},
     .exit_status = 1,
     .stdout_has = {"\nError: card START_DATE gives 2000 13 45: month 13 is not 1 to 12.\n"},
     .files_absent = {"summary.txt", "outlet.hyd", "maskmap", "out_time.out"}},
};

INSTANTIATE_TEST_SUITE_P(Torva, SetupRefusalE2E, ::testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace torva_test
