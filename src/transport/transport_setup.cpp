#include "transport/transport_setup.h"

#include "run/model_state.h"

// Not built yet.
void read_aquatic_env(model_state& ms) {}

// Not built yet.
void alloc_vok_overland(model_state& ms) {}

// Not built yet.
void assign_vok_grid_params(model_state& ms) {}

// Not built yet.
void assign_vok_gw_params(model_state& ms) {}

// Not built yet.
void init_vok_overland(model_state& ms) {}

// Not built yet.
void assign_vok_soil_params(model_state& ms) {}
