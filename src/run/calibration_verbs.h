// The verbs of a calibration trial inside a run (run/process_verbs.h).
#pragma once

#include "run/process_verbs.h"

extern const process_verbs calibration_verbs;
