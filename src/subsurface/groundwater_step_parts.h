// Parts of the groundwater step that reach beyond the aquifer: the surface
// processes restarted when the water table reaches the ground, and the
// stream-aquifer exchange of still channels.
#pragma once

struct model_state;

// When some cell's table reached the ground in this step, no rain falls and
// exfiltration is off: exfiltration on, the overland and infiltration clocks
// (and the constituent, evapotranspiration and storm-sewer clocks) restarted
// at the model time step, and the soil state of methods 2 and 3 restarted
// from the soil zone.
void restart_surface(model_state& ms);

// Explicit routing that has not started yet: the stream-aquifer exchange
// over dt seconds on the still channel water, the channel started when the
// aquifer feeds a stream.
void still_channel_exchange(model_state& ms, double dt);
