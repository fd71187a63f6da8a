#include "channel/chan_lakes.h"

#include "run/model_state.h"

// Not built yet.
bool chan_lake_extent(model_state& ms, array1d<double>& inflow_acc) { return true; }

// Not built yet.
bool chan_lake_evap(model_state& ms, double air_temp, double rel_humidity, double wind_speed) { return true; }

// Not built yet.
void lake_depth_for_output(const model_state& ms, bool lakes_on, array1d<double>& out) {}
