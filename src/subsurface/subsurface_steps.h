// Set-up and time-loop steps of soil water, evapotranspiration and groundwater.
#pragma once

struct model_state;

void init_soil_state(model_state& ms);
void et_step(model_state& ms);
void hmet_step(model_state& ms);
void infiltration_step(model_state& ms);
void sacramento_step(model_state& ms);
void groundwater_step(model_state& ms);
// Clears the run's exfiltration totals and the infiltration step's running total.
void clear_soil_run_totals(model_state& ms);
