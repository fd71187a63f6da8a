// Set-up and time-loop steps of overland flow and lakes (the precipitation's:
// run/rainfall_verbs.h).
#pragma once

struct model_state;

void init_ov_volume(model_state& ms);
void ov_point_source_step(model_state& ms);
// True when the overland step routes in this pass: its clock is due and the
// grid has its depth and discharge arrays.
bool overland_routes_now(const model_state& ms);
// The overland step: boundary cells, routing, outlet and erosion. The lake
// border volumes it leaves in lake_in_dv and lake_out_dv are booked by the
// driver's exchange step that follows.
void overland_step(model_state& ms);
void olake_step(model_state& ms);
