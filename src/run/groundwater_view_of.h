// The driver's builder of the groundwater step's view (subsurface/groundwater_view.h).
#pragma once

#include "run/model_state.h"
#include "subsurface/groundwater_view.h"

inline groundwater_view view_of_groundwater(model_state& ms) {
  return {ms, ms, ms, ms, ms, ms, ms, ms, ms.project};
}
