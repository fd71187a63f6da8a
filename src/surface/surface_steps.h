// Set-up and time-loop steps of overland flow and lakes (the precipitation's:
// run/rainfall_verbs.h).
#pragma once

struct model_state;

void init_ov_volume(model_state& ms);
void ov_point_source_step(model_state& ms);
