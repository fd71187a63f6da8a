// The driver's builder of the channel network's view of the run.
#pragma once

#include "channel/channel_view.h"
#include "run/model_state.h"

inline channel_view view_of_channel(model_state& ms) {
  return {ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms.project};
}
