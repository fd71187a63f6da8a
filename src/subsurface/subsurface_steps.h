// Set-up and time-loop steps of soil water, evapotranspiration and groundwater
// (the weather step is in weather/weather_steps.h).
#pragma once

struct model_state;

void init_soil_state(model_state& ms);
void et_step(model_state& ms);
void infiltration_step(model_state& ms);
// Hourly with the card sacramento: the basin's infiltration since the last
// run enters the accounting with the weather hour's evapotranspiration as
// its demand; the outflow becomes sac_outflow_rate (m3/s), which the channel
// lateral inflow spreads over the stream pieces by their weights.
void sacramento_step(model_state& ms);
// True when the groundwater step runs in this pass.
bool groundwater_due(const model_state& ms);
void groundwater_step(model_state& ms);
// Clears the run's exfiltration totals and the infiltration step's running total.
void clear_soil_run_totals(model_state& ms);

// Services of the soil steps for event control.

// Carries every soil column of the Richards method over `seconds` of dry
// time; returns the evaporated depth summed over the cells (m).
double richards_column_step(model_state& ms, double seconds);
// Infiltration since the infiltration step last ran, over the cells (m3).
double soil_infiltration_since_step(const model_state& ms);
// The event start of the soil: resets the moisture state of the chosen
// infiltration method, the Richards initial volume and node count, and the
// basin-average initial soil water (init_soil_water).
void start_soil_event(model_state& ms);
// Infiltrated depth of the event over the cells (m3).
double soil_infiltrated_volume(const model_state& ms);
// The event end of the soil: recharge and direct evaporation volumes, the
// Richards balance (rich_* members) and final_soil_water.
void end_soil_event(model_state& ms);
// Water held by the Sacramento zones (m3), with the outflow not yet taken
// by the channels.
double sacramento_storage(const model_state& ms);
