// The verbs of soil water (infiltration, evapotranspiration, Sacramento) and
// of groundwater (base/process_verbs.h), and their steps of the time loop:
// the driver builds each step's view (subsurface/soil_view.h,
// subsurface/groundwater_view.h) and runs the step on it.
#pragma once

#include "base/process_verbs.h"

struct model_state;

extern const process_verbs soil_verbs;
extern const process_verbs groundwater_verbs;

// The loop steps of the soil and of groundwater.
void et_step(model_state& ms);
void infiltration_step(model_state& ms);
void sacramento_step(model_state& ms);
void groundwater_step(model_state& ms);
