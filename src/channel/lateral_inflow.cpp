#include "channel/lateral_inflow.h"

#include "run/model_state.h"

// Not built yet.
double weir_submergence_factor(double x) { return 0.0; }

// Not built yet.
double chan_lateral_inflow(model_state& ms, double dt) { return 0.0; }
