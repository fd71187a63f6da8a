// The soil-moisture zone of the infiltration methods that keep one around a
// moving water table: the storage coefficient the table sees, the
// zone fitted to the new table, and its water held within the contents the
// soil allows. Depths in cm; water handed to the aquifer goes to gw_recharge.
#pragma once

#include <cstddef>

#include "subsurface/soil_zone_layout.h"

struct groundwater_view;
struct soil_record;

// Water (cm) the drained column between the zone's base and a table
// `depth_cm` below the ground holds at its retained content.
double drained_column_water(const soil_record& soil, std::size_t cell, double depth_cm);

// The storage coefficient of every cell for the coming solution, from the
// depth of its table; keeps the heads in gw_head_old. False never (a value
// not above 0 is replaced by the aquifer porosity with a notice).
bool set_soil_zone_storage(const groundwater_view& v);

// The heads of the free cells placed where the water the solver moved with
// the coefficient it was given puts them: a table that crossed into a band of
// another coefficient holds that water at the crossing's rate.
void settle_heads_on_water(const groundwater_view& v);

// The soil zone of `cell` after the table moved from gw_head_old to elevgw:
// a table at the ground takes the zone's water, a rising table the water of
// the band it fills (each part's at its mean content, to the aquifer); a
// falling table fills the new unsaturated part with the retained contents
// from the aquifer; the drained column below the zone gains or gives its
// retained water.
void fit_soil_zone(const groundwater_view& v, std::size_t cell);

// The zone's mean content held between the residual and the saturated
// contents; the excess goes to the aquifer, the shortfall comes from it.
void bound_soil_zone(const groundwater_view& v, std::size_t cell);
