// Failures a user meets through the binary that must never pass silently: a
// write the system refuses, an output or map folder that cannot be made, a
// run stopped by a signal, a misspelled or out-of-range card, a raster header
// of another format and a conductivity map in another unit. Each is named
// with its file, line or cell, the exit status says so, and what the run had
// written before stays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

// A case of the "loud" fixture: base.prj with `edits` becomes run.prj.
struct failure_case {
  e2e_case run;
  text_edits edits;
};

void PrintTo(const failure_case& c, std::ostream* os) { *os << c.run.name; }

class FailureNamedE2E : public ::testing::TestWithParam<failure_case> {};

TEST_P(FailureNamedE2E, Case) {
  const failure_case& c = GetParam();
  for (const auto& edit : c.edits)
    if (edit.second.find("/dev/full") != std::string::npos && !fs::exists("/dev/full"))
      GTEST_SKIP() << "no /dev/full on this system";
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "loud", dir.path(), fs::copy_options::recursive);
  write_file(dir / "run.prj", edited_text(read_file(dir / "base.prj"), c.edits));
  e2e_case run = c.run;
  run.args = {"run.prj"};
  check_case_in(run, dir.path().string());
}

const std::string summary_card = "SUMMARY             summary.txt";
const std::string hydro_card = "OUTLET_HYDRO        outlet.hyd";
const std::string terminating = "Correct the card in the project file.  TORVA terminating.\n";
// Nothing of the time loop ran.
const std::vector<std::string> not_run = {"Running....", "finished event"};

// A run that never ends by itself (rain for two years) and flushes its
// console every progress line, for the signal cases.
const text_edits endless = {{"TOT_TIME            60", "TOT_TIME            1000000"},
                            {"RAIN_DURATION       30", "RAIN_DURATION       1000000"},
                            {"", "FLUSH_BUFFER 1\n"}};

