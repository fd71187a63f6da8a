// The nutrient set-up steps of the run (card nutrients), in the order the
// constituent set-up calls them: read_aquatic_env, alloc_vok_overland,
// (the constituent arrays, with alloc_vok_soils under soil transport),
// assign_vok_grid_params, assign_vok_gw_params, init_vok_overland
// (transport_setup.h); then, once the channel network is read,
// alloc_nutrient_streams, link_nutrient_streams and assign_vok_soil_params;
// then the channel constituent arrays and assign_nutrient_streams.
#pragma once

#include "transport/constituent_arrays.h"
#include "transport/vok_parts.h"

struct constituents_record;
struct constituents_setup_view;

// The soil part, sized for the cells and the constituent soil layers
// (soil constituent transport with nutrients).
void alloc_vok_soils(const constituents_setup_view& v);
// The rows of the sized parts that the constituent arrays adopt.
vok_constituent_rows vok_rows_of(vok_parts& parts);
// Links the overland part to the soil part and to the soil exchange and
// mixing-layer tables, once the soil parameters are in.
void link_vok_soils(constituents_record& con);

// The stream part and, with channel lakes, the lake part (explicit channel
// routing with at least one link).
void alloc_nutrient_streams(const constituents_setup_view& v);
// Links the stream and lake parts to the network and to the channel source
// tables; with channel constituent transport the channel rows of the species
// become the stream part's arrays (before the channel constituent set-up).
void link_nutrient_streams(const constituents_setup_view& v);
// After the channel constituent set-up: assigns the stream slots and books
// the masses they set as initial channel mass.
void assign_nutrient_streams(const constituents_setup_view& v);
