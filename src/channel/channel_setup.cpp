#include "channel/channel_setup.h"

#include "run/model_state.h"

// Not built yet.
void init_channel(model_state& ms) {}
