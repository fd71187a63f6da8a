// Exchange between the overland cells and the stream nodes that lie in them,
// once per channel step before the routing.
#pragma once

struct channel_view;

// Submergence factor of a broad-crested weir for a head ratio x.
double weir_submergence_factor(double x);

// Moves water between the cells and the nodes over dt seconds, as lateral
// inflow qlat per unit length and a change of the cells' overland depth;
// the nodes' own state is left to the routing that applies qlat. `share` is
// the part of the channel step that dt is (1 for the whole step): qlat
// gains the flows times it, so that the routing, which applies qlat over
// the whole step, moves the volumes of dt. A cell gives at most the water
// it holds; an overbank outflow takes at most 1 % per step (share x 1 % over
// dt) of the water above the level it spills from, and never raises
// the cell above the node's water surface. Pieces in a channel lake, on a
// captured node or on a link that is not routed exchange nothing. With the
// Sacramento accounting on, every piece also takes its weight's share of the
// Sacramento outflow. Returns the volume moved into the channels (m3;
// outflows negative).
double chan_lateral_inflow(const channel_view& v, double dt, double share);
