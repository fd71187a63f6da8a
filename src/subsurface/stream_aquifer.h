// Exchange of water between the aquifer and the streams and channel lakes.
#pragma once

struct model_state;

// Seepage of every stream node and lake cell for the routing; returns 0
// (no exchange), 1 (the aquifer feeds a stream) or 2 (a still channel loses
// water).
int calc_qriv(model_state& ms);
