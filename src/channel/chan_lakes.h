// Channel-network lakes: the lake edge follows the volume along each lake's
// list of cells (flooding and releasing cells, taking their water), hourly
// lake evaporation, and the depth array of the depth maps.
#pragma once

#include "run/alloc.h"

struct model_state;

// Updates every channel lake's extent; the water of newly flooded cells is
// added to `inflow_acc` [lake] (m3). Returns false after the lake-merge
// refusal (reported, code 4000).
bool chan_lake_extent(model_state& ms, array1d<double>& inflow_acc);

// One weather hour of evaporation from every lake (air temperature C,
// relative humidity %, wind speed m/s), then the extent update.
bool chan_lake_evap(model_state& ms, double air_temp, double rel_humidity, double wind_speed);

// out [cell] = overland depth, with the lake depth on flooded lake cells
// when `lakes_on`.
void lake_depth_for_output(const model_state& ms, bool lakes_on, array1d<double>& out);

// Evaporation (m3 in one hour) from a lake of surface area `area` (m2) at
// air temperature C, relative humidity % and wind speed m/s; never negative.
double chan_lake_evaporation(double area, double air_temp, double rel_humidity, double wind_speed);
