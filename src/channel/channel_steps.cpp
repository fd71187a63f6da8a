#include "channel/channel_steps.h"

#include "run/model_state.h"

// Not built yet.
void init_chan_inputs(model_state& ms) {}

// Not built yet.
void channel_step(model_state& ms) {}

// Not built yet.
void chan_point_input_step(model_state& ms) {}

// Not built yet.
bool chan_lake_above_min(const model_state& ms) { return false; }

// Not built yet.
chan_extremes chan_flow_extremes(const model_state& ms) { return {}; }

// Not built yet.
double chan_node_discharge(const model_state& ms, int link, int node) { return 0.0; }

// Not built yet.
bool chan_flow_above(const model_state& ms, double q) { return false; }

// Not built yet.
double chan_storage_volume(const model_state& ms) { return 0.0; }

// Not built yet.
double chan_lake_volume_total(const model_state& ms) { return 0.0; }

// Not built yet.
void reset_channel_flow(model_state& ms) {}

// Not built yet.
void chan_lake_extent(model_state& ms) {}

// Not built yet.
double take_lake_inflow(model_state& ms) { return 0.0; }
