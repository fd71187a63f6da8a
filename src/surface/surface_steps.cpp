#include "surface/surface_steps.h"

#include "run/model_state.h"

// Not built yet.
void init_precip_events(model_state& ms) {}

// Not built yet.
void init_ov_volume(model_state& ms) {}

// Not built yet.
void read_precip_event(model_state& ms) {}

// Not built yet.
void update_precip(model_state& ms) {}

// Not built yet.
void apply_precip(model_state& ms) {}

// Not built yet.
void ov_point_source_step(model_state& ms) {}

// Not built yet.
void overland_step(model_state& ms) {}

// Not built yet.
void olake_step(model_state& ms) {}
