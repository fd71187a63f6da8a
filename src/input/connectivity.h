// Cell connectivity: the four neighbour tables of the grid and the surface
// slopes. The driver's set-up steps build_cell_connectivity and
// compute_surface_slopes (run/grid_steps.h) run them on the run's records.
#pragma once

#include <span>

#include "base/alloc.h"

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
