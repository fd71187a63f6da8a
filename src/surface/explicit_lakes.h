// Explicit overland routing beside overland lakes: one explicit pass over
// the whole interval (x faces, then y faces), with the lake cells keeping
// their depth; water crossing a lake's border changes the lake's pending
// volume, which the lake step turns into a new level and extent.
#pragma once

#include "surface/explicit_routing.h"

struct olake_data;

// The lakes seen by the face scheme. Per-lake arrays hold count + 1 entries
// used from 1.
struct olake_faces {
  const int* lake_of_cell = nullptr;  // overland lake of every cell, 0 none
  const double* elevation = nullptr;  // ground elevation of every cell, m
  const double* lake_wse = nullptr;   // water surface of every lake, m
  double* lake_change = nullptr;      // pending volume change of every lake, m3 (added to)
  int lake_count = 0;
  // Water each lake may still give to its neighbours, m3 (changed by the
  // border flows); null: no limit.
  double* lake_budget = nullptr;
};

// One pass of dt seconds over the faces of `grid` beside the lakes: every
// x face from the current depths, applied to the cells outside the lakes,
// then every y face likewise. `change` is a work array of N + 1 entries.
// A face between two lake cells carries nothing; a lake border face flows
// by the level difference with the depth of the cell outside the lake, and
// never takes more from that cell than it holds, nor more from the lake than
// its budget. A face between two cells outside the lakes never moves more
// than the upwind cell holds. On return qx and qy hold the unit discharges
// (m2/s) of the pass; their volumes are added to xvol and yvol when given.
void route_olake_faces(const explicit_grid& grid, const olake_faces& lakes, double dt, double* change);

// The fastest kinematic celerity (m/s) of the faces of the pass above.
double olake_face_celerity(const explicit_grid& grid, const olake_faces& lakes);

// Water (m3) an overland lake holds above its lowest level, its pending
// change included; never negative.
double olake_water_above_lowest(const olake_data& lake, double cell_area);

// The explicit routing of one overland step with overland lakes (and no
// channel lakes): the pass above in Courant sub-steps with the outlet drain
// (without a channel network), the low spots, and the mean face discharges
// in ov_qx and ov_qy (m3/s). Returns the volume (m3) that left at the outlet
// cell, 0 with channel routing, -1 after reporting a sub-step too small.
double route_overland_explicit_olakes(const overland_view& v, double dt);

