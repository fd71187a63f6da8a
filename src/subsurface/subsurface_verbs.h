// The verbs of soil water (infiltration, evapotranspiration, weather, snow,
// Sacramento) and of groundwater (run/process_verbs.h).
#pragma once

#include "run/process_verbs.h"

struct model_state;

extern const process_verbs soil_verbs;
extern const process_verbs groundwater_verbs;

// Any of the four infiltration methods is on.
bool any_infiltration(const model_state& ms);
