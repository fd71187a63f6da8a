#include "calibration/calibration_steps.h"

#include "run/model_state.h"

