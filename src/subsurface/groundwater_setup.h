// Set-up steps of the groundwater model besides init_groundwater (soil_setup.h).
#pragma once

struct groundwater_view;
struct subsurface_setup_view;

// The aquifer's wells: the WELL_TABLE table of the mapping table file
// (card USE_WELLS), or else the static fluxes of the GW_FLUXBOUNDTABLE file
// (a count line, then "row column m3/day" lines) when the card is given or
// a cell has boundary type 6. False after a reported refusal.
bool read_wells(const subsurface_setup_view& v);

// The aquifer's water at the start of the run, (elevgw - bottom_elev) x
// porosity x cell area summed over the cells, into gw_init_volume.
void take_initial_aquifer_volume(const groundwater_view& v);
