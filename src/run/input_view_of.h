// The driver's builders of what the shared set-up readers work on: their
// view (input/input_view.h) and the run's stream network for the stream
// tables (input/stream_tables.h).
#pragma once

#include <span>

#include "input/input_view.h"
#include "input/stream_tables.h"
#include "run/model_state.h"

inline input_view view_of_input(model_state& ms) {
  return {ms.map_header, ms.time_series_index, ms.time_series_index_loaded, ms, ms, ms};
}

// The channel network's links, their node counts and the largest count.
inline stream_network stream_network_of(const model_state& ms) {
  stream_network net;
  net.links = ms.num_links;
  net.max_nodes = ms.max_link_nodes;
  net.node_counts = std::span<const int>(ms.nx.data(), ms.nx.size());
  return net;
}
