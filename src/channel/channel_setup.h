// Set-up of the channel network, in the channel's two set-up phases (the
// driver's run/channel_verbs.cpp, which runs the other processes' parts of
// the network's set-up between these): with the networks (network,
// structures, working arrays, hot start, grid-stream rows and columns, the
// two diagnostics files) and once the events are known (head boundary,
// initial channel volume, point-source file).
#pragma once

#include <string>

struct channel_record;
struct channel_view;
struct file_handle;

// Reads the channel input file and, with grid-stream links, the grid-stream
// file, and checks the structures (explicit channel routing only). False
// when the set-up stops here: failures go through error_record.
bool read_channel_network(const channel_view& v, const std::string& input_file, const std::string& grid_stream_file);

// Once the channel sediment is set up: the lakes' initial volume, the
// working arrays, the hot start (read from its opened file, when the card
// asks for one) and the count of head links. False after a reported
// failure.
bool prepare_channel_network(const channel_view& v, file_handle& hotstart_file);

// Puts the stream head boundary depth at the outlet node (the last node of
// the last link): with a series, the depth is first taken from it at `now`
// (Julian days). Returns 0.
int set_head_bound(channel_record& ch, double now);
