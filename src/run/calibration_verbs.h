// The verbs of a calibration trial inside a run (run/process_verbs.h); each
// builds the trial's view and runs its step (calibration/calibration_steps.h).
#pragma once

#include "run/process_verbs.h"

extern const process_verbs calibration_verbs;
