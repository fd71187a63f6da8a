// Exchange between the overland cells and the stream nodes that lie in them,
// once per channel step before the routing.
#pragma once

struct model_state;

// Submergence factor of a broad-crested weir for a head ratio x.
double weir_submergence_factor(double x);

// Moves water between the cells and the nodes over dt seconds, as lateral
// inflow qlat per unit length and a change of the cells' overland depth.
// Returns the volume moved into the channels (m3; outflows negative).
double chan_lateral_inflow(model_state& ms, double dt);
