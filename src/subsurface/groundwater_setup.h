// Set-up steps of the groundwater model besides init_groundwater (soil_setup.h).
#pragma once

struct groundwater_view;

// The aquifer's water at the start of the run, (elevgw - bottom_elev) x
// porosity x cell area summed over the cells, into gw_init_volume.
void take_initial_aquifer_volume(const groundwater_view& v);
