#include "sewer/superlink_setup.h"

#include "run/model_state.h"

// Not built yet.
void init_superlink(model_state& ms) {}

// Not built yet.
void superlink_chan_connect(model_state& ms) {}
