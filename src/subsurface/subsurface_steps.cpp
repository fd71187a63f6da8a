#include "subsurface/subsurface_steps.h"

#include "run/model_state.h"

// Not built yet.
void et_step(model_state& ms) {}

// Not built yet.
void hmet_step(model_state& ms) {}

// Not built yet.
void sacramento_step(model_state& ms) {}

// Not built yet.
double richards_column_step(model_state& ms, double seconds) { return 0.0; }

// Not built yet.
double sacramento_storage(const model_state& ms) { return 0.0; }

// Not built yet.
int read_hmet(model_state& ms, int first_call) { return 0; }
