// The Richards columns and the water table of the groundwater model kept
// consistent: the storage coefficient of a cell for the table's move in a
// sub-step, and the column rebuilt once the table has moved.
#pragma once

struct groundwater_view;

// Sets gw_storage[cell] for the table moving from start_head to new_head (m).
void value_at_water_table(const groundwater_view& v, int cell, double new_head, double start_head);
// Rebuilds the Richards column of `cell` for the table at elevgw[cell]; sets
// gw_trickery[cell] to the water the column handed to the aquifer (cm,
// positive into the aquifer): what the column's water changed by, so the
// column and the aquifer book the same volume. Returns 0.
int adjust_moisture_profile(const groundwater_view& v, int cell);
