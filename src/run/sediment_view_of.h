// The driver's builder of the sediment steps' view of the run.
#pragma once

#include "run/model_state.h"
#include "transport/sediment_view.h"

inline sediment_view view_of_sediment(model_state& ms) {
  return {ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms.project, ms.general};
}
