// One update of the storm-sewer network over a step of the superlink clock:
// inlet capture and release at the cells, tile inflow, the hydraulics of the
// superlinks and superjunctions, the outlets onto cells and into streams,
// the network storage and one line of "superlink_flows.out".
#pragma once

struct sewer_view;
struct superlink_network;
struct superlink_work;

// Advances the network by dt seconds. `call` is 0 at the run's first update
// (which makes the solver state and starts the flow file). The inlets,
// releases and outlets change the network's copy of its cells' depths
// (sl_cell_depth, taken from the overland depths when dt > 0, which sets
// sl_cells_taken); the driver's exchange puts it back. inlet_volume
// receives the water the inlets took from the cells (m3). True, or false
// with a code pending in error_record.
bool superlink_update(int call, double dt, const sewer_view& v, double& inlet_volume);

// Makes the solver state at the run's first update (nothing once it is
// made) and books the water the network then holds, the film of its dry
// nodes and pipes, in sl_storage and sl_storage_made. False with a code
// pending in error_record.
bool open_superlink_work(const sewer_view& v);

// Water stored in the network (m3): every pipe over its length, each half
// at the water of its node (a surcharged pipe holds its slot too), every
// node over its plan area, and every superjunction that is not a fixed head
// over its plan area above its bottom.
double superlink_storage(const superlink_network& net, const superlink_work& w);

// The water an end node of superlink l holds with its half of the end pipe
// (m3). At a fixed head this is what lies between the end pipe's discharge
// and the outfall: what it gains or loses is the difference between the two.
double superlink_end_storage(const superlink_network& net, const superlink_work& w, int l, bool upstream);

// Makes the solver state for the network and sets the run's starting state:
// heads at the junction bottoms, depths 0.0001 m, discharges 0. False with
// code 4000 stored when memory cannot be had. With `computational` the
// tables hold the computational pipes (superlink_cnodes, dxc) as the reader
// leaves them; without it the pipes as read, whose lengths dx become dxc.
bool start_superlink_work(superlink_network& net, superlink_work& w, bool computational);
