// The steps of a calibration trial inside a run, on the trial's view.
#pragma once

#include <string>

struct calibration_view;

// Set-up: sizes the trial's record by the events and the output locations
// (and warns when a wash-load trial has no channel sediment to score).
void alloc_calib_output(const calibration_view& v);
// At an event's start: the running peaks and volumes of the calibration
// locations start afresh.
void calibration_start_event(const calibration_view& v);
// After the event summary: the trial's line of the optimisation output and
// its record.
void calibration_end_event(const calibration_view& v);

// Cubic feet per cubic metre on the optimisation lines and in the
// calibration record (the console and hydrographs use cfs_factor).
inline constexpr double optim_cfs_factor = 35.32;

// One line of the optimisation output file, with its line end: the event's
// number, outlet peak and volume, then each location's running peak and
// volume; in cubic feet when `cfs`, wash load when `sediment`.
std::string optimization_line(int event, double peak, double volume, const double* location_peaks,
                              const double* location_volumes, int locations, bool cfs, bool sediment);
