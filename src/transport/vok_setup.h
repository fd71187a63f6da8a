// The nutrient set-up steps of the run (card nutrients), in the order the
// constituent set-up calls them: read_aquatic_env, alloc_vok_overland,
// (the constituent arrays, with alloc_vok_soils under soil transport),
// assign_vok_grid_params, assign_vok_gw_params, init_vok_overland
// (transport_setup.h); then, once the channel network is read,
// alloc_nutrient_streams, the channel constituent arrays, and
// link_nutrient_streams; then assign_vok_soil_params.
#pragma once

#include "transport/constituent_arrays.h"
#include "transport/vok_parts.h"

struct model_state;

// The soil part, sized for the cells and the constituent soil layers
// (soil constituent transport with nutrients).
void alloc_vok_soils(model_state& ms);
// The rows of the sized parts that the constituent arrays adopt.
vok_constituent_rows vok_rows_of(vok_parts& parts);
// Links the overland part to the soil part and to the soil exchange and
// mixing-layer tables, once the soil parameters are in.
void link_vok_soils(model_state& ms);

// The stream part and, with channel lakes, the lake part (explicit channel
// routing with at least one link).
void alloc_nutrient_streams(model_state& ms);
// Links the stream and lake parts to the network and assigns the stream slots.
void link_nutrient_streams(model_state& ms);
