// The project file as a user sees it: one variant of a small valid project
// per row, each through the real binary: what it prints, its exit status and
// the run files it leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

namespace fs = std::filesystem;

// A case of the harness plus what it cannot express: texts of the standard
// error stream and the exact start of a file.
struct input_case {
  // Used twice: check_case takes it for the harness's own checks, and run_torva takes it again
  // when one of the two lists below has entries. Its name also names the test.
  e2e_case run;
  // Each text may stand anywhere in the error stream. The empty default lets a row leave the list
  // out.
  std::vector<std::string> stderr_has{};
  // Paths are relative to the folder the run starts in. The text has to stand at the very first
  // character, so the same words further down the file do not satisfy it.
  std::vector<std::pair<std::string, std::string>> file_begins{};  // file, its first characters
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// input_case. Without it a failing row would be shown as a dump of the object's bytes instead of
// by its name.
void PrintTo(const input_case& c, std::ostream* os) { *os << c.run.name; }

// The harness checks standard output, exit status and files; the extra
// expectations are checked on a second run of the same case.
void check_input_case(const input_case& c) {
  // Comes first and for each row, so the ordinary expectations are reported even where no second
  // run follows.
  check_case(c.run);
  // Saves starting the binary again for the rows that ask nothing beyond the harness's checks.
  if (c.stderr_has.empty() && c.file_begins.empty()) return;
  temp_dir dir;
  // The run writes into its working folder, so it gets a copy and the shared test data stays as it
  // was. The copy is recursive because a fixture can hold folders, as the one with proj/results
  // does.
  fs::copy(fs::path(TORVA_TEST_DATA) / c.run.fixture, dir.path(), fs::copy_options::recursive);
  // Of this second run the error stream and the files are examined; its status and standard output
  // are left to check_case.
  const e2e_result r = run_torva(c.run, dir.path().string());
  for (const std::string& s : c.stderr_has)
    EXPECT_NE(r.err.find(s), std::string::npos) << "missing on the error stream: " << s << "\n" << r.err;
  for (const auto& [file, start] : c.file_begins) {
    const std::string text = read_file(dir / file);
    // With a start position of 0, substr does not throw on a text shorter than the expected start;
    // it returns what there is. A short or empty file therefore fails as a plain mismatch that
    // shows both texts.
    EXPECT_EQ(text.substr(0, start.size()), start) << file;
  }
}

class ProjectInputE2E : public ::testing::TestWithParam<input_case> {};

TEST_P(ProjectInputE2E, Case) { check_input_case(GetParam()); }

// A folder below TORVA_TEST_DATA. The table, stops_with and the test of refused project files all
// use it, and it must be initialised before the table that copies it.
const std::string fixture = "project_input";
// Tells a run that began simulating from one that stopped at set-up: rows that should simulate
// require it, and rows that should stop forbid it.
const std::string running = "Running....\n";
// Ends just before the project's name, so a row completes it with the name and a line feed, for
// example startup_heading + "minimal.prj\n". Used with file_begins, it also shows that nothing was
// written to the summary ahead of the heading.
const std::string startup_heading =
    "\n\n_________TORVA start-up information________\nRun parameters read from KEP project file: ";

// The lines of a run that read its project and ran to the end.
std::vector<std::string> ran_through(const std::string& project) {
  // "Run time: " alone does not prove a simulation, since stops_with expects it from runs that
  // fail at set-up as well. It is the `running` text beside it that separates the two.
  return {"reading run parameters from project file: " + project + "\n", "\nfinished reading project file\n",
          running, "Run time: "};
}

// A row whose run stops at set-up with the given message.
input_case stops_with(const std::string& name, const std::string& project, const std::string& message) {
  // Expects an orderly stop: status 1, the message, the closing run time, and no start of the
  // simulation. Rows that need file checks, edits or the error stream are written out in the table
  // instead.
  return {.run = {.name = name, .fixture = fixture, .args = {project}, .exit_status = 1,
                  .stdout_has = {message, "Run time: "}, .stdout_lacks = {running}}};
}

// The helpers above are called while this table is initialised, so the strings they use must be
// defined before it. A row that sets stderr_has or file_begins costs a second start of the binary.
// In the batch row, -b2 makes two runs numbered from zero: 0000 reports DT 30.0 and 0001 reports
// 20.0, and the absence of 0002_summary.txt shows that the count stops there. That row lists each
// summary twice under file_has, because two separate passages are sought in it.
const input_case project_input_cases[] = {
    {.run = {.name = "valid_minimal_project_runs", .fixture = fixture, .args = {"minimal.prj"},
             .exit_status = 0, .stdout_has = ran_through("minimal.prj"), .stdout_lacks = {"Warning: unknown card"}},
     .file_begins = {{"summary.txt", startup_heading + "minimal.prj\n"}}},
    {.run = {.name = "crlf_project_reads_like_its_newline_twin", .fixture = fixture, .args = {"crlf.prj"},
             .exit_status = 0, .stdout_has = ran_through("crlf.prj"),
             .stdout_lacks = {"Warning: unknown card"},
             .files_exist = {"summary.txt", "outlet.hyd"}}},
    {.run = {.name = "wrong_header_stops_the_run", .fixture = fixture, .args = {"bad_header.prj"},
             .exit_status = 1, .stdout_has = {"reading run parameters from project file: bad_header.prj\n"},
             .stdout_lacks = {running, "total time to init"},
             .files_absent = {"summary.txt", "outlet.hyd"}},
     .stderr_has = {"Error: bad_header.prj is not a TORVA project file: its first line is \"torvaproject\", not the "
                    "line TORVAPROJECT.\nTORVA Terminating....\n"}},
    {.run = {.name = "unknown_card_warns_and_the_run_goes_on", .fixture = fixture, .args = {"unknown_card.prj"},
             .exit_status = 0,
             .stdout_has = {"Warning: unknown card found in the project file, line 22: FOO (not read)\n", running}}},
    {.run = {.name = "value_cards_print_their_lines", .fixture = fixture, .args = {"value_cards.prj"},
             .exit_status = 0,
             .stdout_has = {"Units flag = 1\n", "Alpha = 0.500000\n",
                            "Warning: Incorrect use of RETEN_DEPTH card\n  Usage: RETEN_DEPTH <filename>-or-\n"
                            "RETENTION <value>  -or-\nRETEN_DEPTH \n"
                            "  Using 0.002000 for the uniform retention depth\n\n",
                            running}}},
    {.run = {.name = "num_threads_sets_the_thread_level", .fixture = fixture, .args = {"threads_2.prj"},
             .exit_status = 0, .stdout_has = {"Setting the thread level to 2.\n", running, "\nRun time: "},
             .stdout_lacks = {"0: Run time"}}},
    stops_with("num_threads_zero_is_refused", "threads_0.prj",
               "Error: the value \"0\" of card NUM_THREADS is not a whole number of threads, 1 or more.\n"),
    stops_with("nutrient_card_before_nutrients", "aq_env_first.prj",
               "\nError: The NUTRIENTS card in the project file must be specified before the AQ_ENV card\n"),
    stops_with("manning_n_with_roughness", "manning_and_roughness.prj",
               "\nError: You have specified both spatially-varied and uniform Manning roughness\n"),
    stops_with("chan_drain_is_not_supported", "chan_drain.prj",
               "\nError: implicit channel routing (card CHAN_DRAIN, channel method 2, or CHAN_BACKWATER, method 5) is "
               "not part of TORVA.\nSelect explicit channel routing (card CHAN_EXPLIC). \n"),
    stops_with("timestep_zero", "timestep_0.prj",
               "\nError: card TIMESTEP gives 0: the time step must be above 0 seconds.\n"),
    stops_with("no_outslope", "no_outslope.prj", "\nError: Outlet slope not specified.\n"),
    // A slope given but no slope down to the outlet is named as such.
    {.run = {.name = "outslope_negative", .fixture = fixture, .args = {"minimal.prj"}, .exit_status = 1,
             .stdout_has = {"\nError: the outlet slope is not a slope down to the outlet.\n  card OUTSLOPE is -0.01; it "
                            "must be >= 1e-09.\n  (project file minimal.prj, line 14: \"OUTSLOPE -0.01\")\n"},
             .stdout_lacks = {running, "Outlet slope not specified"},
             .edits = {{"minimal.prj", {{"OUTSLOPE            0.01", "OUTSLOPE -0.01"}}}}}},
    // Long-term runs are not in this build yet: the card is refused before the option checks.
    stops_with("long_term_without_evapotranspiration", "long_term_no_et.prj",
               "Error: You have specified neither the Penman Montieth or Deardorff\n"
               "evapo-transpiration calculation methods.  One method must be \n"),
    stops_with("map_type_4_is_not_built_in", "map_type_4.prj",
               "\nnot available in this build: MAP_TYPE 4\n"),
    stops_with("rux_without_virn", "rux_alone.prj",
               "Running TORVA in RUX environment\n"
               "\nError: You have specified that TORVA is being run within RUX, but you did\n"),
    stops_with("uniform_rain_without_start_date", "no_start_date.prj",
               "You did not specify the starting date and time in the\n"
               "project file.  You must do this for simulations with\n"
               "uniform precipitation using the START_DATE and START_TIME\n"
               "cards.  Edit the project file.   Program terminated.\n"),
    stops_with("project_without_its_elevation_card_names_the_card", "no_elevation_card.prj",
               "\nError: no file given for card ELEVATION (elevation data file).\n"),
    stops_with("overtype_word_outside_its_words_names_the_card_and_the_words", "overtype_typo.prj",
               "Error: the value \"explict\" of card OVERTYPE is not one of the words it takes: explicit, ade, "
               "ade-pc (or 1, 2, 3).\n"),
    // Relative names are read from the working directory: a project run from
    // another folder says where it looked for its mask.
    {.run = {.name = "project_run_from_another_folder_says_where_it_looked", .fixture = "elsewhere",
             .args = {"proj/beside.prj"}, .exit_status = 1,
             .stdout_has = {"Error getting new filename from mask.map\n  looked for it in: ",
                            "/ (the working directory); relative names are read from the working directory, or "
                            "from the folder of card PROJECT_PATH\n",
                            "\nError: Unable to open watershed mask file.\n  (File: mask.map)\n"},
             .stdout_lacks = {running}, .files_exist = {"summary.txt"}, .files_absent = {"proj/summary.txt"},
             .file_has = {{"summary.txt", "\nError: Unable to open watershed mask file.\n  (File: mask.map)\n"}}}},
    // The summary alone is left, with the message.
    {.run = {.name = "missing_elevation_map_leaves_no_run_files_but_the_summary", .fixture = fixture,
             .args = {"missing_elevation.prj"}, .exit_status = 1,
             .stdout_has = {"\nError: Unable to open elevation data file.\n  (File: no_such_elev.map)\n"},
             .stdout_lacks = {running}, .files_exist = {"summary.txt"}, .files_absent = {"outlet.hyd", "maskmap"},
             .file_has = {{"summary.txt",
                           "\nError: Unable to open elevation data file.\n  (File: no_such_elev.map)\n"}}}},
    {.run = {.name = "batch_runs_report_their_replacement_values_in_their_summaries", .fixture = fixture,
             .args = {"-b2", "dt_batch.prj"}, .exit_status = 0,
             .files_absent = {"summary.txt", "0002_summary.txt"},
             .file_has = {{"0000_summary.txt", "\nUsing replacement values:\n  [DT]           = 30.0\n\n"},
                          {"0001_summary.txt", "\nUsing replacement values:\n  [DT]           = 20.0\n\n"},
                          {"0000_summary.txt", "\nTotal times a value was replaced: 1\n\n"
                                               "\nWas replacement value used?:\n  [DT]           = Yes\n"},
                          {"0001_summary.txt", "\nTotal times a value was replaced: 1\n\n"
                                               "\nWas replacement value used?:\n  [DT]           = Yes\n"}}},
     .file_begins = {{"0000_summary.txt", startup_heading + "dt_batch.prj\n"},
                     {"0001_summary.txt", startup_heading + "dt_batch.prj\n"}}},
    {.run = {.name = "two_series_blocks_are_read_at_their_card", .fixture = fixture, .args = {"two_series.prj"},
             .exit_status = 0,
             .stdout_has = {"Read time series inflow_a\nRead time series inflow_b\n"
                            "2 time series read from file series.txt\n",
                            running}}},
    {.run = {.name = "missing_series_file_is_reported_and_the_run_goes_on", .fixture = fixture,
             .args = {"missing_series.prj"}, .exit_status = 0,
             .stdout_has = {"Error: Time series file not found [no_such_series.txt]\n", running}}},
    {.run = {.name = "output_folder_inside_the_project_folder_receives_the_run_files",
             .fixture = fixture + "/folders", .args = {"run.prj"}, .exit_status = 0,
             .stdout_has = {running},
             .files_exist = {"proj/results/summary.txt", "proj/results/outlet.hyd"},
             .files_absent = {"summary.txt", "outlet.hyd"}},
     .file_begins = {{"proj/results/summary.txt", startup_heading + "run.prj\n"}}},
};

// The name sits one level deeper than in a plain harness case, in info.param.run. It must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Torva, ProjectInputE2E, ::testing::ValuesIn(project_input_cases),
                         [](const auto& info) { return info.param.run.name; });


