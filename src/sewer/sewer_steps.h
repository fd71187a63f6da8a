// Time-loop step of the storm-sewer network.
#pragma once

struct sewer_view;

// The longest interval (s) over which the network takes the surface's water
// as one inflow. A longer step is taken in slices of at most this length,
// the surface routing and the network one slice after the other, so that the
// inlets take the water the cells hold at each slice and the pipes see the
// storm's inflow rise and fall within the step (the driver's coupling,
// run/sewer_coupling.cpp). A minute: the step at which the network's peaks
// stand within a few per cent of a 10 s run's.
inline constexpr double superlink_coupling_s = 60.0;

// When the network's clock is due: the overland discharge at the inlet
// cells, the tile drains' groundwater inflow, one update of the network
// (superlink_update) and its bookings. The water the update passed with the
// cells waits in sl_cell_depth, and sl_to_grid_flag and sl_to_stream_flag say
// whether the outlets fed the cells or a stream, for the driver's exchange
// that follows this step.
void superlink_step(const sewer_view& v);
