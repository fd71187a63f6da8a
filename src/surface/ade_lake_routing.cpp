// The alternating-direction schemes on grids with lakes.
#include "run/model_state.h"
#include "surface/ade_routing.h"

// Not built yet.
double route_ade_overland_lakes(model_state& ms, double dt) { return 0.0; }

// Not built yet.
double route_ade_channel_lakes(model_state& ms, double dt) { return 0.0; }
