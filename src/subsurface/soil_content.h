// The water content the soil of a cell holds near the surface, as the
// surface-moisture maps, the water-content series, the soil-moisture hot
// start and the basin averages give it, for the methods that keep no node
// at the surface (the Richards columns set it from their first node).
#pragma once

#include <cstddef>

#include "weather/lake_cells.h"

struct soil_record;

// Green-Ampt: the initial content with the water held behind the wetting
// front (the event's infiltration less what passed into the aquifer) spread
// over the soil-moisture depth, at most the porosity. A method with a soil
// zone: the upper part's water over that part's depth (soil_zone_layout.h),
// the upper soil's porosity when the zone has no depth (the table at the
// ground). Any other method: the cell's surf_theta as it stands.
double surface_content(const soil_record& s, std::size_t cell);

// surf_theta of every cell outside the lakes set to surface_content.
void follow_surface_contents(soil_record& s, int cells, const lake_cells& lakes);

// The mean of surf_theta over the cells outside the lakes; 0 without such cells.
double basin_surface_content(const soil_record& s, int cells, const lake_cells& lakes);