// A project file that is no project file at all: the run stops at once,
// naming the file and what it is, and writes nothing.
TEST(ProjectFileRefusedE2E, NamesTheFileAndWhatItIs) {
  // A local table rather than rows of the suite above, because the project file is made here from
  // bytes or as a folder and the error stream is compared whole.
  const struct {
    const char* name;
    // The binary row gives its length, 10, because building the string from the literal alone
    // would stop at the first zero byte and keep 7 characters. Its literal is split after \x7f
    // since the E that follows is a hexadecimal digit and would be read as part of the escape. The
    // bytes 7f, E, L and F are characters 1 to 4, so the byte 0x02 named in the reason is
    // character 5.
    std::string text;  // the file's bytes; none for a folder
    // When set, run.prj is created as a directory and text is ignored.
    bool folder;
    // The middle of the expected message, without its full stop, which is added where the message
    // is compared.
    std::string reason;
  } rows[] = {
      {"empty", "", false, "it is empty"},
      {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), false,
       "it holds binary data, not text (byte 0x02 at character 5 of line 1)"},
      {"folder", "", true, "it is a folder, not a file"},
      {"old line ends", "TORVAPROJECT\rSUMMARY summary.txt\r", false,
       "its lines end in a carriage return alone; save it with line feeds (or carriage return and line feed) as "
       "line ends"},
  };
  for (const auto& row : rows) {
    // The expectations below do not say which row they belong to; this adds the row's name to each
    // failure inside the loop body.
    SCOPED_TRACE(row.name);
    // A new folder for each row, so neither the run.prj nor any output of the row before can
    // affect this one.
    temp_dir dir;
    // Lays down the same surroundings for each row, which leaves the form of run.prj as the
    // difference between them.
    fs::copy(fs::path(TORVA_TEST_DATA) / fixture, dir.path(), fs::copy_options::recursive);
    if (row.folder)
      fs::create_directory(dir / "run.prj");
    else
      write_file(dir / "run.prj", row.text);
    e2e_case c;
    // A relative name, so the message repeats it as "run.prj" and the expected text does not
    // depend on where the temporary folder lies.
    c.args = {"run.prj"};
    const e2e_result r = run_torva(c, dir.path().string());
    // These checks are EXPECT and not ASSERT, so one failure hides neither the checks after it nor
    // the remaining rows.
    EXPECT_EQ(r.status, 1);
    // Compares the whole error stream, so an extra warning before or after the message fails the
    // row too. The stderr_has texts of the suite above are merely searched for.
    EXPECT_EQ(r.err, "Error: run.prj is not a TORVA project file: " + row.reason + ".\nTORVA Terminating....\n");
    EXPECT_EQ(r.out.find("Running...."), std::string::npos);
    // Differs from a fault found later in set-up: the project with a missing elevation map does
    // leave a summary holding its message, whereas a refused project file leaves none.
    EXPECT_FALSE(fs::exists(dir / "summary.txt"));
  }
}

}  // namespace
}  // namespace torva_test
