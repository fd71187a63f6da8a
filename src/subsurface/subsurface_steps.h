// Set-up and time-loop steps of soil water, evapotranspiration and groundwater
// (the weather step is in weather/weather_steps.h). The soil steps work on
// their view (soil_view.h), the groundwater step on its own
// (groundwater_view.h); the driver builds both and runs the steps from its
// tables (run/subsurface_verbs.h).
#pragma once

struct soil_record;
struct soil_view;
struct groundwater_view;

// Any of the four infiltration methods is on.
bool any_infiltration(const soil_record& soil);

// The soil state at the end of set-up (the events phase).
void init_soil_state(const soil_view& v);
void et_step(const soil_view& v);
void infiltration_step(const soil_view& v);
// Hourly with the card sacramento: the basin's infiltration since the last
// run enters the accounting with the weather hour's evapotranspiration as
// its demand; the outflow becomes sac_outflow_rate (m3/s), which the channel
// lateral inflow spreads over the stream pieces by their weights.
void sacramento_step(const soil_view& v);
// True when the groundwater step runs in this pass.
bool groundwater_due(const groundwater_view& v);
void groundwater_step(const groundwater_view& v);
// When the water table has reached the ground (the surface processes start
// again, from the driver): the evapotranspiration clock follows the
// infiltration clock and the soil state of a method that keeps a soil zone
// starts afresh from the zone (its row's surface_restart hook).
void restart_soil_at_surface(const soil_view& v);
// Clears the run's exfiltration totals and the infiltration step's running total.
void clear_soil_run_totals(const soil_view& v);

// Services of the soil steps for event control.

// Carries every soil column of the Richards method over `seconds` of dry
// time; returns the evaporated depth summed over the cells (m).
double richards_column_step(const soil_view& v, double seconds);
// Infiltration since the infiltration step last ran, over the cells (m3).
double soil_infiltration_since_step(const soil_view& v);
// The event start of the soil: resets the moisture state of the chosen
// infiltration method, the Richards initial volume and node count, and the
// basin-average initial soil water (init_soil_water).
void start_soil_event(const soil_view& v);
// Infiltrated depth of the event over the cells (m3).
double soil_infiltrated_volume(const soil_view& v);
// The event end of the soil: recharge and direct evaporation volumes, the
// Richards balance (rich_* members) and final_soil_water.
void end_soil_event(const soil_view& v);
// Water held by the Sacramento zones (m3), with the outflow not yet taken
// by the channels.
double sacramento_storage(const soil_view& v);
