#include "subsurface/richards_water_table.h"

#include "run/model_state.h"

// Not built yet.
void value_at_water_table(model_state& ms, int cell, double new_head, double start_head) {}

// Not built yet.
int adjust_moisture_profile(model_state& ms, int cell) { return 0; }
