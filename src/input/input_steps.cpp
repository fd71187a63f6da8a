#include "input/input_steps.h"

#include "run/model_state.h"

// Not built yet.
void read_run_parameters(const std::string& project_file, model_state& ms) {}

// Not built yet.
void check_project_options(model_state& ms) {}

// Not built yet.
void init_model_inputs(model_state& ms) {}

// Not built yet.
void build_cell_connectivity(model_state& ms) {}

// Not built yet.
void compute_surface_slopes(model_state& ms) {}

// Not built yet.
void shift_relative_time_series(model_state& ms) {}
