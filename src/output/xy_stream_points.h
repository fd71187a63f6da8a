// Stream points of an inset model's XY boundary, tied to the channel links
// and nodes they fall on.
#pragma once

struct model_state;

// Attaches every stream boundary point of the XY input to its link and
// node. False after a refusal (reported).
bool attach_xy_stream_points(model_state& ms);
