// The driver's builder of the precipitation's view (surface/rainfall_view.h).
#pragma once

#include "run/model_state.h"
#include "surface/rainfall_view.h"

// Gathers the parts of the run's state that the precipitation works on into one view, which the
// set-up scan and time-loop steps build afresh on each call and hand to the surface's functions.
inline rainfall_view view_of_rainfall(model_state& ms) {
  // Values are matched by position, not name: swapping two of the same type would still compile
  // and cross them. Each bare ms fills its own slot, so none is a spare repeat.
  return {ms,
          ms.event_start_times,
          ms.num_events,
          ms.events_ended,
          ms.event_state,
          ms.event_number,
          ms.record_index,
          ms.record_count,
          ms.next_record_time,
          ms.uniform_rain_steps,
          ms.uniform_rain_start,
          ms.rain_falling,
          ms.event_in_progress,
          ms.ov_depth,
          ms.ov_dh,
          ms.olakes,
          ms.olake_step_needed,
          ms.lake_volume,
          ms.lake_rain_volume,
          ms.snow_swe,
          ms.precip_file_file,
          ms.optimize_file,
          ms.rux_summary_file,
          ms.long_term,
          ms.optim_location_peak,
          ms.optim_location_volume,
          ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms.project, ms.precip};
}
