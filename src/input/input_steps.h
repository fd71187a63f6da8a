// Set-up steps of the input subsystem.
#pragma once

#include <string>

struct model_state;

void read_run_parameters(const std::string& project_file, model_state& ms);
void check_project_options(model_state& ms);
void init_model_inputs(model_state& ms);
void build_cell_connectivity(model_state& ms);
void compute_surface_slopes(model_state& ms);
void shift_relative_time_series(model_state& ms);
