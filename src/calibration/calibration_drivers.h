// The calibration drivers: SCE-UA, Monte Carlo and the sensitivity mode, and
// the trial they all evaluate.
#pragma once

#include <string>

#include "calibration/calib_output.h"
#include "calibration/sce_data.h"

struct obs_data;
struct run_record_t;

// The SCE-UA calibration of a control file, with `objective` as its trial.
// Returns 0 when the search ran and wrote its best point, 1 when it could not
// start or run.
int run_sce(run_record_t& record, const std::string& control_file, sce_trial_objective objective);
int run_monte_carlo(run_record_t& record, int runs, const std::string& input_file);

// One trial of a calibration: loads the replacement list, gives its pairs the
// values p[1..n] in order, runs the project and scores the run against obs.
// Returns the cost. Lives with the driver, since it runs a whole simulation.
double calib_run_objective(const std::string& list_file, const std::string& project_file, const double* p,
                           obs_data* obs, int n);

// The Monte Carlo driver, also used by the sensitivity mode.
class montecarlo {
 public:
  using objective = sce_trial_objective;
  montecarlo(int runs, const std::string& input_file, run_record_t& record);
  virtual ~montecarlo() = default;
  void set_objective(objective fn) { objective_ = fn; }
  virtual bool run_mc_trials();
  virtual void report_mc_best();

 private:
  int runs_;
  std::string input_file_;
  run_record_t& record_;
  objective objective_ = nullptr;
};
