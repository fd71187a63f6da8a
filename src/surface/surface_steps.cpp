#include "surface/surface_steps.h"

#include "run/model_state.h"

// Not built yet.
void olake_step(model_state& ms) {}
