#include "output/output_steps.h"

#include "output/map_datasets.h"
#include "run/model_state.h"

// Not built yet.
void setup_contaminant_maps(model_state& ms) {}

// Not built yet.
void setup_contaminant_channel_outputs(model_state& ms) {}

// Not built yet.
void init_coupling_exchange(model_state& ms) {}

// Not built yet.
void setup_xy_outputs(model_state& ms) {}

// Not built yet: for now only the closing records of the map data sets.
void write_summary(model_state& ms) {
  write_flood_grid_final(ms);
  end_map_datasets(ms);
}
