// Set-up readers of soil water, evapotranspiration and groundwater, run at
// their set-up phases (subsurface_verbs.cpp). Each takes the run's state, reads its own cards, does
// nothing when they are absent and reports failures through error_record.
#pragma once

struct model_state;

// Soil parameters of the infiltration method (1 to 4); sets
// ms.richards_max_nodes for the Richards method.
void init_soil_params(model_state& ms);
// Groundwater boundary, aquifer and well set-up (card gw_simulation).
void init_groundwater(model_state& ms);
// Sacramento parameter file and initial zone contents (card sacramento).
void init_sacramento(model_state& ms);
// Soil-moisture hot-start map (card read_sm_hotstart).
void load_sm_hotstart(model_state& ms);
