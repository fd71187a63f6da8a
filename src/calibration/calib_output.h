// The calibration record: what one calibration trial learns from its run.
// The trial creates it, hands it to run_simulation, and scores the trial
// from it afterwards; the run's calibration record only points at it.
#pragma once

#include <cstddef>
#include <vector>

// Value of a running peak or volume that no event has set yet.
inline constexpr double calib_unset_value = -999.99;
// Value of a table entry that no event has written: the scoring treats it
// as invalid.
inline constexpr double calib_unwritten_value = -1.0;

struct calib_output {
  // Values per event K: the outlet plus one per output location.
  int values_per_event = 0;
  int events = 0;     // events the peak and volume tables hold
  int locations = 0;  // output locations with running values
  // Simulated peak and volume of event e (1..events) at location m
  // (0 = outlet): entry calib_entry(e, K, m). Entry 0 is not used; entries
  // start at calib_unwritten_value.
  std::vector<double> peaks;
  std::vector<double> volumes;
  // The current event's running peak and volume per location 1..locations.
  std::vector<double> running_peaks;
  std::vector<double> running_volumes;
};

// Entry (e - 1) K + m + 1 of event e and location m with K values per event.
inline std::size_t calib_entry(int event, int values_per_event, int location) {
  return static_cast<std::size_t>(event - 1) * static_cast<std::size_t>(values_per_event) +
         static_cast<std::size_t>(location) + 1;
}

// Sizes the record for `events` events and `locations` output locations:
// tables of events x (locations + 1) entries plus the unused entry 0, all
// calib_unwritten_value, and running values at calib_unset_value.
void size_calib_output(calib_output& record, int events, int locations);

// Stores a peak and volume for event e at location m. False, and nothing
// stored, when the entry lies outside the record (an event or a location
// the record was not sized for).
bool store_calib_value(calib_output& record, int event, int location, double peak, double volume);
