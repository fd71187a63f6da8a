// Set-up reader of the overland lakes that the grid set-up calls.
#pragma once

struct model_state;

// Reads the overland lake map and the lake file (card overland_lake_map).
void read_olake_map(model_state& ms);
