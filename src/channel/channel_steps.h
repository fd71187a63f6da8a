// Set-up and time-loop steps of the channel network.
#pragma once

struct model_state;

void init_chan_inputs(model_state& ms);
void channel_step(model_state& ms);
void chan_point_input_step(model_state& ms);
// True when the network has lakes and some lake link starts above its minimum
// water-surface elevation (the channel must then run from the start).
bool chan_lake_above_min(const model_state& ms);
