// The storm-sewer network's verbs (base/process_verbs.h) and its time-loop
// step, each of which builds the network's view of the run and calls the
// sewer's own function.
#pragma once

#include "base/process_verbs.h"

struct model_state;

extern const process_verbs sewer_verbs;

// The network's time-loop step (sewer/sewer_steps.h).
void storm_sewer_step(model_state& ms);
