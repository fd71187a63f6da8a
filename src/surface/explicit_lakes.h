// Explicit overland routing beside overland lakes: one explicit pass over
// the whole interval (x faces, then y faces), with the lake cells keeping
// their depth; water crossing a lake's border changes the lake's pending
// volume, which the lake step turns into a new level and extent.
#pragma once

#include "surface/explicit_routing.h"

// The lakes seen by the face scheme. Per-lake arrays hold count + 1 entries
// used from 1.
struct olake_faces {
  const int* lake_of_cell = nullptr;  // overland lake of every cell, 0 none
  const double* elevation = nullptr;  // ground elevation of every cell, m
  const double* lake_wse = nullptr;   // water surface of every lake, m
  double* lake_change = nullptr;      // pending volume change of every lake, m3 (added to)
  int lake_count = 0;
};

// One pass of dt seconds over the faces of `grid` beside the lakes: every
// x face from the current depths, applied to the cells outside the lakes,
// then every y face likewise. `change` is a work array of N + 1 entries.
// A face between two lake cells carries nothing; a lake border face flows
// by the level difference with the depth of the cell outside the lake, and
// never takes more from that cell than it holds. On return qx and qy hold
// the unit discharges (m2/s) of the pass.
void route_olake_faces(const explicit_grid& grid, const olake_faces& lakes, double dt, double* change);

// The explicit routing of one overland step with overland lakes (and no
// channel lakes): the pass above, the low spots, the outlet drain (without a
// channel network) and the conversion of ov_qx and ov_qy to m3/s. Returns the
// volume (m3) that left at the outlet cell, 0 with channel routing.
double route_overland_explicit_olakes(model_state& ms, double dt, explicit_step_state& state);

// True when the explicit routing of the run takes the overland-lake pass:
// overland lakes read and no channel-network lakes.
bool uses_olake_routing(const model_state& ms);
