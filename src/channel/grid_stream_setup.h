// Set-up of the grid-stream connection: the node-spacing check of the links
// with a section and the grid row and column of every piece's cell.
#pragma once

#include "base/alloc.h"

struct channel_view;
struct channel_network;

// Refuses (reported, `own_message_code`) a link with a section whose node spacing is
// below 1e-4 m. Returns false after the refusal.
bool node_spacing_usable(const channel_network& net);

// Fills net.gst.gst_row and gst_col ([stream cell][piece]) with the row and
// column of the cell numbered gst_gnum in `mask` (cell numbers over
// [0..rows + 1][0..cols + 1]). Returns false when the tables cannot be had.
bool build_grid_stream_rows(channel_network& net, const array2d<int>& mask, int rows, int cols);

// Both of the above for the run; false after a refusal.
bool init_grid_stream(const channel_view& v);
