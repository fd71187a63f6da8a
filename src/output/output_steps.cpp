#include "output/output_steps.h"

#include "run/model_state.h"

// Not built yet.
void setup_map_outputs(model_state& ms) {}

// Not built yet.
void setup_contaminant_maps(model_state& ms) {}

// Not built yet.
void setup_contaminant_channel_outputs(model_state& ms) {}

// Not built yet.
void setup_xy_outputs(model_state& ms) {}

// Not built yet.
void write_maps(model_state& ms) {}
