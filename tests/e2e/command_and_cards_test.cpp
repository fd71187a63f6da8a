// The command line and the project cards read whole, through the real
// binary: a run count that is not a whole number of 1 or more is refused with
// the usage text, options stand before or after the input file, the usage
// text names what exists; a card's value is never cut (a 400-digit value, a
// value far along a long line), a card without its value is refused naming
// the card and the line, a file name with an unquoted blank is refused rather
// than cut, a card given twice with two values is refused naming both lines;
// a batch needs a line of replacement values, read whole, for each of its
// runs.
#include <gtest/gtest.h>

#include <string>

#include "e2e_harness.h"

namespace torva_test {
namespace {

class CommandAndCardsE2E : public ::testing::TestWithParam<e2e_case> {};

TEST_P(CommandAndCardsE2E, Case) { check_case(GetParam()); }

const std::string usage_head = "\nUsage: torva [-option] [inputfile]\n\n where -option is one of:\n";
const std::vector<std::string> nothing_run = {"Running....", "is running", "Run time"};

// What the set-up says of a card no process uses: the sentence of the
// summary's warnings, and the console's line.
std::string unused_said(const std::string& card, const std::string& name, bool output) {
  return "card " + card + (output ? " names the output " : " names the input ") + name +
         (output ? ", which this program stores but never writes: the run writes no such file."
                 : ", which this program stores but never reads: it is read by no process of this run.");
}
std::string never_written(const std::string& card, const std::string& name) {
  return "Warning: " + unused_said(card, name, true) + "\n";
}
std::string never_read(const std::string& card, const std::string& name) {
  return "Warning: " + unused_said(card, name, false) + "\n";
}

// A run count refused: exit 2, the count as written and why, then the usage.
e2e_case count_refused(std::string name, std::vector<std::string> args, const std::string& said) {
  return {.name = std::move(name),
          .fixture = "minimal_project",
          .args = std::move(args),
          .exit_status = 2,
          .stdout_has = {said, usage_head},
          .stdout_lacks = nothing_run,
          .files_absent = {"out_time.out", "0000_out_time.out", "summary.txt"}};
}

std::string count_fault(const std::string& option, const std::string& text, const std::string& why) {
  return "Error: the number of runs after " + option + ", \"" + text + "\", " + why +
         "; write a whole number of 1 or more (" + option + "3).\n";
}

const std::string beyond_int = "is outside the range of a whole number (-2147483648 to 2147483647)";

// minimal.prj with one card line replaced; refused naming the line.
e2e_case card_refused(std::string name, const std::string& card_line, const std::string& written, int line,
                      const std::string& said) {
  return {.name = std::move(name),
          .fixture = "minimal_project",
          .args = {"minimal.prj"},
          .exit_status = 1,
          .stdout_has = {said, "Error: project file minimal.prj, line " + std::to_string(line) + ": "},
          .stdout_lacks = {"Running....", "Event began on"},
          .files_absent = {"summary.txt", "outlet.hyd"},
          .edits = {{"minimal.prj", {{card_line, written}}}}};
}

// minimal.prj with `cards` appended, each already given above with another
// value: refused at set-up, the messages on the console and in the summary,
// which is kept, and no other file left.
e2e_case repeat_refused(std::string name, const std::string& cards, const std::vector<std::string>& said) {
  e2e_case c{.name = std::move(name),
             .fixture = "minimal_project",
             .args = {"minimal.prj"},
             .exit_status = 1,
             .stdout_has = said,
             .stdout_lacks = {"Running....", "Event began on"},
             .files_exist = {"summary.txt"},
             .files_absent = {"outlet.hyd", "other.hyd", "maskmap", "out_time.out"},
             .edits = {{"minimal.prj", {{"", cards}}}}};
  for (const std::string& text : said) c.file_has.emplace_back("summary.txt", text);
  return c;
}

const std::string digits_400(400, '7');
const std::string blanks_20000(20000, ' ');

const e2e_case cases[] = {
    // Run counts through the whole-number reader.
    count_refused("count_with_text_after_it", {"-m3x", "mc.in"}, count_fault("-m", "3x", "is not a whole number")),
    count_refused("count_with_a_decimal_point", {"-m2.5", "mc.in"}, count_fault("-m", "2.5", "is not a whole number")),
    count_refused("count_as_an_exponent", {"-m1e2", "mc.in"}, count_fault("-m", "1e2", "is not a whole number")),
    count_refused("count_beyond_a_whole_number", {"-m99999999999", "mc.in"},
                  count_fault("-m", "99999999999", beyond_int)),
    count_refused("count_that_wraps_to_three", {"-m4294967299", "mc.in"}, count_fault("-m", "4294967299", beyond_int)),
    count_refused("batch_count_a_letter", {"-bx", "minimal.prj"}, count_fault("-b", "x", "is not a whole number")),
    count_refused("batch_of_no_runs", {"-b0", "nonexist.prj"}, count_fault("-b", "0", "is below 1")),
    count_refused("count_as_its_own_argument_checked_too", {"-b", "2x", "minimal.prj"},
                  count_fault("-b", "2x", "is not a whole number")),
    {.name = "a_second_input_file_is_refused", .fixture = "minimal_project", .args = {"minimal.prj", "other.prj"},
     .exit_status = 2,
     .stdout_has = {"Error: one input file is taken; \"other.prj\" follows \"minimal.prj\".\n", usage_head},
     .stdout_lacks = nothing_run},
    {.name = "an_option_without_its_file_is_refused", .args = {"-m3"}, .exit_status = 2,
     .stdout_has = {"Error: the input file of -m is missing.\n", usage_head}},
    {.name = "unknown_option_after_the_file", .fixture = "minimal_project", .args = {"minimal.prj", "-t"},
     .exit_status = 2, .stdout_has = {"Error: unknown option \"-t\".\n", usage_head}, .stdout_lacks = nothing_run},
    // Options after the input file, and the count as its own argument.
    {.name = "batch_option_after_the_project", .fixture = "minimal_project", .args = {"minimal.prj", "-b3"},
     .exit_status = 0, .stdout_has = {"TORVA is running in batch mode, and is running 3 runs...\n"},
     .files_exist = {"0000_out_time.out", "0001_out_time.out", "0002_out_time.out"},
     .files_absent = {"out_time.out", "0003_out_time.out"}},
    {.name = "batch_count_as_its_own_argument", .fixture = "minimal_project", .args = {"-b", "2", "minimal.prj"},
     .exit_status = 0, .stdout_has = {"is running 2 runs...\n"},
     .files_exist = {"0000_out_time.out", "0001_out_time.out"}, .files_absent = {"0002_out_time.out"}},
    {.name = "trial_count_as_its_own_argument", .fixture = "calibration", .args = {"-m", "2", "mc.in"},
     .exit_status = 0, .stdout_has = {"Best objective function value: "}, .stdout_lacks = {"Error"},
     .files_exist = {"0000_summary.txt"}},
    // The usage text names the options there are, spelled right.
    {.name = "usage_text_is_true", .args = {"-h"}, .exit_status = 0,
     .stdout_has = {usage_head, "      -h = display this text (no project will be run)\n",
                    "torva -m[num_batch] mc_inputfile\n", "mc_inputfile is\n"},
     .stdout_lacks = {"-t option", "torva -t", "intput"}},
    // Card values read whole.
    card_refused("card_value_of_400_digits", "GRIDSIZE            100.0", "GRIDSIZE " + digits_400, 6,
                 "Error: the value \"" + digits_400 + "\" of card GRIDSIZE is outside the range of a number.\n"),
    card_refused("run_length_without_its_value", "TOT_TIME            60", "TOT_TIME", 9,
                 "Error: card TOT_TIME lacks its value; write the value after the keyword (>= 0), or leave the "
                 "card out for its default.\n"),
    card_refused("output_interval_without_its_value", "HYD_FREQ            10", "HYD_FREQ   ", 11,
                 "Error: card HYD_FREQ lacks its value;"),
    card_refused("start_time_without_its_value", "START_TIME          0 0", "START_TIME", 19,
                 "Error: card START_TIME lacks its value;"),
    card_refused("start_time_with_one_of_its_two_values", "START_TIME          0 0", "START_TIME 6", 19,
                 "Error: the value \"6\" of card START_TIME holds fewer than the 2 whole numbers the card takes.\n"),
    card_refused("project_path_with_an_unquoted_blank", "TOT_TIME            60", "PROJECT_PATH my run/", 9,
                 "Error: the value \"my run/\" of card PROJECT_FOLDER holds more than one name: \"run/\" follows the "
                 "name; write a name holding blanks or commas in double quotes.\n"),
    card_refused("file_name_with_a_comma", "ELEVATION           elev.map", "ELEVATION elev,1.map", 3,
                 "Error: the value \"elev,1.map\" of card ELEVATION holds more than one name: \"1.map\" follows"),
    card_refused("value_far_along_a_long_line_is_not_split_off", "GRIDSIZE            100.0",
                 "GRIDSIZE" + blanks_20000 + "100,5", 6,
                 "Error: the value \"100,5\" of card GRIDSIZE holds more than the card takes: \"5\" follows its "
                 "value.\n"),
    {.name = "value_far_along_a_long_line_is_read", .fixture = "minimal_project", .args = {"minimal.prj"},
     .exit_status = 0, .stdout_has = {"Running....\n"}, .stdout_lacks = {"Error", "Warning: unknown card"},
     .edits = {{"minimal.prj", {{"GRIDSIZE            100.0", "GRIDSIZE" + blanks_20000 + "100.0"}}}}},
    // A card given twice: the same value is read once with a warning naming
    // both lines; two values stop the run at set-up, naming the card, both
    // lines and both values, with the message kept in the summary and no other
    // file left; a card that lists files adds the second.
    {.name = "repeated_card_with_the_same_value", .fixture = "minimal_project", .args = {"minimal.prj"},
     .exit_status = 0,
     .stdout_has = {"Warning: project file minimal.prj, line 22: card MANNING_N repeats line 21 with the same value; "
                    "it is read once.\n",
                    "Running....\n"},
     .files_exist = {"outlet.hyd"},
     .edits = {{"minimal.prj", {{"", "MANNING_N 0.05\n"}}}}},
    {.name = "repeated_card_with_the_same_number_written_otherwise", .fixture = "minimal_project",
     .args = {"minimal.prj"}, .exit_status = 0,
     .stdout_has = {"line 22: card MANNING_N repeats line 21 with the same value; it is read once.\n",
                    "Running....\n"},
     .edits = {{"minimal.prj", {{"", "manning_n 5e-2   # the same roughness\n"}}}}},
    repeat_refused("repeated_card_with_another_value", "TOT_TIME 30\n",
                   {"\nError: project file minimal.prj: card TOT_TIME is given twice with different values: line 9 "
                    "TOT_TIME \"60\" and line 22 TOT_TIME \"30\"; remove one of the two lines.\nTORVA terminating.\n"}),
    repeat_refused("every_pair_is_named_at_once", "OUTLET_HYDRO other.hyd\nTOT_TIME 30\nTOT_TIME 60\n",
                   {"card OUTLET_HYDRO is given twice with different values: line 5 OUTLET_HYDRO \"outlet.hyd\" and "
                    "line 22 OUTLET_HYDRO \"other.hyd\"; remove one of the two lines.\n",
                    "card TOT_TIME is given twice with different values: line 9 TOT_TIME \"60\" and line 23 TOT_TIME "
                    "\"30\"; remove one of the two lines.\n",
                    "line 24: card TOT_TIME repeats line 9 with the same value; it is read once.\n"}),
    repeat_refused("two_keywords_of_one_card", "DIKE_MAP low.map\nEMBANKMENT high.map\n",
                   {"card EMBANKMENT is given twice with different values: line 22 DIKE_MAP \"low.map\" and line 23 "
                    "EMBANKMENT \"high.map\"; remove one of the two lines.\n"}),
    {.name = "a_list_card_adds_each_file", .fixture = "project_input", .args = {"two_series.prj"},
     .exit_status = 0,
     .stdout_has = {"2 time series read from file series.txt\n", "1 time series read from file more.txt\n",
                    "Running....\n"},
     .stdout_lacks = {"given twice", "repeats line"},
     .edits = {{"more.txt", {{"", "TORVA_TS\ninflow_c\nABSOLUTE\n2000 6 1 0 0 1.0\nEND_TS\n"}}},
               {"two_series.prj", {{"", "TIME_SERIES_FILE    more.txt\n"}}}}},
    // Cards kept but used by no process where their user would expect one
    // (an output never written, an input never read): each given is said
    // once, in the order given, on the console and in the summary's
    // warnings, and the run goes on; a card kept to no effect a user would
    // miss (SOIL_ERODABILITY) is not said.
    {.name = "outputs_no_run_writes_are_said", .fixture = "minimal_project", .args = {"minimal.prj"},
     .exit_status = 0,
     .stdout_has = {never_written("EROSIVITY_TO_VIRN", "exchange/ero.map") +
                        never_written("CROP_FACT_TO_VIRN", "exchange/crop.map") +
                        never_written("NET_EROSION_TO_VIRN", "exchange/net.map") + "reading watershed mask",
                    "Running....\n"},
     .stdout_lacks = {"SOIL_ERODABILITY"},
     .files_absent = {"exchange"},
     .file_has = {{"summary.txt", "THE FOLLOWING WARNINGS ARE GIVEN FOR THE RUN:\n-" +
                                      unused_said("EROSIVITY_TO_VIRN", "exchange/ero.map", true) + "\n-" +
                                      unused_said("CROP_FACT_TO_VIRN", "exchange/crop.map", true) + "\n-" +
                                      unused_said("NET_EROSION_TO_VIRN", "exchange/net.map", true) + "\n\n"}},
     .edits = {{"minimal.prj", {{"", "EROSIVITY_TO_VIRN ero.map\nCROP_FACT_TO_VIRN crop.map\nNET_EROSION_TO_VIRN "
                                     "net.map\nSOIL_ERODABILITY k.map\n"}}}}},
    {.name = "a_card_given_twice_is_said_once", .fixture = "minimal_project", .args = {"minimal.prj"},
     .exit_status = 0,
     .stdout_has = {"line 23: card OV_PUMP repeats line 22 with the same value; it is read once.\n" +
                    never_read("OV_PUMP", "pumps.txt") + never_written("DAILY_OUTPUT", "daily.txt") +
                    "reading watershed mask"},
     .files_absent = {"daily.txt"},
     .file_has = {{"summary.txt", "THE FOLLOWING WARNINGS ARE GIVEN FOR THE RUN:\n-" +
                                      unused_said("OV_PUMP", "pumps.txt", false) + "\n-" +
                                      unused_said("DAILY_OUTPUT", "daily.txt", true) + "\n\n"}},
     .edits = {{"minimal.prj", {{"", "OV_PUMP pumps.txt\nOV_PUMP pumps.txt\nDAILY_OUTPUT daily.txt\n"}}}}},
    // Batch replacement values: one line, read whole, for every run.
    {.name = "batch_with_fewer_value_lines_than_runs", .fixture = "replace_values", .args = {"-b3", "series.prj"},
     .exit_status = 1,
     .stdout_has = {"Error: value file values.txt has 2 lines, but line 3 was asked for (the card REPLACE_LINE, or "
                    "the run's number in a batch); give one line of values for every run.\n"}},
    {.name = "batch_value_with_a_decimal_comma", .fixture = "replace_values", .args = {"-b1", "series.prj"},
     .exit_status = 1,
     .stdout_has = {"Error: value file values.txt, line 1: the value \"1,5\" of [rain] (format \"%5.1f\") is not a "
                    "number.\n"},
     .stdout_lacks = {"Read time series"},
     .edits = {{"values.txt", {{"ts_a.txt 10.0 30", "ts_a.txt 1,5 30"}}}}},
};

// The harness's way of setting a fixture's cards: a card's line is replaced
// in place (its keyword's case and its aliases aside), a card the project
// lacks and a card that lists files are appended, comments are left alone.
TEST(WithCards, ReplacesTheLineOfACardTheProjectGivesAndAppendsTheRest) {
  struct row {
    std::string project, cards, result;
  };
  const row rows[] = {
      {"TORVAPROJECT\nTOT_TIME            60\nHYD_FREQ 10\n", "TOT_TIME 30\n",
       "TORVAPROJECT\nTOT_TIME 30\nHYD_FREQ 10\n"},
      {"TORVAPROJECT\ntot_time 60\n", "TOT_TIME 30\nGREEN_AMPT\n", "TORVAPROJECT\nTOT_TIME 30\nGREEN_AMPT\n"},
      {"TORVAPROJECT\n# TOT_TIME 60 in the old run\nDIKE_MAP a.map", "EMBANKMENT b.map\nTOT_TIME 30\n",
       "TORVAPROJECT\n# TOT_TIME 60 in the old run\nEMBANKMENT b.map\nTOT_TIME 30\n"},
      {"TORVAPROJECT\nTIME_SERIES_FILE a.txt\n", "TIME_SERIES_FILE b.txt\n",
       "TORVAPROJECT\nTIME_SERIES_FILE a.txt\nTIME_SERIES_FILE b.txt\n"},
      {"TORVAPROJECT\nOLD_CARD 1\n", "OLD_CARD 2\n", "TORVAPROJECT\nOLD_CARD 2\n"},
  };
  for (const row& r : rows) EXPECT_EQ(with_cards(r.project, r.cards), r.result) << r.project << r.cards;
}

INSTANTIATE_TEST_SUITE_P(Torva, CommandAndCardsE2E, ::testing::ValuesIn(cases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace torva_test
