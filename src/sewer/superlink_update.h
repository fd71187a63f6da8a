// One update of the storm-sewer network over a step of the superlink clock:
// inlet capture and release at the cells, tile inflow, the hydraulics of the
// superlinks and superjunctions, the outlets onto cells and into streams,
// the network storage and one line of "superlink_flows.out".
#pragma once

struct model_state;
struct superlink_network;
struct superlink_work;

inline constexpr int superlink_update_failed = -1;

// Advances the network by dt seconds. `call` is 0 at the run's first update
// (which makes the solver state and starts the flow file). inlet_volume
// receives the water the inlets took from the cells (m3). Returns 0, or -1
// with a code pending in error_record.
int superlink_update(int call, double dt, model_state& ms, double& inlet_volume);

// Water stored in the network (m3), as the solver's continuity counts it: in
// every superlink the nodes' plan areas and the pipes, each half of a pipe at
// the flow area of its node's depth (an end node at a fixed head, with its
// half pipe, is the outfall's); and the water above the bottom of every
// superjunction that is not a fixed head.
double superlink_storage(const superlink_network& net, const superlink_work& w);

// Makes the solver state for the network and sets the run's starting state:
// heads at the junction bottoms, depths 0.0001 m, discharges 0. False with
// code 4000 stored when memory cannot be had.
bool start_superlink_work(superlink_network& net, superlink_work& w, int c_opt);
