#include "surface/olake_inputs.h"

#include "run/model_state.h"

// Not built yet.
void read_olake_map(model_state& ms) {}
