// Set-up readers of soil water, evapotranspiration and groundwater, run at
// their set-up phases (run/subsurface_verbs.cpp). Each takes the set-up's
// view (or the soil's view), reads its own cards, does nothing when they are
// absent and reports failures through error_record.
#pragma once

struct subsurface_setup_view;
struct soil_view;

// Soil parameters of the infiltration method (1 to 4); sets
// richards_max_nodes for the Richards method.
void init_soil_params(const subsurface_setup_view& v);
// Groundwater boundary, aquifer and well set-up (card gw_simulation).
void init_groundwater(const subsurface_setup_view& v);
// A water table above the ground (card water_table) returns what it holds
// above the ground as ponded water, once, and stands at the ground; the cells
// outside the lakes only. Names the cells' count and the volume in the
// summary file; returns the volume (m3).
double pond_table_above_ground(const soil_view& v);
// Sacramento parameter file and initial zone contents (card sacramento).
void init_sacramento(const soil_view& v);
// Soil-moisture hot-start map (card read_sm_hotstart): the water content of
// every cell replaces the initial one of the method, exactly as read.
void load_sm_hotstart(const subsurface_setup_view& v);

// The parts of init_soil_params, in their order; each returns false after
// it has stopped the run.
// Area reduction factors (card area_reduction, or the AREA_REDUCTION table):
// 1 - the reduction read, which must lie in 0..1.
bool init_area_reduction(const subsurface_setup_view& v);
// Evapotranspiration parameter maps (long-term runs) and the initial
// moisture (card moisture, or the GREEN_AMPT_INITIAL_SOIL_MOISTURE table).
bool init_et_params(const subsurface_setup_view& v);
// Water table (card water_table) and, with groundwater, the aquifer bottom,
// which may not stand at or above the ground.
bool init_water_table(const subsurface_setup_view& v);
