#include "calibration/calib_output.h"

#include <algorithm>
#include <cstdio>

#include "calibration/calibration_steps.h"
#include "run/error_record.h"
#include "run/model_state.h"
#include "run/progress.h"

void size_calib_output(calib_output& record, int events, int locations) {
  events = std::max(events, 0);
  locations = std::max(locations, 0);
  record.values_per_event = locations + 1;
  record.events = events;
  record.locations = locations;
  const std::size_t entries = static_cast<std::size_t>(events) * static_cast<std::size_t>(locations + 1) + 1;
  // Entries no event writes (an early stop, events after the first of a run
  // without long_term) stay invalid for the scoring.
  record.peaks.assign(entries, calib_unwritten_value);
  record.volumes.assign(entries, calib_unwritten_value);
  record.running_peaks.assign(static_cast<std::size_t>(locations) + 1, calib_unset_value);
  record.running_volumes.assign(static_cast<std::size_t>(locations) + 1, calib_unset_value);
}

bool store_calib_value(calib_output& record, int event, int location, double peak, double volume) {
  if (event < 1 || event > record.events) return false;
  if (location < 0 || location >= record.values_per_event) return false;
  const std::size_t k = calib_entry(event, record.values_per_event, location);
  if (k >= record.peaks.size() || k >= record.volumes.size()) return false;
  record.peaks[k] = peak;
  record.volumes[k] = volume;
  return true;
}

// Output locations whose peaks and volumes a trial scores: the sediment
// locations when the trial optimises sediment, else the hydrograph locations.
static int calib_location_count(const model_state& ms) {
  if (ms.optimize_sed) return ms.project.in_sed_loc_on ? ms.nsedloc : 0;
  return ms.project.in_hyd_location_on ? ms.nhyd : 0;
}

void alloc_calib_output(model_state& ms) {
  if (ms.optimize && ms.optimize_sed && !ms.chan_sediment)
    print_message(summary_log,
                  "Warning: OPTIMIZE_SED without channel sediment transport (explicit channel routing and "
                  "SOIL_EROSION): the wash-load peaks and volumes of the events stay 0.\n");
  if (!ms.optimize || ms.calib == nullptr) return;
  int locations = calib_location_count(ms);
  if (locations > max_calib_locations) {
    std::printf("Warning: %d output locations given; calibration scores the first %d.\n", locations,
                max_calib_locations);
    locations = max_calib_locations;
  }
  // A run without a precipitation file still has its one event.
  size_calib_output(*ms.calib, std::max(ms.num_events, 1), locations);
}
