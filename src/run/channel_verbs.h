// The channel network's verbs (base/process_verbs.h) and its time-loop steps,
// run by the driver: each builds the network's view of the run
// (run/channel_view_of.h) and runs the other processes' parts of the
// network's set-up and step beside the channel's own.
#pragma once

#include "base/process_verbs.h"

extern const process_verbs channel_verbs;

// The channel step (channel/channel_steps.h); then the storm sewer's outflow
// volumes the routing took are cleared.
void channel_step(model_state& ms);
// Reads the next blocks of the channel point-source file whose dates have come.
void chan_point_input_step(model_state& ms);
// A step the surface takes in slices (channel/channel_steps.h): the seconds
// of the channel step that ends with it (0: none takes the slices' lateral
// inflow), and one slice's lateral inflow gathered for it.
double sliced_channel_step_s(model_state& ms, double start, double end);
void gather_lateral_inflow(model_state& ms, double slice_s, double step_s);
