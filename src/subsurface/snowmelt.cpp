#include "subsurface/snowmelt.h"

#include "run/model_state.h"

// Not built yet.
double hmet_air_temperature(const model_state& ms) { return 0.0; }

// Not built yet.
int snowmelt_step(model_state& ms, double seconds) { return 1; }
