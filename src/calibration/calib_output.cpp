/*
 * Sizes the trial's record and stores event results in it by event and location, with bounds
 * checked on each store.
 */
#include "calibration/calib_output.h"

#include <algorithm>

void size_calib_output(calib_output& record, int events, int locations) {
  events = std::max(events, 0);
  locations = std::max(locations, 0);
  record.values_per_event = locations + 1;
  record.events = events;
  record.locations = locations;
  // For 3 events and 2 locations this is 3 x 3 + 1 = 10, and the last value, event 3 at location
  // 2, is entry 9.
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
  // Without this test, location 3 of event 1 in that example would land on entry 4, the outlet of
  // event 2.
  if (location < 0 || location >= record.values_per_event) return false;
  const std::size_t k = calib_entry(event, record.values_per_event, location);
  if (k >= record.peaks.size() || k >= record.volumes.size()) return false;
  record.peaks[k] = peak;
  record.volumes[k] = volume;
  return true;
}
