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
