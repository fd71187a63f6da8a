// A signal ends a run wherever it arrives, also inside one time step whose
// sub-steps run for minutes: a time step of decades routes the channel
// network, or the surface by ADE, in hundreds of millions of sub-steps, and
// the surface and a storm sewer take a step of centuries in as many slices. The
// run stops after the sub-step the signal came in, says where it stopped,
// and exits with 128 + the signal. A watchdog kills a run that ignores the
// signal (it would route for many minutes), so that such a run fails here
// instead of hanging the suite.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

struct long_step_case {
  const char* name;
  const char* fixture;
  const char* project;  // copied from the fixture's project with `edits`
  text_edits edits;
  const char* signal;   // TERM or INT
  int exit_status;
};

void PrintTo(const long_step_case& c, std::ostream* os) { *os << c.name; }

class LongStepInterrupt : public ::testing::TestWithParam<long_step_case> {};

TEST_P(LongStepInterrupt, EndsInsideTheStep) {
  const long_step_case& c = GetParam();
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / c.fixture, dir.path(), fs::copy_options::recursive);
  write_file(dir / "long.prj", edited_text(read_file(dir / c.project), c.edits) + "FLUSH_BUFFER 1\n");
  // The first progress line (time 0) is flushed before the long step starts;
  // the signal follows it. The watchdog's status (124 or 137) is never 130 or 143.
  std::string cmd = "cd '";
  cmd += dir.path().string();
  cmd += "' && ( timeout -s KILL 120 '";
  cmd += TORVA_BINARY;
  cmd += "' long.prj > .stdout 2> .stderr & pid=$!\n"
         "n=0; until grep -qF 'elapsed time' .stdout 2>/dev/null || [ $n -ge 600 ]; do sleep 0.05; n=$((n+1)); done\n"
         "kill -";
  cmd += c.signal;
  cmd += " $pid; wait $pid; echo $? > .status )";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string out = read_file(dir / ".stdout");
  SCOPED_TRACE(out);
  EXPECT_EQ(std::atoi(read_file(dir / ".status").c_str()), c.exit_status);
  const std::string said = std::string("minutes into the run, step 1) by signal ") + (c.exit_status == 143 ? "15" : "2");
  EXPECT_NE(out.find("\nrun interrupted at "), std::string::npos);
  EXPECT_NE(out.find(said), std::string::npos);
  EXPECT_NE(read_file(dir / "summary.txt").find(said), std::string::npos);
}

const long_step_case long_step_cases[] = {
    {"channel_substeps_end_on_sigterm", "channel_runs", "trap.prj",
     {{"TOT_TIME            360", "TOT_TIME            200000000"},
      {"TIMESTEP            30", "TIMESTEP            10000000000"}},
     "TERM", 143},
    {"ade_substeps_end_on_sigint", "loud", "base.prj",
     {{"TOT_TIME            60", "TOT_TIME            2000000"},
      {"TIMESTEP            30", "TIMESTEP            100000000"},
      {"RAIN_DURATION       30", "RAIN_DURATION       2000000"},
      {"OVERTYPE            explicit", "OVERTYPE            ade"}},
     "INT", 130},
    // The surface and the storm sewer take the step of centuries in slices
    // of a minute, 167 million of them (the link/node files left out: their
    // interval would be the step's).
    {"sewer_slices_end_on_sigterm", "sewer_dendritic", "storm.prj",
     {{"TOT_TIME            120", "TOT_TIME            200000000"},
      {"TIMESTEP            10", "TIMESTEP            10000000000"},
      {"RAIN_DURATION       20", "RAIN_DURATION       200000000"},
      {"PIPE_HEAD           head.lnd\n", ""},
      {"PIPE_FLOW           flow.lnd\n", ""}},
     "TERM", 143},
};

