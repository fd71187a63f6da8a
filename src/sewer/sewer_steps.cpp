#include "sewer/sewer_steps.h"

#include "run/model_state.h"

// Not built yet.
void superlink_step(model_state& ms) {}
