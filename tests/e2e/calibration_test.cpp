// SCE-UA calibration through the binary: a twin experiment that must find the
// roughness its observation came from, and the control-file checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

namespace fs = std::filesystem;

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The observation is the event peak of the same plane at n = 0.05 (0.4275 m3/s).
TEST(SceCalibration, ATwinExperimentFindsTheReferenceRoughnessTwice) {
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "calibration", dir.path(), fs::copy_options::recursive);
  e2e_case c{.name = "twin", .args = {"-c", "twin_sce.in"}};
  int rows_after_first = 0;
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    const e2e_result r = run_torva(c, dir.path().string());
    ASSERT_EQ(r.status, 0) << r.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("The best results of the SCE calibration after (\\d+) runs:\n")));
    const int runs = std::stoi(m[1]);

    const std::string best = read_file(dir / "0000_sce_best.out");
    ASSERT_EQ(best.rfind("The best results of the SCE calibration " + std::to_string(runs) + " runs:\n", 0), 0u);
    const double n = std::stod(best.substr(best.find('\n') + 1));
    EXPECT_NEAR(n, 0.05, 0.0005);

    // One log line per evaluation, numbered from 1 to the runs reported.
    const std::string log = read_file(dir / "0000_sce_log_file.txt");
    EXPECT_EQ(log.rfind("Sim No.   Cost     Minimum Cost:  Parameter Values\n", 0), 0u);
    EXPECT_EQ(count_of(log, "\n"), runs + 1);
    EXPECT_NE(log.find("\n1      "), std::string::npos);
    const std::string last_line = std::string("\n").append(std::to_string(runs)).append(" ");
    EXPECT_NE(log.find(last_line), std::string::npos);

    // The results file gains one row per trial and its header once.
    const std::string results = read_file(dir / "0000_results_all.out");
    EXPECT_EQ(count_of(results, "--Cost--"), 1);
    const int rows = count_of(results, "\n") - 1;
    if (round == 1) rows_after_first = rows;
    EXPECT_EQ(rows, round == 1 ? runs : rows_after_first + runs);

    EXPECT_TRUE(fs::exists(dir / "sce_output.out"));  // placed before the first trial: no prefix
    EXPECT_NE(read_file(dir / "sce_output.out").find("ENTER THE SHUFFLED COMPLEX EVOLUTION GLOBAL SEARCH\n"),
              std::string::npos);
  }
}

// Monte Carlo with one drawn (n in [0.03, 0.08)) and one fixed parameter.
TEST(MonteCarloCalibration, TwentyTrialsKeepTheSmallestCost) {
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "calibration", dir.path(), fs::copy_options::recursive);
  const e2e_result r = run_torva(e2e_case{.name = "mc", .args = {"-m20", "mc.in"}}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\n\nBest objective function value: "), std::string::npos);
  std::istringstream log(read_file(dir / "0000_log_file_p0.log"));
  std::string line;
  std::getline(log, line);
  EXPECT_EQ(line, "Cost  \t");
  // The seed the clock gave, with which the draws can be made again.
  std::getline(log, line);
  EXPECT_EQ(line.rfind("Seed  \t", 0), 0u) << line;
  int lines = 0;
  double smallest = 1e300, smallest_n = 0.0;
  while (std::getline(log, line)) {
    ++lines;
    std::istringstream in(line);
    double cost = 0, n = 0;
    std::string fixed;
    in >> cost >> n >> fixed;
    EXPECT_GE(n, 0.03);
    EXPECT_LT(n, 0.08);
    EXPECT_EQ(fixed, "5.000000e-01");
    if (std::fabs(cost) < smallest) smallest = std::fabs(cost), smallest_n = n;
  }
  EXPECT_EQ(lines, 20);
  std::istringstream best(read_file(dir / "0000_best.out"));
  double best_cost = 0, best_n = 0;
  char colon = 0;
  best >> best_cost >> colon >> best_n;
  EXPECT_NEAR(std::fabs(best_cost), smallest, 1e-6);
  EXPECT_NEAR(best_n, smallest_n, 1e-6 * smallest_n);
  EXPECT_EQ(count_of(read_file(dir / "0000_results_all.out"), "\n"), 21);
}

