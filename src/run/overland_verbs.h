// The verbs of the overland flow and the overland lakes (base/process_verbs.h)
// and their steps of the time loop, run by the driver: each builds the
// overland view of the run (run/overland_view_of.h) and calls the surface's
// step on it.
#pragma once

#include "base/process_verbs.h"

extern const process_verbs overland_verbs;
extern const process_verbs olake_verbs;

// The overland step (surface/overland_step.h); the erosion and the end of a
// dry surface follow as exchange steps (run/exchange_steps.h).
void overland_step(model_state& ms);
// The overland lakes' step (surface/olake_extent.h).
void olake_step(model_state& ms);
// True when the overland step routes in this pass.
bool overland_routes_now(model_state& ms);
// The overland point sources (surface/surface_steps.h); the infiltration
// wakes for their water in the exchange step after it
// (wake_infiltration_for_point_sources, run/exchange_steps.h).
void ov_point_source_step(model_state& ms);
