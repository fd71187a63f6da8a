// Set-up of the storm-sewer and tile-drain network that the grid set-up
// calls. Both do nothing without the card storm_sewer; failures go through
// error_record.
#pragma once

struct file_handle;
struct sewer_view;

// Most superjunctions, superlinks and computational pipes in one superlink
// the solver takes.
inline constexpr int superlink_most_pipes = 1000;

// Reads the superlink network and grid-pipe files (opened in the two
// handles and closed again) and sets up the network arrays.
void init_superlink(const sewer_view& v, file_handle& network_file, file_handle& pipe_file);
// Finds the channel node and link of every superjunction that discharges to
// the channel (explicit channel routing).
void superlink_chan_connect(const sewer_view& v);
// Without explicit channel routing no stream takes a stream outlet's water:
// the first superjunction of type 999 stops the set-up, named with the card.
void refuse_stream_outlets(const sewer_view& v);
