#include "output/output_setup.h"

#include "run/model_state.h"

// Not built yet.
void read_theta_locations(model_state& ms) {}
