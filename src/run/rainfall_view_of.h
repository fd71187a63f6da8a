// The driver's builder of the precipitation's view (surface/rainfall_view.h).
#pragma once

#include "run/model_state.h"
#include "surface/rainfall_view.h"

inline rainfall_view view_of_rainfall(model_state& ms) {
  return {ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms.project, ms.precip};
}
