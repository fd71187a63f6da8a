#include "subsurface/sac_weights.h"

#include "run/model_state.h"

// Not built yet: the Sacramento cards are refused at set-up, so the weights
// stay zero.
void calc_sac_weights(model_state& ms) { (void)ms; }
