// Set-up of the channel network that the grid set-up calls.
#pragma once

struct model_state;

// Reads the channel input file and builds the links, nodes and channel lakes
// (explicit channel routing only); channel sediment arrays when
// ms.chan_sediment is set. Failures go through error_record.
void init_channel(model_state& ms);
