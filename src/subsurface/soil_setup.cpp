#include "subsurface/soil_setup.h"

#include "run/model_state.h"

// Not built yet.
void init_sacramento(model_state& ms) {}
