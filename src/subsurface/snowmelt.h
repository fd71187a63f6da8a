// Snow of long-term runs as the rain application sees it: the air
// temperature of the current weather hour and the melt of the snow cover.
#pragma once

struct model_state;

// Air temperature (degrees C) of the current weather hour.
double hmet_air_temperature(const model_state& ms);

// Melts snow (swe) into the overland depths over `seconds`; returns 1 while
// some snow is left and 0 when none is.
int snowmelt_step(model_state& ms, double seconds);
