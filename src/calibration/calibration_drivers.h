// The calibration drivers: SCE-UA, Monte Carlo and the sensitivity mode.
#pragma once

#include <string>

#include "calibration/calib_output.h"

struct run_record_t;

int run_sce(run_record_t& record, const std::string& control_file);
int run_monte_carlo(run_record_t& record, int runs, const std::string& input_file);

// One trial of a calibration: sets the replacement values and runs the project.
double calib_run_objective(const double* params, int count, void* context);

// The Monte Carlo driver, also used by the sensitivity mode.
class montecarlo {
 public:
  using objective = double (*)(const double*, int, void*);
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
