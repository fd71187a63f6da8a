// The driver's builder of the soil steps' view (subsurface/soil_view.h).
#pragma once

#include "run/model_state.h"
#include "subsurface/soil_view.h"

inline soil_view view_of_soil(model_state& ms) {
  // Values are matched by position, and each repeated ms fills a different slot, so a change to
  // the order of soil_view's members must be repeated here.
  return {ms,
          ms,
          ms.ov_depth,
          ms.ov_depth_old,
          ms.ov_active,
          ms.soil_cell_work,
          ms.cell_subsurface_mass,
          ms.gw_conc,
          ms.ov_contam_clocks,
          ms.mixing_layer_depth,
          ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms.project};
}
