// Time-loop step of the storm-sewer network.
#pragma once

struct sewer_view;

// When the network's clock is due: the overland discharge at the inlet
// cells, the tile drains' groundwater inflow, one update of the network
// (superlink_update) and its bookings. The water the update passed with the
// cells waits in sl_cell_depth, and sl_to_grid_flag and sl_to_stream_flag say
// whether the outlets fed the cells or a stream, for the driver's exchange
// that follows this step.
void superlink_step(const sewer_view& v);
