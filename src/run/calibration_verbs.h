// The verbs of a calibration trial inside a run (base/process_verbs.h); each
// builds the trial's view and runs its step (calibration/calibration_steps.h).
#pragma once

#include <string>

#include "base/process_verbs.h"

struct obs_data;

extern const process_verbs calibration_verbs;

// A calibration trial of the driver (the objective the searches call): the
// trial of calibration/ (calib_trial) with the driver's run of a whole
// project, run_simulation, handed to it.
double calib_run_objective(const std::string& list_file, const std::string& project_file, const double* p,
                           obs_data* obs, int n);
