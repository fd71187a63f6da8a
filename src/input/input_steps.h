// Set-up steps of the input subsystem.
#pragma once

#include <array>
#include <string>

struct model_state;

void read_run_parameters(const std::string& project_file, model_state& ms);
// The two halves of read_run_parameters: reading the project file into the
// card records (false when it could not be opened: code 3 is stored), then
// turning the cards into the run's switches, constants and names.
bool read_project_cards(const std::string& project_file, model_state& ms);
void copy_run_parameters(model_state& ms);
void check_project_options(model_state& ms);
// The grid: mask, elevations, outlet, "maskmap" and the per-cell arrays.
void build_grid(model_state& ms);
// The grid and every process's inputs read onto it, as the run's set-up does
// them (the phases from the ground to the networks): a read watershed
// without the rest of the set-up.
void init_model_inputs(model_state& ms);
void build_cell_connectivity(model_state& ms);
void compute_surface_slopes(model_state& ms);
// The checklists of the mapping table files: one present-flag per table kind
// (grid entries 1..30, stream entries 1..6).
void check_mapping_tables(const std::string& file_name, std::array<int, 31>& presence);
void check_stream_mapping_tables(const std::string& file_name, std::array<int, 7>& presence);
