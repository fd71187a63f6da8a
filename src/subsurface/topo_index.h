// Topographic index of every cell, ln(a / tan b), by multiple-flow-direction
// accumulation of the upslope area over the elevation grid: each cell passes
// its area to its lower neighbours in proportion to drop times contour
// length, cells taken from the highest down.
#pragma once

#include "base/alloc.h"

// elevation: per cell [0..N] (entry 0 is used for positions outside the
// watershed); mask: cell numbers over [0..rows+1][0..cols+1], 0 outside;
// topo_dex: per cell [0..N], written. Returns false after a refusal (a
// negative index, naming the cell), which reports `own_message_code`.
bool topodex(const double* elevation, const array2d<int>& mask, double* topo_dex, int rows, int cols,
             double cell_size);