const failure_case failure_cases[] = {
    // Writes the system refuses.
    {{.name = "summary_on_a_full_disk",
      .exit_status = 1,
      .stdout_has = {"Error: could not write the file /dev/full: No space left on device.\n"},
      .stdout_lacks = {"finished event"},
      .files_exist = {"outlet.hyd"}},
     {{summary_card, "SUMMARY /dev/full"}}},
    {{.name = "hydrograph_on_a_full_disk",
      .exit_status = 1,
      .stdout_has = {"Error: could not write the file /dev/full: No space left on device.\n"},
      .stdout_lacks = {"finished event"},
      .file_has = {{"summary.txt", "Error: could not write the file /dev/full"}}},
     {{hydro_card, "OUTLET_HYDRO /dev/full"}}},
    {{.name = "adjusted_elevation_map_on_a_full_disk",
      .exit_status = 1,
      .stdout_has = {"finished event", "Error: could not write the file /dev/full: No space left on device.\n"},
      .file_has = {{"summary.txt", "Error: could not write the file /dev/full"}}},
     {{"", "ADJUST_ELEV /dev/full\n"}}},
    // Written and closed at the run's end: only the close finds the write
    // refused, and the map is lost.
    {{.name = "flood_grid_map_on_a_full_disk",
      .exit_status = 1,
      .stdout_has = {"finished event", "Error: could not write the file /dev/full: No space left on device.\n"},
      .file_has = {{"summary.txt", "Error: could not write the file /dev/full"}}},
     {{"", "MAP_TYPE 0\nFLOOD_GRID /dev/full\n"}}},
    // Under a file-size limit of 512 bytes the summary is cut; the run says
    // so instead of finishing (the limit's signal does not kill it), and
    // keeps what it wrote.
    {{.name = "summary_beyond_the_file_size_limit",
      .exit_status = 1,
      .stdout_has = {"Error: could not write the file summary.txt: File too large.\n"},
      .stdout_lacks = {"finished event"},
      .file_has = {{"summary.txt", "_________TORVA start-up information________\n"}},
      .limits = "ulimit -f 1"},
     {}},

    // Output folders: made when missing, never a silent fall-back to the
    // working directory.
    {{.name = "missing_output_folder_is_made",
      .stdout_has = {"finished event"},
      .files_exist = {"results/summary.txt", "results/outlet.hyd"},
      .files_absent = {"summary.txt", "outlet.hyd"}},
     {{"", "OUTPUT_FOLDER results\n"}}},
    {{.name = "relative_replace_folder_is_made",
      .files_exist = {"runs/one/summary.txt"},
      .files_absent = {"summary.txt"}},
     {{"", "REPLACE_FOLDER runs/one\n"}}},
    {{.name = "output_folder_that_cannot_be_made_stops_at_set_up",
      .exit_status = 1,
      .stdout_has = {"Error: the output folder blocker/results (card OUTPUT_FOLDER or REPLACE_FOLDER) cannot be "
                     "written: the folder blocker/results cannot be made (Not a directory).\n" + terminating},
      .stdout_lacks = not_run,
      .files_absent = {"summary.txt", "outlet.hyd", "maskmap"}},
     {{"", "OUTPUT_FOLDER blocker/results\n"}}},
    {{.name = "missing_map_folder_is_made",
      .stdout_has = {"opening file maps/depth/depth.0001.asc\n"},
      .files_exist = {"maps/depth/depth.0001.asc", "maps/depth/depth.0002.asc"}},
     {{"", "MAP_FREQ 30\nMAP_TYPE 0\nDEPTH maps/depth\n"}}},
    {{.name = "map_folder_that_cannot_be_made_stops_at_set_up",
      .exit_status = 1,
      .stdout_has = {"Error: the map folder blocker/depth (card DEPTH blocker/depth) cannot be written: the "
                     "folder blocker/depth cannot be made (Not a directory).\n"},
      .stdout_lacks = not_run},
     {{"", "MAP_FREQ 30\nMAP_TYPE 0\nDEPTH blocker/depth\n"}}},

    // A signal: the step finishes, the run says where it stopped, the files
    // close with what they hold, the exit status is 128 + the signal.
    {{.name = "terminated_run_says_where_it_stopped",
      .exit_status = 143,
      .stdout_has = {"\nrun interrupted at 2000-06-0", " minutes into the run, step ", "by signal 15\n"},
      .stdout_lacks = {"finished event"},
      .files_exist = {"outlet.hyd"},
      .file_has = {{"summary.txt", "\nrun interrupted at 2000-06-0"}},
      .signal = "TERM",
      .signal_when = "elapsed time"},
     endless},
    {{.name = "interrupted_run_exits_130",
      .exit_status = 130,
      .stdout_has = {"by signal 2\n"},
      .signal = "INT",
      .signal_when = "elapsed time"},
     endless},

    // Cards: a misspelling stops the run at its line; a card of another tool
    // passes with a warning and is listed in the summary.
    {{.name = "misspelled_card_names_the_card_it_resembles",
      .exit_status = 1,
      .stdout_has = {"\nError: project file run.prj, line 22: unknown card \"GREEN_AMTP\"; did you mean GREEN_AMPT?\n" +
                     terminating},
      .stdout_lacks = not_run,
      .files_absent = {"summary.txt", "outlet.hyd"}},
     {{"", "GREEN_AMTP\n"}}},
    {{.name = "misspelled_time_step",
      .exit_status = 1,
      .stdout_has = {"line 10: unknown card \"TIMESTPE\"; did you mean TIMESTEP?\n"},
      .stdout_lacks = {"Time step is 0 seconds"}},
     {{"TIMESTEP ", "TIMESTPE "}}},
    {{.name = "card_of_another_tool_passes_with_its_line",
      .stdout_has = {"Warning: unknown card found in the project file, line 22: WMS_PROJECTION (not read)\n",
                     "finished event"},
      .stdout_lacks = {"torvaproject"},
      .file_has = {{"summary.txt", "Unknown cards, not read:\n  line 22: WMS_PROJECTION\n"}}},
     {{"", "WMS_PROJECTION utm\n"}}},
    {{.name = "negative_time_step",
      .exit_status = 1,
      .stdout_has = {"\nError: card TIMESTEP gives -30: the time step must be above 0 seconds.\n" + terminating},
      .stdout_lacks = {"Time step is 0 seconds"},
      .files_absent = {"outlet.hyd"}},
     {{"TIMESTEP            30", "TIMESTEP            -30"}}},
    {{.name = "zero_time_step",
      .exit_status = 1,
      .stdout_has = {"\nError: card TIMESTEP gives 0: the time step must be above 0 seconds.\n"}},
     {{"TIMESTEP            30", "TIMESTEP            0"}}},
    {{.name = "negative_run_length",
      .exit_status = 1,
      .stdout_has = {"\nError: card TOT_TIME gives -60: the run length must not be negative.\n"}},
     {{"TOT_TIME            60", "TOT_TIME            -60"}}},
    {{.name = "negative_rain_duration",
      .exit_status = 1,
      .stdout_has = {"\nError: card RAIN_DURATION gives -30: the uniform rain must last above 0 minutes.\n"}},
     {{"RAIN_DURATION       30", "RAIN_DURATION       -30"}}},

    // Raster headers are read by their labels.
    {{.name = "esri_header_is_refused_with_the_correspondence",
      .exit_status = 1,
      .stdout_has = {"Error: map mask_esri.map has an ESRI ASCII grid header (\"ncols\" at line 1); TORVA reads the "
                     "header\n  north: south: east: west: rows: cols:",
                     "rows = nrows, cols = ncols, west = xllcorner, south = yllcorner,\n"},
      .stdout_lacks = not_run},
     {{"mask.map", "mask_esri.map"}}},
    {{.name = "header_with_unknown_labels_is_refused",
      .exit_status = 1,
      .stdout_has = {"Error: the header of map mask_labels.map has the label \"foo:\" (line 1), which is none of "
                     "north, south, east, west, rows and cols.\n"},
      .stdout_lacks = not_run},
     {{"mask.map", "mask_labels.map"}}},
    {{.name = "header_labels_in_another_order_are_read", .stdout_has = {"finished event"}},
     {{"mask.map", "mask_shuffled.map"}}},

    // Conductivity in m/s where cm/h is read.
    {{.name = "conductivity_in_metres_per_second_is_refused",
      .exit_status = 1,
      .stdout_has = {"\nThe saturated hydraulic conductivity of grid cell 1 (row 1, column 2) is 1e-06 cm/h, outside "
                     "the range 0.0001 to 1000 cm/h of soils (or 0 for ground that takes no water).\nIt was read "
                     "from the map ksat_m_s.map (card CONDUCTIVITY); is the map in another unit than cm/h?"},
      .stdout_lacks = not_run},
     {{"", "GREEN_AMPT\nCONDUCTIVITY ksat_m_s.map\nCAPILLARY cap.map\nPOROSITY por.map\nMOISTURE moist.map\n"}}},
};

