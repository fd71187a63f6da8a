// Restart of the soil moisture of Green-Ampt with redistribution: at every
// event start, and during the time loop when the overland point sources
// move the infiltration clock of a dry period.
#pragma once

#include <cstddef>

struct soil_record;

// The method's state of one cell afresh: the step markers and the pulse and
// event infiltration at 0, the wetted profile at the initial content.
void restart_redistribution_cell(soil_record& soil, std::size_t cell);
// Every cell 1..num_cells afresh.
void restart_redistribution_moisture(soil_record& soil, int num_cells);
