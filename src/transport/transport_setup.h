// Set-up readers of contaminant and nutrient transport, run at
// their set-up phases (run/constituents_verbs.cpp). Each reads its own cards and reports failures through
// error_record.
#pragma once

#include "transport/constituent_arrays.h"

struct constituents_setup_view;

// Contaminant table or uniform values and the load map (card ov_con_trans).
void read_contaminant_inputs(const constituents_setup_view& v);
// Nutrient set-up (card nutrients), called in this order.
void read_aquatic_env(const constituents_setup_view& v);
void alloc_vok_overland(const constituents_setup_view& v);
void assign_vok_grid_params(const constituents_setup_view& v);
// The groundwater concentrations of the nutrient constituents (VOK_GW_N,
// VOK_GW_P and VOK_GW_OTH tables).
void assign_vok_gw_params(const constituents_setup_view& v);
void init_vok_overland(const constituents_setup_view& v);
// Nutrient soil parameters and the links to the soil arrays (cards nutrients
// and soil_con_trans).
void assign_vok_soil_params(const constituents_setup_view& v);
