// Set-up readers of contaminant and nutrient transport, run at
// their set-up phases (run/constituents_verbs.cpp). Each reads its own cards and reports failures through
// error_record.
#pragma once

#include "transport/constituent_arrays.h"

struct model_state;

// Contaminant table or uniform values and the load map (card ov_con_trans).
void read_contaminant_inputs(model_state& ms);
// Nutrient set-up (card nutrients), called in this order.
void read_aquatic_env(model_state& ms);
void alloc_vok_overland(model_state& ms);
void assign_vok_grid_params(model_state& ms);
// The groundwater concentrations of the nutrient constituents (VOK_GW_N,
// VOK_GW_P and VOK_GW_OTH tables).
void assign_vok_gw_params(model_state& ms);
void init_vok_overland(model_state& ms);
// Nutrient soil parameters and the links to the soil arrays (cards nutrients
// and soil_con_trans).
void assign_vok_soil_params(model_state& ms);
