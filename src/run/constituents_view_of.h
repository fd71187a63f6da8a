// The driver's builder of the constituent steps' view
// (transport/constituents_view.h).
#pragma once

#include "run/model_state.h"
#include "transport/constituents_view.h"

inline constituents_view view_of_constituents(model_state& ms) {
  return {ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms.project, ms.general};
}
