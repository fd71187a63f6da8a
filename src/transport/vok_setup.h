// The nutrient set-up steps of the run (card nutrients), in the order the
// constituent set-up calls them: read_aquatic_env, alloc_vok_overland,
// (the constituent arrays, with alloc_vok_soils under soil transport),
// assign_vok_grid_params, assign_vok_gw_params, init_vok_overland
// (transport_setup.h); then, once the channel network is read,
// alloc_nutrient_streams, the channel constituent arrays, and
// link_nutrient_streams; then assign_vok_soil_params.
#pragma once

struct model_state;

// The stream part and, with channel lakes, the lake part (explicit channel
// routing with at least one link).
void alloc_nutrient_streams(model_state& ms);
// Links the stream and lake parts to the network and assigns the stream slots.
void link_nutrient_streams(model_state& ms);