TEST(MonteCarloCalibration, TrialCountsOfTheModes) {
  struct mode_case {
    const char* option;
    int trials;
  };
  for (const mode_case& m : {mode_case{"-m", 1}, mode_case{"-s", 500}}) {
    SCOPED_TRACE(m.option);
    temp_dir dir;
    fs::copy(fs::path(TORVA_TEST_DATA) / "calibration", dir.path(), fs::copy_options::recursive);
    const e2e_result r = run_torva(e2e_case{.name = "mode", .args = {m.option, "mc.in"}}, dir.path().string());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(count_of(read_file(dir / "0000_log_file_p0.log"), "\n"), m.trials + 2);  // the header, the seed
    EXPECT_TRUE(fs::exists(dir / "0000_best.out"));
  }
}

// A signal during a calibration: the trial it cuts short is not booked, no
// further trial starts, no best file is written, and the exit status is 128
// + the signal. Each run of a trial prints "total time to init" once.
struct stopped_calibration_case {
  const char* name;
  std::vector<std::string> args;
  int trials;               // the trials the calibration would run
  const char* signal;
  const char* signal_when;  // sent once the console holds this
  int exit_status;
  const char* log;          // the calibration's own log: its header, then one line per booked trial
  const char* stop_line;    // in sce_output.out, for the SCE search
};

class StoppedCalibration : public ::testing::TestWithParam<stopped_calibration_case> {};

TEST_P(StoppedCalibration, StartsNoTrialAfterTheSignalAndBooksNoneCutShort) {
  const stopped_calibration_case& c = GetParam();
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "calibration", dir.path(), fs::copy_options::recursive);
  e2e_case run{.name = c.name, .args = c.args, .signal = c.signal, .signal_when = c.signal_when};
  const e2e_result r = run_torva(run, dir.path().string());
  SCOPED_TRACE(r.out);
  EXPECT_EQ(r.status, c.exit_status);
  // The results file and the log: a header, then one row per booked trial
  // (neither is made before the first).
  const auto rows = [&dir](const char* file) {
    const std::string text = read_file(dir / file);
    return text.empty() ? 0 : count_of(text, "\n") - 1;
  };
  const int booked = rows("0000_results_all.out");
  const int started = count_of(r.out, "total time to init(s):");
  const int cut_short = count_of(r.out, "\nrun interrupted at ");
  EXPECT_GE(started, 1);
  EXPECT_LT(started, c.trials);
  // At most the one trial the signal came in is left out, and a run it cut
  // short is never booked.
  EXPECT_LE(booked, started);
  EXPECT_LE(started, booked + 1);
  EXPECT_LE(cut_short, started - booked);
  // The Monte Carlo log's header is two lines: the column heads and the seed.
  // Like the results file, a log is made with the first booked trial, so a
  // signal in the first trial may leave none.
  const int seed_line = std::string(c.log).find("log_file_p") != std::string::npos ? 1 : 0;
  const int log_rows = rows(c.log);
  EXPECT_EQ(log_rows == 0 ? 0 : log_rows - seed_line, booked);
  EXPECT_NE(r.out.find(" after " + std::to_string(booked) + " booked trial"), std::string::npos);
  EXPECT_NE(r.out.find("no best file is written.\n"), std::string::npos);
  EXPECT_EQ(r.out.find("Best objective function value"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "0000_best.out"));
  EXPECT_FALSE(fs::exists(dir / "0000_sce_best.out"));
  if (c.stop_line != nullptr) {
    EXPECT_NE(read_file(dir / "sce_output.out").find(c.stop_line), std::string::npos);
  }
}

