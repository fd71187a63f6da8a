#include "output/xy_stream_points.h"

#include "run/model_state.h"

// Not built yet: the XY boundary cards are refused at set-up, so no run has
// stream boundary points to attach.
bool attach_xy_stream_points(model_state& ms) {
  (void)ms;
  return true;
}
