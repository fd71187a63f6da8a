// The soil step of the constituents and the services it offers the overland
// and nutrient steps.
#pragma once

struct constituents_view;
struct soil_cell_layers;

// Fills THETA [cell][layer] for every cell: method 2 from the accounting
// zone's stores, method 3 from the soil type's layers, any other method the
// cell's surface water content in layer 1.
void soil_layer_theta(const constituents_view& v);

// The layers of cell j (count, thickness, porosity): the uniform column of
// methods 1 and 2 or the soil type's layers under method 3.
void soil_cell_geometry(const constituents_view& v, int j, soil_cell_layers& cell);

// Between the nutrient soil pools and the aquatic species: c itself when c
// is no nutrient constituent (c < first or c - first >= 13); otherwise the
// counterpart of entry c - first (to_soil: species to pool), or -1 when it
// has none.
int map_vok_species(int first, int c, bool to_soil);

// At the end of a run, the surface's terms the soil step has not yet taken
// (the contaminant infiltrated, the mixing layer's exchange with the water,
// the sediment's source) go into each cell's top layer and the soil's
// totals, as the next step would have taken them: the run's balances close
// on them and the state a continued run reads holds them.
void settle_soil_surface(const constituents_view& v);
