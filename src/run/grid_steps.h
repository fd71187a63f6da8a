// The driver's set-up steps of the grid: they read the grid (input/grid_setup.h,
// input/connectivity.h) and hand what it gives to the processes' records.
#pragma once

struct model_state;

// The grid: the mask and the elevations read, the outlet found, "maskmap"
// written once both maps are accepted, and the per-cell arrays of every
// process allocated (run/cell_arrays.h).
void build_grid(model_state& ms);
// The grid and every process's inputs read onto it, as the run's set-up does
// them (the phases from the ground to the networks): a read watershed
// without the rest of the set-up.
void init_model_inputs(model_state& ms);
// The grid's neighbour tables, then the overland's dike low spots checked
// against them (cards DIKE_MAP and LOWSPOT_FILE); a failure is printed and
// stops the run.
void build_cell_connectivity(model_state& ms);
// The overland's slopes from the elevations and the neighbour tables.
void compute_surface_slopes(model_state& ms);
