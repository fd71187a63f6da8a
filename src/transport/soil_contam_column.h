// soil_contam_column: the solver of the constituent soil column, one per run.
// It is sized at the first soil step (cells, layers, the redistribution
// switch) and reuses its per-layer arrays for every cell.
#pragma once

#include "base/safe_array.h"
#include "transport/constituent_work.h"

// Frees the three arrays.
void free_soil_contam_column(soil_contam_column& column);
