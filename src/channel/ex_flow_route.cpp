#include "channel/ex_flow_route.h"

#include "run/model_state.h"

// Not built yet.
route_result ex_flow_route(model_state& ms, double dt) { return {}; }

// Not built yet.
void reset_superlink_outflows(model_state& ms) {}

// Not built yet.
void track_max_yp(model_state& ms, int link) {}
