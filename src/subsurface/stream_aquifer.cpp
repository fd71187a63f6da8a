#include "subsurface/stream_aquifer.h"

#include "run/model_state.h"

// Not built yet.
int calc_qriv(model_state& ms) { return 0; }
