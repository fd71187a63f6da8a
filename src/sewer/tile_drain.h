// Groundwater into leaky pipes (tile drains): at every grid-pipe entry where
// the water table stands above the pipe's water level, the drain-spacing
// formula gives the inflow into that share of the pipe.
#pragma once

struct sewer_view;

// Adds each entry's inflow (m3/s) to Q_tile_grid of its cell and to
// superlink_tile_flow of its input pipe. Reads the water table and the
// aquifer bottom (groundwater) and the ground (overland elevations). Returns 1 when the water table
// stood above the pipe water level at some entry (or after a failure), else
// 0. A pipe invert below the aquifer bottom stores code 131, a rate that is
// not a number code 133; both stop at that entry.
int tile_drain_gw_flux(const sewer_view& v);
