// Channel-network lakes: the lake edge follows the volume along each lake's
// list of cells (flooding and releasing cells, taking their water), hourly
// lake evaporation, the booking of the volumes that crossed the lake borders,
// and the depth array of the depth maps.
#pragma once

#include "base/alloc.h"

struct channel_record;
struct channel_view;

// Updates every channel lake's extent from the volume change since the last
// update: a rising lake floods the next listed cells its level reaches (a
// level within 1e-7 m of a cell leaves it dry) and takes their overland
// water, which is also added to `inflow_acc` [lake] (m3), and lists the
// cell in lake_cells_taken for its sediment; a falling lake releases its
// last cells. new_flooded_grid marks the cells flooded (1) and released (-1)
// by this call. Once every listed cell is flooded the level
// rises over the fixed area, with a warning shown once per run. Returns
// false after the refusal of a lake reaching another lake's cell (reported,
// `own_message_code`).
bool chan_lake_extent(const channel_view& v, array1d<double>& inflow_acc);

// The level lake `lake` (1..num_lakes) stands at with the volume it holds
// now: its level moved along its listed cells by the volume changed since
// its extent was last updated, as chan_lake_extent would move it but
// without flooding a cell or taking its water (the lake takes them at its
// next update). What the lake output prints beside the volume.
double lake_level_of_volume(const channel_view& v, int lake);

// One weather hour of evaporation from every lake (air temperature C,
// relative humidity %, wind speed m/s), at most the lake's volume, booked
// in cumulative_lake_evap and lake_evap_total; then the extent update with
// lake_in_dv as the inflow accumulator.
bool chan_lake_evap(const channel_view& v, double air_temp, double rel_humidity, double wind_speed);

// Adds every channel lake's lake_in_dv and lake_out_dv to the run totals
// (ov_to_lakes_total, lakes_to_ov_total) and the event totals
// (vol_ov_to_lakes, vol_lakes_to_ov), then clears them. Whoever changes a
// lake's volume across its border (the overland routing beside it, the
// channel routing, the aquifer) leaves the volume there until this books it.
void book_chan_lake_exchange(channel_record& ch);

// out [cell] = overland depth, with the lake depth on flooded lake cells
// when `lakes_on`.
void lake_depth_for_output(const channel_view& v, bool lakes_on, array1d<double>& out);

// Evaporation (m3 in one hour) from a lake of surface area `area` (m2) at
// air temperature C, relative humidity % and wind speed m/s; never negative.
double chan_lake_evaporation(double area, double air_temp, double rel_humidity, double wind_speed);
