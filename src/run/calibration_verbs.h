// The verbs of a calibration trial inside a run (base/process_verbs.h); each
// builds the trial's view and runs its step (calibration/calibration_steps.h).
#pragma once

#include "base/process_verbs.h"

extern const process_verbs calibration_verbs;
