#include "output/output_steps.h"

#include "output/map_datasets.h"
#include "run/model_state.h"

// Not built yet.
void setup_contaminant_channel_outputs(model_state& ms) {}


