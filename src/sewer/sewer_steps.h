// Time-loop step of the storm-sewer network.
#pragma once

struct model_state;

void superlink_step(model_state& ms);
