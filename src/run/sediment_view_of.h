// The driver's builder of the sediment steps' view of the run.
#pragma once

#include "run/model_state.h"
#include "transport/sediment_view.h"

inline sediment_view view_of_sediment(model_state& ms) {
  return {ms,
          ms.outlet_sed_volume,
          ms.ov_sed_vol_qsx,
          ms.ov_sed_vol_qsy,
          ms.in_sed_loc_file,
          ms.sed_location_out_file,
          ms, ms, ms, ms, ms, ms, ms, ms, ms, ms.project, ms.general};
}
