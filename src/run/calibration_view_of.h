// The driver's builders of the calibration trial's and the analyzers' views.
#pragma once

#include "calibration/analyzer_view.h"
#include "calibration/calibration_view.h"
#include "run/model_state.h"

inline calibration_view view_of_calibration(model_state& ms) { return {ms, ms, ms, ms, ms, ms, ms.project}; }

inline analyzer_view view_of_analyzer(model_state& ms) { return {ms, ms, ms, ms, ms}; }
