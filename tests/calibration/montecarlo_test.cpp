// Monte Carlo trials: the input file, the draws and the choice of the best.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "calibration/calibration_drivers.h"
#include "calibration/obs_data.h"
#include "base/file_handle.h"
#include "base/run_record.h"
#include "test_support.h"

namespace fs = std::filesystem;
using torva_test::read_file;
using torva_test::write_file;

namespace {

// Runs the Monte Carlo driver on small input files in a temporary folder, with a fake objective in
// place of model runs. The driver reads its input on construction, draws candidates between the
// bounds, scores them in run_mc_trials and then writes the winner through report_mc_best. Tests
// share the observation file, while the fake trial takes its costs from a list and a position that
// must be reset before each run.
class MonteCarlo : public ::testing::Test {
 protected:
  // dir_ is constructed before SetUp runs, so the file lands in the temporary folder. Its first
  // line gives the number of observations that follow.
  void SetUp() override { write_file("obs.txt", "1\n1.0 1 0 0\n"); }
  torva_test::temp_working_dir dir_;
  run_record_t record;
};

TEST_F(MonteCarlo, BoundsFixedValuesAndDraws) {
  write_file("mc.in", "p.prj\nlist.txt\nobs.txt\n4\n0.1 0.9\n0.5\n0.5 # held\n0.1,0.9\n");
  montecarlo mc(3, "mc.in", record);
  ASSERT_TRUE(mc.input_read());
  ASSERT_EQ(mc.parameter_count(), 4);
  // One value on a line sets both bounds and so fixes the parameter; a comma separates as well as
  // a blank, and the text from # on is ignored.
  const double want[][2] = {{0.1, 0.9}, {0.5, 0.5}, {0.5, 0.5}, {0.1, 0.9}};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(mc.lower(i), want[i - 1][0]) << i;
    EXPECT_EQ(mc.upper(i), want[i - 1][1]) << i;
  }
  mc.seed(12345);
  for (int k = 0; k < 5000; ++k) {
    mc.draw_mc_params();
    // The candidates count from 1, like the bounds; x[0] belongs to no parameter.
    const auto& x = mc.current();
    ASSERT_GE(x[1], 0.1);
    ASSERT_LT(x[1], 0.9);
    // A fixed parameter has to come back bit for bit, hence the exact comparison.
    ASSERT_EQ(x[2], 0.5);
    ASSERT_EQ(x[3], 0.5);
  }
  // The 15-bit generator itself, against its recurrence by hand.
  mc_random r{1};
  EXPECT_EQ(r.next(), 16838);  // (1103515245 + 12345) / 65536 % 32768
}

#define ZEROS_50 "00000000000000000000000000000000000000000000000000"
// Seven runs of 50 zeros and one of 49 make 399. With the leading 6 that is a number of 400
// digits, far above the largest double of about 1.8e308. Macros are needed because only literals
// join by standing side by side.
#define ZEROS_399 ZEROS_50 ZEROS_50 ZEROS_50 ZEROS_50 ZEROS_50 ZEROS_50 ZEROS_50 \
  "0000000000000000000000000000000000000000000000000"

