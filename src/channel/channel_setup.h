// Set-up of the channel network: the part the grid set-up calls (network,
// working arrays, hot start, location lists, grid-stream rows and columns,
// the two diagnostics files) and the part the run driver calls later (head
// boundary, initial channel volume, point-source file).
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
