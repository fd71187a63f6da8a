// The driver's builder of the constituent set-up readers' view
// (transport/constituents_setup_view.h).
#pragma once

#include "run/model_state.h"
#include "transport/constituents_setup_view.h"

inline constituents_setup_view view_of_constituents_setup(model_state& ms) {
  return {ms,
          ms.top_layer_depth,
          ms.THETA,
          ms.map_header,
          ms.time_series_index,
          ms.time_series_index_loaded,
          ms, ms, ms, ms, ms, ms, ms, ms, ms.project, ms.general};
}