INSTANTIATE_TEST_SUITE_P(Cases, LongStepInterrupt, ::testing::ValuesIn(long_step_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The earlier run's outputs are kept until the new run has written its first
// output line (the hydrograph at time 0, in the first pass of the time
// loop): a run stopped before that, by a signal or a full disk, leaves every
// file the user had as it was, as a refused set-up does, and writes its own
// summary beside the earlier one.

// The earlier run's files, as a user has them when the next run starts.
const std::pair<const char*, const char*> earlier_run[] = {
    {"outlet.hyd", "0.0 0.000\n10.0 0.125\n"},
    {"summary.txt", "the earlier run's summary\n"},
    {"out_time.out", "total time (s):     0.01\n"},
    {"maskmap", "the earlier run's numbered mask\n"},
};

// A grid of 1500 x 1500 cells under a storm of 60 gauges spread by inverse
// distance: the first pass spreads the rain over 2.25 million cells from
// every gauge, for about a second, so that a signal sent when set-up ends
// arrives during it.
void write_big_storm(const fs::path& dir) {
  constexpr int side = 1500, gauges = 60;
  const std::string header = "north: 150000.0\nsouth: 0.0\neast: 150000.0\nwest: 0.0\nrows: 1500\ncols: 1500\n";
  std::string mask_row, elev_row;
  for (int c = 0; c < side; ++c) {
    mask_row += "1 ";
    elev_row += "10.0 ";
  }
  std::string mask = header, elev = header;
  for (int r = 0; r < side; ++r) {
    mask += mask_row + "\n";
    elev += elev_row + "\n";
  }
  write_file(dir / "mask.map", mask);
  write_file(dir / "elev.map", elev);
  std::string rain = "EVENT big storm\nNRGAG " + std::to_string(gauges) + "\nNRPDS 2\n";
  std::string wet = "GAGES 2000 6 1 0 0", dry = "GAGES 2000 6 1 1 0";
  for (int k = 0; k < gauges; ++k) {
    rain += "COORD " + std::to_string(1250 + 2500 * (k % 60)) + ".0 " + std::to_string(75000 + 1000 * (k % 7)) +
            ".0\n";
    wet += " 5";
    dry += " 0";
  }
  write_file(dir / "rain.txt", rain + wet + "\n" + dry + "\n");
  write_file(dir / "minimal.prj",
             edited_text(read_file(dir / "minimal.prj"),
                         {{"ROWS                3", "ROWS                1500"},
                          {"COLS                3", "COLS                1500"},
                          {"OUTROW              3", "OUTROW              1500"},
                          {"PRECIP_UNIF\n", "RAIN_INV_DISTANCE\nPRECIP_FILE rain.txt\n"},
                          {"RAIN_INTENSITY      10.0\n", ""},
                          {"RAIN_DURATION       30\n", ""}}));
}

struct first_step_case {
  const char* name;
  const char* signal;       // TERM or INT; empty for a run stopped by a full disk
  const char* signal_when;  // the console line after which the signal is sent
  const char* cards;        // set in minimal.prj (a full disk)
  int exit_status;
  const char* said;         // on the console and in the run's own summary
};

void PrintTo(const first_step_case& c, std::ostream* os) { *os << c.name; }

class FirstStepStop : public ::testing::TestWithParam<first_step_case> {};

TEST_P(FirstStepStop, LeavesTheEarlierRunsFilesAsTheyWere) {
  const first_step_case& c = GetParam();
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "minimal_project", dir.path(), fs::copy_options::recursive);
  if (*c.signal != '\0') write_big_storm(dir.path());
  if (*c.cards != '\0') set_cards(dir / "minimal.prj", c.cards);
  for (const auto& [name, text] : earlier_run) write_file(dir / name, text);
  const auto before = files_of(dir.path());
  std::string out;
  if (*c.signal == '\0') {
    const e2e_result r = run_torva({.args = {"minimal.prj"}}, dir.path().string());
    EXPECT_EQ(r.status, c.exit_status);
    out = r.out;
  } else {
    // The console is read line by line as the run writes it, so that the
    // signal follows the line at once. stdbuf preloads its library, which
    // the AddressSanitizer build refuses to follow unless told not to check
    // the order.
    std::string cmd = "cd '";
    cmd += dir.path().string();
    cmd += "' && ( ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" "
           "timeout -s KILL 120 stdbuf -oL '";
    cmd += TORVA_BINARY;
    cmd += "' minimal.prj > .stdout 2> .stderr & pid=$!\n"
           "n=0; until grep -qF '";
    cmd += c.signal_when;
    cmd += "' .stdout 2>/dev/null || [ $n -ge 6000 ]; do sleep 0.005; n=$((n+1)); done\n"
           "kill -";
    cmd += c.signal;
    cmd += " $pid; wait $pid; echo $? > .status )";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    out = read_file(dir / ".stdout");
    EXPECT_EQ(std::atoi(read_file(dir / ".status").c_str()), c.exit_status);
  }
  SCOPED_TRACE(out);
  EXPECT_NE(out.find(c.said), std::string::npos);
  EXPECT_NE(out.find("The earlier summary summary.txt is kept as it was; this run's summary, with its message, is "
                     "summary.txt.refused.\n"),
            std::string::npos);
  auto after = files_of(dir.path());
  ASSERT_EQ(after.count("summary.txt.refused"), 1u);
  EXPECT_NE(after["summary.txt.refused"].find(c.said), std::string::npos);
  after.erase("summary.txt.refused");
  EXPECT_EQ(after, before);
}

const first_step_case first_step_cases[] = {
    // Sent when set-up ends: the signal comes during the first pass.
    {"signal_as_set_up_ends", "TERM", "Running....", "", 143, "minutes into the run, step 0) by signal 15"},
    // Sent once the first pass has started the event, while it spreads the rain.
    {"signal_in_the_first_pass", "INT", "simulation duration", "", 130,
     "(0.00 minutes into the run, step 0) by signal 2"},
    // The first hydrograph line cannot be written (a full disk).
    {"full_disk_at_the_first_line", "", "", "SIG_OUTLET_HYDRO /dev/full", 1,
     "Error: could not write the file /dev/full: No space left on device.\n"},
};

INSTANTIATE_TEST_SUITE_P(Moments, FirstStepStop, ::testing::ValuesIn(first_step_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A signal during the end-of-run writes does not cut them short: the run
// says it came, on the console and in the summary, writes every file in
// full and exits with 128 + the signal. The overland hot start is written
// first beside its name, here a named pipe, which holds the run in its
// end-of-run writes until the test has sent the signal and then reads the map.
TEST(EndWritesInterrupt, SaidAndTheFilesMadeInFull) {
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "minimal_project", dir.path(), fs::copy_options::recursive);
  // 120 x 120 cells: a map larger than the pipe holds.
  const std::string header = "north: 12000.0\nsouth: 0.0\neast: 12000.0\nwest: 0.0\nrows: 120\ncols: 120\n";
  std::string mask = header, elev = header;
  for (int r = 0; r < 120; ++r) {
    for (int c = 0; c < 120; ++c) {
      mask += "1 ";
      elev += "10.0 ";
    }
    mask += "\n";
    elev += "\n";
  }
  write_file(dir / "mask.map", mask);
  write_file(dir / "elev.map", elev);
  set_cards(dir / "minimal.prj", "ROWS 120\nCOLS 120\nOUTROW 120\nWRITE_OV_HOTSTART hot.map");
  // The script waits for the run to open the pipe; the outer watchdog ends
  // it should the run never do so.
  std::string script = "'";
  script += TORVA_BINARY;
  script += "' minimal.prj > .stdout 2> .stderr & pid=$!\n"
            "exec 3< hot.map.writing\n"  // opens once the run opens the pipe to write the hot start
            "kill -TERM $pid\n"
            "cat <&3 > .hot\n"
            "wait $pid; echo $? > .status\n";
  write_file(dir / ".script", script);
  const std::string cmd = "cd '" + dir.path().string() + "' && mkfifo hot.map.writing && timeout -s KILL 120 sh .script";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string out = read_file(dir / ".stdout");
  SCOPED_TRACE(out);
  EXPECT_EQ(std::atoi(read_file(dir / ".status").c_str()), 143);
  const std::string said =
      "\nrun interrupted during the end-of-run writes by signal 15: they were made in full, every file of the run "
      "is complete\n";
  EXPECT_NE(out.find(said), std::string::npos);
  EXPECT_NE(read_file(dir / "summary.txt").find(said), std::string::npos);
  EXPECT_EQ(raster_values(read_file(dir / ".hot")).size(), 120u * 120u);
}

}  // namespace
}  // namespace torva_test
