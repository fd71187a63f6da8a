// Cell connectivity: the four neighbour tables of the grid, the checks of
// the dike low spots against the dike map and the elevations, and the
// surface slopes. build_cell_connectivity and compute_surface_slopes are the
// set-up steps (declared in input_steps.h) that run them on the run's state.
//
// Side codes, shared with the dike map and the low-spot file: 1 top
// (abovecon), 2 right (rightcon), 4 bottom (belowcon), 8 left (leftcon).
#pragma once

#include <span>
#include <string>

#include "run/alloc.h"

struct model_state;

// Fills the tables [0..N] of the cells numbered in mask[0..rows+1][0..cols+1]:
// cell k's entry is the cell across that side, 0 at the grid edge or outside
// the watershed. Every table must hold N + 1 entries and the mask rows + 2 by
// cols + 2; otherwise the tables are left unfinished and false is returned.
bool build_neighbour_tables(int rows, int cols, std::span<int> rightcon, std::span<int> belowcon,
                            std::span<int> abovecon, std::span<int> leftcon, const array2d<int>& mask);

// Slopes of cells 1..n toward the right and the lower neighbour, positive
// downhill: (elevation - neighbour's elevation) / dx. A cell without a right
// neighbour takes the x slope of the cell numbered one less (0 for cell 1);
// a cell without a lower neighbour takes the y slope of the cell above it,
// and keeps its y slope (0 when fresh) without either. dx must be above 0;
// every span holds n + 1 entries.
void compute_slopes(int n, double dx, std::span<const double> elevation, std::span<const int> rightcon,
                    std::span<const int> belowcon, std::span<double> slope_x, std::span<double> slope_y);

// Checks the low spots 1..low_spot_count of ms in file order against the
// grid, the dike map and the elevations, clearing each spot's flow. Returns
// the lines that explain the first failing spot, or an empty text when every
// spot passes. Prints nothing.
std::string check_low_spots(model_state& ms);
