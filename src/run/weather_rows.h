// The weather's rows of the time loop: each builds the weather's view and
// runs its step (weather/weather_steps.h).
#pragma once

struct model_state;

void hmet_step(model_state& ms);
void frozen_ground_step(model_state& ms);