const stopped_calibration_case stopped_cases[] = {
    {"monte_carlo_terminated", {"-m400", "mc.in"}, 400, "TERM", "Run time", 143, "0000_log_file_p0.log", nullptr},
    {"monte_carlo_interrupted_in_its_first_trial", {"-m400", "mc.in"}, 400, "INT", "elapsed time", 130,
     "0000_log_file_p0.log", nullptr},
    {"sce_interrupted", {"-c", "twin_sce.in"}, 111, "INT", "elapsed time", 130, "0000_sce_log_file.txt",
     " *** OPTIMIZATION INTERRUPTED BY SIGNAL 2 AFTER "},
    {"sce_terminated_after_its_first_trials", {"-c", "twin_sce.in"}, 111, "TERM", "Run time", 143,
     "0000_sce_log_file.txt", " *** OPTIMIZATION INTERRUPTED BY SIGNAL 15 AFTER "},
};

INSTANTIATE_TEST_SUITE_P(Torva, StoppedCalibration, ::testing::ValuesIn(stopped_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A calibration whose trial project is refused at set-up (RAIN_INTENSITY
// left out of twin.prj): every trial would be refused alike, so the first
// refusal stops it; nothing is written, and the observations, even under the
// name of a file the calibration writes, stay as they were.
struct refused_project_case {
  const char* name;
  std::vector<std::string> args;
  const char* obs_name;  // the observations' file, named in the input file
  const char* input;     // that input file: its lines, the observations' name between them
  const char* input_rest;
  int trials;            // trials the set-up refusal is said for
  const char* said;
};

class RefusedTrialProject : public ::testing::TestWithParam<refused_project_case> {};

TEST_P(RefusedTrialProject, RunsAtMostOneTrialAndKeepsTheObservations) {
  const refused_project_case& c = GetParam();
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "calibration", dir.path(), fs::copy_options::recursive);
  const std::string project = read_file(dir / "twin.prj");
  const std::string intensity = "RAIN_INTENSITY      100.0\n";
  ASSERT_NE(project.find(intensity), std::string::npos);
  write_file(dir / "twin.prj", std::string(project).erase(project.find(intensity), intensity.size()));
  const std::string observations = read_file(dir / "twin_obs.txt");
  write_file(dir / c.obs_name, observations);
  write_file(dir / "refused.in", std::string(c.input) + c.obs_name + "\n" + c.input_rest);
  const e2e_result r = run_torva(e2e_case{.name = c.name, .args = c.args}, dir.path().string());
  SCOPED_TRACE(r.out);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(read_file(dir / c.obs_name), observations);
  EXPECT_EQ(count_of(r.out, "RAIN_INTENSITY"), c.trials);
  EXPECT_NE(r.out.find(c.said), std::string::npos);
  for (const char* never : {"0000_best.out", "0000_sce_best.out", "0000_results_all.out", "0000_sce_log_file.txt"})
    EXPECT_FALSE(fs::exists(dir / never)) << never;
}

const char* const sce_input = "twin.prj\ntwin_params.txt\n";
const char* const sce_rest = "120 3 0.001 2 3737 0 1\n0 0 0 0 0 0\n0.03 0.01 0.2\n";
const char* const mc_input = "twin.prj\nmc_params.txt\n";
const char* const mc_rest = "2\n0.03 0.08\n0.5\n";
const char* const stopped_alike = "refused the project (said above); every further trial would be refused alike";

const refused_project_case refused_project_cases[] = {
    // The search's output is placed before the first trial: over the
    // observations it is refused before any trial runs.
    {"sce_output_named_as_the_observations", {"-c", "refused.in"}, "sce_output.out", sce_input, sce_rest, 0,
     "Error: the SCE calibration's output would write over sce_output.out ("},
    {"sce_search", {"-c", "refused.in"}, "obs.txt", sce_input, sce_rest, 1, stopped_alike},
    {"monte_carlo_log_named_as_the_observations", {"-m5", "refused.in"}, "0000_log_file_p0.log", mc_input, mc_rest, 1,
     stopped_alike},
};

INSTANTIATE_TEST_SUITE_P(Calibration, RefusedTrialProject, ::testing::ValuesIn(refused_project_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class SceControlFile : public ::testing::TestWithParam<e2e_case> {};

TEST_P(SceControlFile, Case) { check_case(GetParam()); }

const std::string cannot_run = "Error: unable to successfully run the SCE method\n";
const std::string no_valid_trial = " trials of the SCE calibration gave a valid score: each run failed, or "
                                   "simulated fewer events or locations than the observed data hold.\n"
                                   "No best file is written.\n";
// A trial refused at set-up stops the calibration: every later trial would
// be refused alike.
const std::string stopped_at_trial_1 = " calibration stopped: the set-up of its trial 1 refused the project (said "
                                       "above); every further trial would be refused alike, so none runs and no "
                                       "file of the calibration is written.\n";
const std::string not_set_up = "Error: unable to successfully setup SCE-UA. Unable to run.\n";

const e2e_case control_cases[] = {
    {.name = "kstop_25_warns_and_uses_5", .fixture = "calibration", .args = {"-c", "kstop25.in"},
     .exit_status = 0,
     .stdout_has = {" **WARNING** THE NUMBER OF SHUFFLING LOOPS IN WHICH THE CRITERION VALUE\n"
                    " MUST CHANGE SHOULD BE GREATER THAN 0 AND LESS THAN 10. kstop = 25 WAS\n"
                    " WAS SPECIFIED.  BUT kstop = 5 WILL BE USED INSTEAD.\n",
                    " *** TOTAL NUMBER OF WARNING MESSAGES IS 1\n"},
     .files_exist = {"0000_sce_best.out"}},
    {.name = "no_complexes", .fixture = "calibration", .args = {"-c", "ngs0.in"}, .exit_status = 1,
     .stdout_has = {" **ERROR** NUMBER OF COMPLEXES IN INITIAL POPULATION 0 IS NOT A VALID CHOICE\n", not_set_up,
                    cannot_run},
     .files_absent = {"0000_sce_best.out", "sce_best.out"}},
    {.name = "bounds_in_the_wrong_order", .fixture = "calibration", .args = {"-c", "bounds.in"}, .exit_status = 1,
     .stdout_has = {"ERROR:  Lower bound is greater than upper bound for variable 1\n  (File: bounds.in, line 6)\n",
                    cannot_run},
     .files_absent = {"0000_sce_best.out", "sce_best.out"}},
    {.name = "missing_observations", .fixture = "calibration", .args = {"-c", "noobs.in"}, .exit_status = 1,
     .stdout_has = {"Error: unable to open the observation file for reading or problem while reading it.\n"
                    "Attempted to read file: absent_obs.txt\n"},
     .stdout_lacks = {"ENTER THE SCEUA SUBROUTINE"},
     .files_absent = {"0000_sce_best.out", "sce_best.out", "0000_sce_log_file.txt"}},
    {.name = "a_hundred_and_one_parameters", .fixture = "calibration", .args = {"-c", "npar101.in"},
     .exit_status = 1,
     .stdout_has = {"Error: the control file gives 101 parameters; a calibration takes 1 to 100.\n"
                    "  (File: npar101.in, line 4)\n",
                    cannot_run},
     .files_absent = {"0000_sce_best.out", "sce_best.out"}},
    {.name = "trials_only_for_the_population", .fixture = "calibration", .args = {"-c", "population_only.in"},
     .exit_status = 0,
     .stdout_has = {" ***  Evolution Loop Number 0\n", "The best results of the SCE calibration after 6 runs:\n"},
     .stdout_lacks = {"Evolution Loop Number 1\n"},
     .file_has = {{"sce_output.out", " *** PRINT THE FINAL PARAMETER ESTIMATE AND ITS CRITERION VALUE ***\n"},
                  {"0000_sce_log_file.txt", "\n6      "}}},
    // With an output folder the trials' files go there; the search's output,
    // named before the first trial, stays in the project folder.
    {.name = "search_output_beside_the_project_with_an_output_folder", .fixture = "calibration",
     .args = {"-c", "population_only.in"}, .exit_status = 0,
     .files_exist = {"out/0000_results_all.out", "out/0000_sce_best.out"},
     .files_absent = {"out/sce_output.out", "out/0000_sce_output.out", "0000_sce_best.out"},
     .file_has = {{"sce_output.out", "ENTER THE SHUFFLED COMPLEX EVOLUTION GLOBAL SEARCH\n"},
                  {"out/0000_sce_log_file.txt", "\n6      "}},
     .edits = {{"twin.prj", {{"", "OUTPUT_FOLDER out\n"}}}}},
    {.name = "a_missing_control_file", .args = {"-cfoo", "ctl"}, .exit_status = 1,
     .stdout_has = {"Can't open SCE input file ctl\n", not_set_up, cannot_run}},
    {.name = "monte_carlo_with_missing_bounds", .fixture = "calibration", .args = {"-m3", "mc_short.in"},
     .exit_status = 1,
     .stdout_has = {"Error: the Monte Carlo input file gives 3 parameters but no bounds for parameter 2.\n"
                    "  (File: mc_short.in, line 6)\n",
                    "Error: unable to read the input monte carlo file.\n"},
     .stdout_lacks = {"Best objective function value"},
     .files_absent = {"0000_best.out", "best.out", "0000_log_file_p0.log"}},
    // Observations that end before their count: the reader names the line,
    // the driver the file, and no trial runs in either mode.
    {.name = "sce_with_short_observations", .fixture = "calibration", .args = {"-c", "shortobs.in"},
     .exit_status = 1,
     .stdout_has = {"Error: observation file short_obs.txt, line 3: the file ends before observation 2 of 2.\n"
                    "Error: unable to open the observation file for reading or problem while reading it.\n"
                    "Attempted to read file: short_obs.txt\n"},
     .stdout_lacks = {"ENTER THE SCEUA SUBROUTINE", "elapsed time"},
     .files_absent = {"0000_sce_best.out", "sce_best.out", "0000_sce_log_file.txt", "0000_results_all.out"}},
    {.name = "monte_carlo_with_short_observations", .fixture = "calibration", .args = {"-m3", "mc_shortobs.in"},
     .exit_status = 1,
     .stdout_has = {"Error: observation file short_obs.txt, line 3: the file ends before observation 2 of 2.\n",
                    "Error: unable to open the observation file for reading or problem while reading it.\n"
                    "Attempted to read file: short_obs.txt\n"},
     .stdout_lacks = {"Best objective function value", "elapsed time"},
     .files_absent = {"0000_best.out", "best.out", "0000_log_file_p0.log", "0000_results_all.out"}},
    // A project, or a parameter list, that is missing refuses the first
    // trial's set-up: the search stops there and leaves no best file. More
    // observed events than the run simulates: no trial gives a valid score.
    {.name = "sce_without_its_project", .fixture = "calibration", .args = {"-c", "noproject_sce.in"},
     .exit_status = 1,
     .stdout_has = {"The SCE" + stopped_at_trial_1},
     .stdout_lacks = {"Evolution Loop Number 1\n", no_valid_trial},
     .files_absent = {"0000_sce_best.out", "sce_best.out"}},
    {.name = "sce_without_its_parameter_list", .fixture = "calibration", .args = {"-c", "noparams_sce.in"},
     .exit_status = 1,
     .stdout_has = {"The SCE" + stopped_at_trial_1},
     .stdout_lacks = {"Evolution Loop Number 1\n", no_valid_trial},
     .files_absent = {"0000_sce_best.out", "sce_best.out"}},
    {.name = "sce_with_more_observations_than_events", .fixture = "calibration", .args = {"-c", "moreobs_sce.in"},
     .exit_status = 1,
     .stdout_has = {no_valid_trial},
     .stdout_lacks = {"unknown card"},
     .files_absent = {"0000_sce_best.out", "sce_best.out"}},
    {.name = "monte_carlo_without_its_project", .fixture = "calibration", .args = {"-m3", "mc_noproject.in"},
     .exit_status = 1,
     .stdout_has = {"The Monte Carlo" + stopped_at_trial_1},
     .stdout_lacks = {"Best objective function value", "Monte Carlo trials gave a valid score"},
     .files_absent = {"0000_best.out", "best.out"}},
};

INSTANTIATE_TEST_SUITE_P(Sce, SceControlFile, ::testing::ValuesIn(control_cases),
                         [](const auto& info) { return info.param.name; });

// The calibration cards of a project file: read as the card is met, stored,
// used by no process of a plain run. A value that is not one of the words
// stops the reading at that card: the run names the file, the line and the
// card as written, gives the code's message and exits non-zero before any
// output; the cards after it are not read (the unknown card after it would
// be warned about).
struct calib_card_case {
  const char* name;
  const char* line;     // the card as written, appended to the minimal project
  const char* refusal;  // the code's message, or null when the card is taken
};

class CalibrationCard : public ::testing::TestWithParam<calib_card_case> {};

TEST_P(CalibrationCard, IsTakenOrStopsTheReadingNamingTheLine) {
  const calib_card_case& c = GetParam();
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "minimal_project", dir.path(), fs::copy_options::recursive);
  const std::string cards = read_file(dir / "minimal.prj");
  const int line = count_of(cards, "\n") + 1;
  write_file(dir / "minimal.prj", cards + c.line + "\nNO_SUCH_CARD 1\n");
  const e2e_result r = run_torva(e2e_case{.args = {"minimal.prj"}}, dir.path().string());
  const std::string warned = "Warning: unknown card found in the project file, line " + std::to_string(line + 1) +
                             ": NO_SUCH_CARD (not read)\n";
  if (c.refusal == nullptr) {
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(warned), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("elapsed time"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "outlet.hyd"));
    EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
    return;
  }
  EXPECT_EQ(r.status, 1) << r.out;
  std::string as_written = c.line;
  if (as_written.ends_with('\r')) as_written.pop_back();
  EXPECT_NE(r.out.find("Error: project file minimal.prj, line " + std::to_string(line) + ": \"" + as_written +
                       "\"; the cards after it are not read.\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(c.refusal), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(warned), std::string::npos) << "the rest of the file was read";
  EXPECT_EQ(r.out.find("elapsed time"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "outlet.hyd"));
}

const char* const comp_data_refused =
    "Error: unable to read value for CALIB_COMP_DATA. Please provide one of DAILY, EVENT. \n";
const char* const obj_func_refused =
    "Error: unable to read value for CALIB_OBJ_FUNC. Please provide one of RMSE, HMLE. \n";

const calib_card_case calib_cards[] = {
    {"daily", "CALIB_COMP_DATA DAILY", nullptr},
    {"event", "calib_comp_data EVENT", nullptr},
    {"a_word_beginning_with_daily", "CALIB_COMP_DATA DAILYX", nullptr},
    {"rmse_after_a_comma", "CALIB_OBJ_FUNC,RMSE", nullptr},
    {"hmle_after_a_tab", "Calib_Obj_Func\tHMLE", nullptr},
    {"rmse_on_a_crlf_line", "CALIB_OBJ_FUNC RMSE\r", nullptr},
    {"an_observation_file_never_opened_by_a_plain_run", "CALIB_OBS_DATA absent_obs.txt", nullptr},
    {"daily_in_lower_case", "CALIB_COMP_DATA daily", comp_data_refused},
    {"no_comparison_word", "CALIB_COMP_DATA", comp_data_refused},
    {"rmse_and_a_blank", "CALIB_OBJ_FUNC RMSE ", obj_func_refused},
    {"rmse_and_a_remark", "CALIB_OBJ_FUNC RMSE # the root mean square", obj_func_refused},
    {"hmle_in_lower_case", "CALIB_OBJ_FUNC hmle", obj_func_refused},
    {"no_objective_word", "CALIB_OBJ_FUNC", obj_func_refused},
};

INSTANTIATE_TEST_SUITE_P(Project, CalibrationCard, ::testing::ValuesIn(calib_cards),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torva_test
