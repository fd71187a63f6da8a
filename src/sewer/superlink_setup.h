// Set-up of the storm-sewer and tile-drain network that the grid set-up
// calls. Both do nothing without the card storm_sewer; failures go through
// error_record.
#pragma once

struct model_state;

// Most superjunctions, superlinks and computational pipes in one superlink
// the solver takes.
inline constexpr int superlink_most_pipes = 1000;

// Reads the superlink network and grid-pipe files and sets up the network arrays.
void init_superlink(model_state& ms);
// Finds the channel node and link of every superjunction that discharges to
// the channel (explicit channel routing).
void superlink_chan_connect(model_state& ms);
// Without explicit channel routing no stream takes a stream outlet's water:
// the first superjunction of type 999 stops the set-up, named with the card.
void refuse_stream_outlets(model_state& ms);
