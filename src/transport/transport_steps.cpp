#include "transport/transport_steps.h"

#include "run/model_state.h"

// Not built yet.
void sed_contam_step(model_state& ms) {}

// Not built yet.
void ov_contam_sources_step(model_state& ms) {}

// Not built yet.
void ov_contam_transport_step(model_state& ms) {}

// Not built yet.
void chan_sed_contam_step(model_state& ms) {}

// Not built yet.
void chan_contam_sources_step(model_state& ms) {}

// Not built yet.
void chan_contam_transport_step(model_state& ms) {}

