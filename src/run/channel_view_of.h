// The driver's builder of the channel network's view of the run.
#pragma once

#include "channel/channel_view.h"
#include "run/model_state.h"

// The braces fill channel_view by position, so the order of the entries must follow the order of
// its members; the repeated ms entries each initialise a further member from the same run state.
inline channel_view view_of_channel(model_state& ms) {
  return {ms,
          ms.ov_depth,
          ms.outlet_discharge,
          ms.event_outlet_vol,
          ms.tot_outlet_vol,
          ms.sac_run.routed_volume,
          ms.gw_river_vol,
          ms.lake_source,
          ms.gwbound,
          ms.chan_point_mass_flux,
          ms.chan_outlet_volume,
          ms.lake_cell_gw_volume,
          ms.optim_location_volume,
          ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms.project};
}
