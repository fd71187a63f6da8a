// The steps of a calibration trial inside a run, on the trial's view.
#pragma once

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
