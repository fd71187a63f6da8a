// Water contents of the soil layers of the constituent columns, from the
// accounting-zone stores of the redistribution (method 2) and three-layer
// (method 3) methods. Pure functions: no state.
#pragma once

#include <span>

#include "subsurface/soil_record.h"

// The stores and depths of one cell: the upper and lower stores Su and Sl
// (cm of water), the upper-layer thickness D1, the zone depth Ds and the
// mixing-layer depth Dm (cm), the cell's porosity, and the water table.
struct layer_stores {
  double top_store = 0.0, low_store = 0.0;
  double D1 = 0.0, Ds = 0.0, Dm = 0.0;
  double porosity = 0.0;
  bool water_table = false;
  double elevgw = 0.0, surface = 0.0;  // m
};

// Water content of layer j (1..n, n 2 or 3) for method 2; L holds the layer
// thicknesses in m at L[1..n]. Returns 0 for a layer outside 1..3. Prints
// "oy" when the content comes out above 1, and returns it.
double layer_moisture(int j, int n, const layer_stores& s, std::span<const double> L);

// The water contents of layers 1..n (2 or 3) of a cell for method 3 into
// out[1..n]: with n = 3 the layers are the mixing layer, the rest of soil
// layer 1 and soil layer 2; with n = 2 soil layers 1 and 2. Without a water
// table it stands 1 cm below the two soil layers of the soil type.
void distribute_soil_layers(const layer_stores& s, const soil_params& soil, int n, std::span<const double> L,
                            std::span<double> out);
