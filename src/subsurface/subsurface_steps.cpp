#include "subsurface/subsurface_steps.h"

#include "run/model_state.h"

// Not built yet.
void init_soil_state(model_state& ms) {}

// Not built yet.
void et_step(model_state& ms) {}

// Not built yet.
void hmet_step(model_state& ms) {}

// Not built yet.
void infiltration_step(model_state& ms) {}

// Not built yet.
void sacramento_step(model_state& ms) {}

// Not built yet.
void groundwater_step(model_state& ms) {}

// Not built yet.
void clear_soil_run_totals(model_state& ms) {}
