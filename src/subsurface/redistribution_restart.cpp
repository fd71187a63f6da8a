#include "subsurface/redistribution_restart.h"

#include "run/model_state.h"

// Not built yet.
void restart_redistribution_moisture(model_state& ms) {}
