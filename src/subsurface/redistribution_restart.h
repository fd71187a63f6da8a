// Restart of the soil moisture of Green-Ampt with redistribution during the
// time loop, when the overland point sources move the infiltration clock.
#pragma once

struct model_state;

// Not built yet.
void restart_redistribution_moisture(model_state& ms);
