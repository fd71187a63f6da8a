// The driver's builder of the overland set-up readers' view
// (surface/overland_setup_view.h).
#pragma once

#include "run/model_state.h"
#include "surface/overland_setup_view.h"

inline overland_setup_view view_of_overland_setup(model_state& ms) {
  return {ms, ms, ms, ms, ms, ms, ms, ms, ms, ms.project};
}
