// soil_contam_column: the solver of the constituent soil column, one per run.
// It is sized at the first soil step (cells, layers, the redistribution
// switch) and reuses its per-layer arrays for every cell.
#pragma once

#include "run/safe_array.h"

struct soil_contam_column {
  // Water content of every layer of every cell [cell 1..N][layer 1..L],
  // copied from THETA at each soil step.
  safe_array_2d<double> theta{"soil_column_theta"};
  int cell_count = -1;  // N once sized; -1 until the first soil step
  int layer_count = 0;  // L once sized
  int redist = 0;       // 1 when sized under Green-Ampt with redistribution
  // Water held by each layer of the cell being transported (m), [0..L].
  safe_array<double> water_depth{"soil_column_water_depth"};
  // Per interface of the cell being transported, [0..L]: first the water
  // passing it, then the constituent mass passing it; 0 is the soil surface,
  // k the bottom of layer k; positive downward.
  safe_array<double> interface_flux{"soil_column_interface_flux"};
};

// Clears every field; the column is sized again at the next soil step.
void init_soil_contam_column(soil_contam_column& column);
// Frees the three arrays.
void free_soil_contam_column(soil_contam_column& column);
