// Sacramento weights of the stream cells: the share of each stream piece in
// the Sacramento channel inflow.
#pragma once

struct model_state;

// Fills gst_sac_weight of the grid-stream tables when the Sacramento
// accounting is on: each piece's share of the stream length (node spacing x
// its share of the node), times, with the card topo_index, its cell's share
// of the stream cells' topographic indices; the weights sum to 1 and their
// sum is noted ("Sac Weights: 1.000000"). Refused (`own_message_code`, naming the
// grid-stream file): stream cells whose indices sum to 0, a piece of weight
// 0 with the index, pieces without length.
void calc_sac_weights(model_state& ms);
