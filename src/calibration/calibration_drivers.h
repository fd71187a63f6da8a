// The calibration drivers: SCE-UA, Monte Carlo and the sensitivity mode, and
// the trial they all evaluate.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "calibration/calib_files.h"
#include "calibration/calib_output.h"
#include "calibration/sce_data.h"
#include "base/file_handle.h"

struct obs_data;
struct run_carryover;
struct run_record_t;

// The SCE-UA calibration of a control file, with `objective` as its trial.
// Returns 0 when the search ran and wrote its best point, 1 when it could not
// start or run.
int run_sce(run_record_t& record, const std::string& control_file, sce_trial_objective objective);
// Monte Carlo calibration of `runs` trials with `objective`. Returns 0 when
// the trials ran, 1 when they could not start.
int run_monte_carlo(run_record_t& record, int runs, const std::string& input_file, sce_trial_objective objective);

// The run of one whole project, as the driver hands it to a trial
// (run_simulation): the project file, the trial's record of the run, and
// what the driver's runs carry from one to the next. Returns 0 after a
// normal run.
using project_run = int (*)(const std::string& project_file, calib_output* record, run_carryover& carry);

// One trial of a calibration: loads the replacement list, gives its pairs the
// values p[1..n] in order, runs the project through `run` and scores the run
// against obs. Returns the cost. The driver's trial with its own run is
// calib_run_objective (run/calibration_verbs.h).
double calib_trial(project_run run, const std::string& list_file, const std::string& project_file, const double* p,
                   obs_data* obs, int n);

// The 15-bit generator of the Monte Carlo draws: the linear congruential
// generator x := 1103515245 x + 12345 (mod 2^32), giving bits 16..30.
struct mc_random {
  unsigned int state = 1;
  int next() {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state / 65536u) % 32768u);
  }
};

// Monte Carlo calibration: every parameter drawn uniformly in [min, max) (a
// parameter with one value is fixed), one trial per draw, the draw whose cost
// is smallest in absolute value kept. Also the sensitivity mode.
class montecarlo {
 public:
  using objective = sce_trial_objective;
  // Reads the input file and, when that worked, the observed data.
  montecarlo(int runs, const std::string& input_file, run_record_t& record);
  virtual ~montecarlo();
  montecarlo(const montecarlo&) = delete;
  montecarlo& operator=(const montecarlo&) = delete;

  virtual void read_mc_input(const std::string& input_file);
  virtual void draw_mc_params();
  void set_objective(objective fn) { objective_ = fn; }
  // True after running the trials; false (after its message) when the
  // input or the observations could not be read.
  bool run_mc_trials();
  void log_mc_run(double cost);
  void report_mc_best();
  // The input file, the files it names and the outputs of the trials, for
  // the trials' check of the files of the run.
  std::vector<mode_file> mode_files() const;

  // For the tests.
  int parameter_count() const { return npar_; }
  double lower(int i) const { return min_value_[static_cast<std::size_t>(i)]; }
  double upper(int i) const { return max_value_[static_cast<std::size_t>(i)]; }
  const std::vector<double>& current() const { return current_; }
  bool input_read() const { return input_read_ != 0; }
  void seed(unsigned int s) { random_.state = seed_ = s; }

 private:
  int is_master_ = 1;
  int process_id_ = 0;
  run_record_t* run_info_;
  std::unique_ptr<obs_data> obs_;
  bool obs_read_ = false;  // the observed data were read
  file_handle log_file_;
  std::string input_file_;  // the Monte Carlo input file, for the messages
  std::string project_file_, list_file_, obs_file_;
  int runs_;
  int npar_ = 0;
  std::vector<double> min_value_, max_value_;  // entries 1..npar
  int input_read_ = 0;
  std::vector<double> current_, best_;
  double best_cost_ = 0.0;
  objective objective_ = nullptr;
  mc_random random_;
  unsigned int seed_ = 0;  // the generator's seed, taken from the clock; written in the log
};

