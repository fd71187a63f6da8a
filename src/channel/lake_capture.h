// Channel lakes over the stream nodes: a lake that floods every cell of a
// node takes the node (its water joins the lake and the link ends above it);
// a node whose cells are all dry again comes back, filled to the lake level.
// A link that loses all its nodes is overtaken by the lake.
#pragma once

struct channel_network;
struct channel_state;

// Share of every node's length inside a channel lake, from the grid-stream
// pieces and the lake mask, into st.pct_flooded.
void flooded_shares(const channel_network& net, channel_state& st);

// One capture and release pass over the network (st.status_node must be
// allocated). Returns false after a reported failure (`own_message_code`).
bool lake_capture_release(channel_network& net, channel_state& st);
