// The one choice of the overland routing: the scheme of the card overtype
// and the lakes it routes beside.
#pragma once

#include "surface/routing_state.h"

struct overland_view;

// The scheme of the run: overtype 1 explicit, 3 ADE-PC, anything else ADE.
overland_scheme overland_scheme_of(const overland_view& v);

// The lakes the run's routing goes beside. The channel network's lakes come
// first: their levels belong to the channel step, which needs every volume
// that crosses their borders; with them, overland lakes route as plain cells.
lake_kind overland_lakes_of(const overland_view& v);

// Routes the overland water of one interval of dt seconds by the run's
// scheme and lakes. Returns the volume (m3) that left at the outlet cell
// (0 with channel routing), or -1 after a failure the routing reported.
double route_overland(const overland_view& v, double dt);
