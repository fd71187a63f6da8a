// Overland routing beside the lakes of the channel network. The lake cells
// keep their depth: a channel lake's level and extent belong to the channel
// step. Water crossing a lake's border is booked to the lake's volume and to
// its inflow (`lake_in_dv`) or outflow (`lake_out_dv`) of the call; the
// driver's exchange step after the overland step books them
// (book_chan_lake_exchange).
//
// Several faces add to one lake, so the per-lake sums are taken on one
// thread in cell order after the parallel face passes: the results do not
// depend on the thread count.
#pragma once

#include "surface/ade_routing.h"
#include "surface/explicit_routing.h"

struct overland_view;

// The channel lakes as the routing sees them. Per-lake arrays hold count + 1
// entries used from 1; lake_of_cell holds N + 1 entries (0 outside the
// lakes; a number outside 1..count counts as no lake).
struct chan_lake_view {
  int count = 0;
  const int* lake_of_cell = nullptr;  // lake_mask
  const double* elev = nullptr;       // water-surface elevation, m (read only)
  double* volume = nullptr;           // m3, changed by the border flows
  double* in_dv = nullptr;            // m3 entered from the overland during the call
  double* out_dv = nullptr;           // m3 left onto the overland during the call
};

// The explicit face scheme with the lake cells fixed, over dt seconds in
// the Courant sub-steps of route_explicit_faces. A face between a cell and a
// lake flows by the level difference: toward the lake with the cell's depth
// above its retention depth, from the lake with the depth of the lake level
// over the cell's ground (a wetland cell uses its own law on its own depth
// both ways). Only the cell outside the lake changes depth; a lake never
// gives more than its volume, a cell never more than it holds; after every
// sub-step the border volumes go to the lakes. `elevation` is the ground of
// every cell. On return qx and qy hold the unit discharges (m2/s) of the
// last sub-step.
routing_report route_chan_lake_faces(const explicit_grid& grid, const double* elevation, const chan_lake_view& lakes,
                                     double dt, overland_routing_state& state);

// The explicit routing of one overland step with channel lakes: the face
// scheme above with the outlet drain (without a channel network), the low
// spots, and the mean face discharges in ov_qx and ov_qy (m3/s). Returns the
// outlet volume (m3), or -1 after reporting lake arrays that do not match
// the lake count or a sub-step too small.
double route_overland_explicit_chan_lakes(const overland_view& v, double dt);

// The channel lakes of the view for the routing; false (after printing and storing code
// 4000 and reporting it) when the lake arrays are missing or shorter than
// the grid or the lake count.
bool chan_lake_view_of(const overland_view& v, chan_lake_view& view);
