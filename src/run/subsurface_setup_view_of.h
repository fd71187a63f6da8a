// The driver's builder of the subsurface set-up readers' view
// (subsurface/subsurface_setup_view.h).
#pragma once

#include "run/model_state.h"
#include "subsurface/subsurface_setup_view.h"

inline subsurface_setup_view view_of_subsurface_setup(model_state& ms) {
  return {ms, ms, ms, ms, ms, ms.project.aquifer_delta_z, ms, ms, ms, ms.project, ms.general};
}
