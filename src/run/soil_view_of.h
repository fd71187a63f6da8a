// The driver's builder of the soil steps' view (subsurface/soil_view.h).
#pragma once

#include "run/model_state.h"
#include "subsurface/soil_view.h"

inline soil_view view_of_soil(model_state& ms) {
  return {ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms.project};
}
