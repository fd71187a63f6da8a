// Sacramento weights of the stream cells: the share of each stream piece in
// the Sacramento channel inflow.
#pragma once

struct model_state;

// Fills gst_sac_weight of the grid-stream tables when the Sacramento
// accounting is on.
void calc_sac_weights(model_state& ms);