TEST_F(MonteCarlo, InputThatCannotRunIsRefused) {
  struct input_case {
    const char* name;
    const char* text;
    const char* message;
  };
  const input_case cases[] = {
      {"fewer bound lines than parameters", "p.prj\nl.txt\nobs.txt\n3\n0.1 0.9\n",
       "gives 3 parameters but no bounds for parameter 2.\n  (File: mc.in, line 6)\n"},
      {"no parameter count", "p.prj\nl.txt\nobs.txt\n", "number of parameters (1 or more), alone, on line 4.\n"},
      {"two parameter counts", "p.prj\nl.txt\nobs.txt\n2 3\n0 1\n0 1\n",
       "on line 4, not \"2 3\".\n  (File: mc.in, line 4)\n"},
      // A bound is read whole, and the line holds the bounds and no more.
      {"upper bound with a decimal comma", "p.prj\nl.txt\nobs.txt\n1\n0 1,5\n",
       "the bounds of parameter 1 of the Monte Carlo input file are followed by \"5\"; the line holds a lower bound "
       "and an upper bound, or one value that fixes the parameter.\n  (File: mc.in, line 5)\n"},
      {"empty bound line", "p.prj\nl.txt\nobs.txt\n1\n\n", "no bounds for parameter 1.\n  (File: mc.in, line 5)\n"},
      {"upper bound of 400 digits", "p.prj\nl.txt\nobs.txt\n1\n0 6" ZEROS_399 "\n",
       "the upper bound \"6" ZEROS_399 "\" of parameter 1 of the Monte Carlo input file is outside the range of a "
       "number.\n  (File: mc.in, line 5)\n"},
      {"short observations", "p.prj\nl.txt\nshort_obs.txt\n1\n0.1 0.9\n",
       "Error: unable to open the observation file for reading or problem while reading it.\n"
       "Attempted to read file: short_obs.txt\n"},
  };
  // Announces two observations but holds one: the file opens, and reading it fails.
  write_file("short_obs.txt", "2\n1.0 1 0 0\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("mc.in", c.text);
    torva_test::stdout_capture out;
    int trials = 0;
    {
      montecarlo mc(5, "mc.in", record);
      mc.set_objective([](const std::string&, const std::string&, const double*, obs_data*, int) { return 1.0; });
      EXPECT_FALSE(mc.run_mc_trials());
      // The log file serves as the sign that trials began; a refused input must stop before
      // creating it.
      trials = fs::exists("log_file_p0.log") ? 1 : 0;
    }
    EXPECT_NE(out.finish().find(c.message), std::string::npos);
    EXPECT_EQ(trials, 0);
  }
}

// Costs handed out in turn by the fake trial.
std::vector<double> costs;
std::size_t next_cost = 0;
double fake_trial(const std::string&, const std::string&, const double*, obs_data*, int) {
  // The position wraps round, so more calls than costs would start the list again instead of
  // reading past its end.
  return costs[next_cost++ % costs.size()];
}

TEST_F(MonteCarlo, KeepsTheSmallestAbsoluteCostAndTheEarlierOnTies) {
  write_file("mc.in", "p.prj\nl.txt\nobs.txt\n1\n0.1 0.9\n");
  struct best_case {
    std::vector<double> costs;
    const char* best_line;
  };
  // Of -3 and 2 the second wins because 2 < 3 in absolute value. Of -2 and 2 the earlier is kept,
  // and it is reported with its sign.
  const best_case cases[] = {
      {{-3.0, 2.0}, "2.000000:  "},
      {{-2.0, 2.0, 5.0}, "-2.000000:  "},
      {{4.0}, "4.000000:  "},
  };
  for (const auto& c : cases) {
    costs = c.costs;
    next_cost = 0;
    // The cases share one folder, so the files of the previous case are removed before this one
    // writes its own.
    fs::remove("best.out");
    fs::remove("log_file_p0.log");
    // As many trials as costs, so each cost is handed out once.
    montecarlo mc(static_cast<int>(c.costs.size()), "mc.in", record);
    mc.set_objective(fake_trial);
    torva_test::stdout_capture out;
    ASSERT_TRUE(mc.run_mc_trials());
    mc.report_mc_best();
    out.finish();
    EXPECT_EQ(read_file("best.out").rfind(c.best_line, 0), 0u) << read_file("best.out");
    const std::string log = read_file("log_file_p0.log");
    EXPECT_EQ(log.rfind("Cost  \t\n", 0), 0u);
    // Two trials give 2 + 2 = 4 lines. The driver is still alive here, so its log must already be
    // complete on disk when the run returns.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), static_cast<long>(c.costs.size()) + 2);  // header, seed
  }
}

}  // namespace
