/*
 * Each step taking the model state forwards to its overload for weather views.
 */
#include "run/weather_rows.h"

#include "run/weather_view_of.h"
#include "weather/weather_steps.h"

void hmet_step(model_state& ms) { hmet_step(view_of_weather(ms)); }

void frozen_ground_step(model_state& ms) { frozen_ground_step(view_of_weather(ms)); }
