// Set-up of the channel network, in the channel's two set-up phases
// (channel_verbs.cpp): with the networks (network, working arrays, hot start,
// location lists, grid-stream rows and columns, the two diagnostics files)
// and once the events are known (head boundary, initial channel volume,
// point-source file).
#pragma once

struct model_state;

// Reads the channel input file and prepares the network for the time loop
// (explicit channel routing only; nothing otherwise). Failures go through
// error_record; the set-up driver stops on them.
void init_channel(model_state& ms);

// Puts the stream head boundary depth at the outlet node (the last node of
// the last link): with a series, the depth is first taken from it at the
// current time. Returns 0.
int set_head_bound(model_state& ms);
