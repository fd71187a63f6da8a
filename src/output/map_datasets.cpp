#include "output/map_datasets.h"

#include "run/model_state.h"

// Not built yet.
void write_flood_grid_final(model_state&) {}

// Not built yet.
void end_map_datasets(model_state&) {}
