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
#include <string>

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

}  // namespace
}  // namespace torva_test
