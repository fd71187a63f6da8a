// The part of the groundwater step that reaches beyond the aquifer: the
// surface processes restarted when the water table reaches the ground.
#pragma once

struct model_state;

// When some cell's table reached the ground in this step, no rain falls and
// exfiltration is off: exfiltration on, the overland and infiltration clocks
// (and the constituent, evapotranspiration and storm-sewer clocks) restarted
// at the model time step, and the soil state of methods 2 and 3 restarted
// from the soil zone.
void restart_surface(model_state& ms);
