// The driver's builder of the overland view (surface/overland_view.h).
#pragma once

#include "run/model_state.h"
#include "surface/overland_view.h"

// Built afresh at each call by the overland and lake steps, the point sources and the surface
// rescan; entries match overland_view's slots by position.
inline overland_view view_of_overland(model_state& ms) {
  return {ms, ms.olakes, ms.oland_lake_new, ms.olake_step_needed, ms.olake_inflow_total, ms.olake_outflow_total,
          ms.olake_vol_at_event_ends, ms.lake_volume, ms.lake_in_dv, ms.lake_out_dv, ms, ms, ms, ms, ms, ms, ms, ms,
          ms, ms, ms.project, ms.general};
}
