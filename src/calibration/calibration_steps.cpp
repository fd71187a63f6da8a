#include "calibration/calibration_steps.h"

#include "run/model_state.h"

// Not built yet.
void alloc_calib_output(model_state& ms) {}
