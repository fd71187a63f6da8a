#include "subsurface/subsurface_steps.h"

#include "run/model_state.h"

// Not built yet.
void groundwater_step(model_state& ms) {}
