// Set-up of the grid-stream connection: the node-spacing check of the links
// with a section, every computational node placed in a cell, and the grid
// row and column of every piece's cell.
#pragma once

#include <string>

#include "base/alloc.h"

struct channel_view;
struct channel_network;

// Refuses (reported, `own_message_code`) a link with a section whose node spacing is
// below 1e-4 m. Returns false after the refusal.
bool node_spacing_usable(const channel_network& net);

// The first computational node of a routed link (links in order, nodes
// upstream first) that no piece of the grid-stream tables places in a cell
// with a share above 0: the land's water would never reach it. Link 0 when
// every node lies in a cell.
struct node_place {
  int link = 0, node = 0;
};
node_place first_node_in_no_cell(const channel_network& net);
// Refuses (reported, `own_message_code`) the first such node, naming the
// channel input file, the link and node, and the grid-stream file.
bool every_node_in_a_cell(const channel_network& net, const std::string& grid_stream_file);

// Fills net.gst.gst_row and gst_col ([stream cell][piece]) with the row and
// column of the cell numbered gst_gnum in `mask` (cell numbers over
// [0..rows + 1][0..cols + 1]). Returns false when the tables cannot be had.
bool build_grid_stream_rows(channel_network& net, const array2d<int>& mask, int rows, int cols);

// The three of the above for the run; false after a refusal.
bool init_grid_stream(const channel_view& v);
