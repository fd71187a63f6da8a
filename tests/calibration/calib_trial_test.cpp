// Calibration trials in one process: each trial is a whole run of the
// project with the candidate values, and it closes what it opened, analyzer
// reports included, so that a search of many trials holds no more open files
// after its hundredth trial than before its first.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "calibration/calibration_drivers.h"
#include "calibration/obs_data.h"
#include "input/run_carryover.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/run_record.h"
#include "run/calibration_verbs.h"
#include "test_support.h"

namespace fs = std::filesystem;
using torva_test::read_file;
using torva_test::write_file;

namespace {

std::ptrdiff_t open_descriptors() {
  return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class CalibrationTrial : public ::testing::Test {
 protected:
  void SetUp() override { error_record.clear(); }
  // The trials leave the process-wide switches on: later tests start clean.
  void TearDown() override {
    prefix_files = false;
    prefix_number = 0;
    carryover().replace_active = false;
    reset_file_naming();
    error_record.clear();
  }
  torva_test::temp_working_dir dir_;
};

TEST_F(CalibrationTrial, EachTrialRunsItsValuesAndClosesItsFilesAndAnalyzers) {
  // The decaying tracer of the two-link stream, its initial channel
  // concentration the calibrated value, watched by the tracer analyzers.
  const fs::path data = TORVA_TEST_DATA;
  fs::copy(data / "chan_contam", ".", fs::copy_options::recursive);
  fs::copy_file(data / "analyzers" / "tracer.txt", "tracer.txt");
  std::string project = read_file("decay.prj");
  const std::string fixed = "INIT_CHAN_CONC      200.0\n";
  ASSERT_NE(project.find(fixed), std::string::npos);
  project.replace(project.find(fixed), fixed.size(), "INIT_CHAN_CONC      [C]\nANALYZERS tracer.txt\n");
  write_file("decay.prj", project);
  write_file("params.txt", "1\n[C] \"%.6lf\"\n");
  obs_data obs;
  write_file("obs.txt", "1\n1.0 1 0 0\n");
  ASSERT_TRUE(read_obs_data(obs, "obs.txt"));

  const double values[] = {200.0, 100.0, 50.0, 100.0};
  const std::ptrdiff_t before = open_descriptors();
  double first_cost = 0.0;
  for (int trial = 0; trial < 4; ++trial) {
    SCOPED_TRACE(trial);
    const double p[] = {0.0, values[trial]};
    torva_test::stdout_capture out;
    const double cost = calib_run_objective("params.txt", "decay.prj", p, &obs, 1);
    const std::string printed = out.finish();
    EXPECT_EQ(open_descriptors(), before) << "a trial left files open";
    // The flow does not depend on the tracer: every trial scores alike.
    if (trial == 0) first_cost = cost;
    EXPECT_EQ(cost, first_cost);
    EXPECT_LT(cost, obs_invalid_score);
    // The trial's own report, rewritten by each trial and complete: the
    // candidate concentration at the start, the end-of-run report last.
    const std::string report = read_file("0000_tracer_conc.txt");
    char start[128];
    std::snprintf(start, sizeof start, "at the beginning of the simulation at 06-01-2000, 0:0: 0: \nLink   1, Node   1:  %14.6f\n",
                  values[trial]);
    EXPECT_NE(report.find(start), std::string::npos) << report;
    EXPECT_EQ(count_of(report, "Values in the 2D stream array conc_1"), 2u);
    EXPECT_NE(report.rfind("at the end of simulation"), std::string::npos);
    EXPECT_EQ(count_of(printed, "Set up 7 analyzers...\n"), 1u);
  }
}

}  // namespace