// A console that is closed while the run goes on (piped into `head`): the
// failed write ends the run with its reason, on the error stream and in the
// summary, and exit status 1; the closed pipe's signal does not kill it.
TEST(ConsoleE2E, AConsoleClosedEarlyEndsTheRunWithItsReason) {
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "loud", dir.path(), fs::copy_options::recursive);
  write_file(dir / "run.prj", edited_text(read_file(dir / "base.prj"), endless));
  std::string cmd = "cd '";
  cmd += dir.path().string();
  cmd += "' && ( '";
  cmd += TORVA_BINARY;
  cmd += "' run.prj 2> .stderr; echo $? > .status ) | head -n 2 > .head";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(read_file(dir / ".status"), "1\n");
  const std::string reason = "Error: could not write the console (standard output): Broken pipe.\n";
  EXPECT_NE(read_file(dir / ".stderr").find(reason), std::string::npos) << read_file(dir / ".stderr");
  EXPECT_NE(read_file(dir / "summary.txt").find(reason), std::string::npos);
  EXPECT_EQ(read_file(dir / ".head").rfind("Parallel version of TORVA", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Torva, FailureNamedE2E, ::testing::ValuesIn(failure_cases),
                         [](const auto& info) { return info.param.run.name; });

// A run refused at set-up (a hydrograph interval that the link/node files
// cannot state) takes away every file it made or emptied, whichever part of
// the set-up opened it: the hydrographs, the link/node file, the Q5 inflow
// file, the channel diagnostics. It keeps its summary with the message, its
// inputs and a file of the user's it never opened; the same run with a
// whole-minute interval leaves them all.
TEST(RefusedSetUpE2E, LeavesNoOutputBehind) {
  const std::vector<std::string> outputs = {"outlet.hyd", "sig.hyd", "depth.lnk", "q5.out", "short_links.out",
                                            "bad_thalweg.out"};
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "runs");
    temp_dir dir;
    const std::string inputs = read_file(fs::path(TORVA_TEST_DATA) / "channel_runs" / "trap.chan");
    const e2e_result r = run_fixture_project(
        dir.path(), "channel_runs", "trap.prj",
        {{"HYD_FREQ            30", refused ? "HYD_FREQ            0.5" : "HYD_FREQ            30"},
         {"", "CHAN_DEPTH depth.lnk\nSIG_OUTLET_HYDRO sig.hyd\nQ5_INPUT q5.out\n"}},
        {{"notes.txt", "the user's own\n"}});
    EXPECT_EQ(r.status, refused ? 1 : 0) << r.out;
    for (const std::string& f : outputs) EXPECT_EQ(fs::exists(dir / f), !refused) << f;
    EXPECT_EQ(read_file(dir / "notes.txt"), "the user's own\n");
    EXPECT_EQ(read_file(dir / "trap.chan"), inputs);
    EXPECT_EQ(read_file(dir / "summary.txt").find("Error: HYD_FREQ gives an output interval of 0.5 minutes") !=
                  std::string::npos,
              refused);
  }
}

}  // namespace
}  // namespace torva_test
