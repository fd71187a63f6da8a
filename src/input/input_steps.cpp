#include "input/input_steps.h"

#include "run/model_state.h"

// Not built yet.
void init_model_inputs(model_state& ms) {}

// Not built yet.
void build_cell_connectivity(model_state& ms) {}

// Not built yet.
void compute_surface_slopes(model_state& ms) {}

// Not built yet.
void check_mapping_tables(const std::string& file_name, std::array<int, 31>& presence) {}

// Not built yet.
void check_stream_mapping_tables(const std::string& file_name, std::array<int, 7>& presence) {}
