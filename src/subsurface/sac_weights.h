// Sacramento weights of the stream cells: the share of each stream piece in
// the Sacramento channel inflow.
#pragma once

#include "input/setup_notice.h"

struct channel_record;
struct grid_record;
struct project_cards;
struct soil_record;

// What the weights are made from and land in.
struct sac_weight_inputs {
  soil_record& soil;  // the stream cells' count and share of the indices
  // Writes gst_sac_weight: the weights belong to the grid-stream tables.
  channel_record& channel;
  const grid_record& grid;
  const project_cards& project;
  notice_target notices;
};

// Fills gst_sac_weight of the grid-stream tables when the Sacramento
// accounting is on: each piece's share of the stream length (node spacing x
// its share of the node), times, with the card topo_index, its cell's share
// of the stream cells' topographic indices; the weights sum to 1 and their
// sum is noted ("Sac Weights: 1.000000"). Refused (`own_message_code`, naming the
// grid-stream file): stream cells whose indices sum to 0, a piece of weight
// 0 with the index, pieces without length.
void calc_sac_weights(const sac_weight_inputs& in);
