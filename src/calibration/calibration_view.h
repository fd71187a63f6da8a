// calibration_view: what a calibration trial does inside a run. Its own
// record, writable (the running peaks and volumes of the calibration
// locations, and through it the trial's record); then, const, the event's
// and the locations' results it scores and the file of its output line.
// The driver builds it (run/calibration_view_of.h).
#pragma once

#include "calibration/calibration_record.h"
#include "output/output_record.h"
#include "output/run_files.h"
#include "base/cards.h"
#include "base/event_record.h"
#include "base/run_control.h"
#include "transport/sediment_record.h"

struct calibration_view {
  calibration_record& calibration;
  const run_files& files;          // the optimisation output file
  const run_control& control;      // qout_cfs
  const event_record& event;       // the event's number, count, peak and volume at the outlet
  const sediment_record& sediment; // the event's wash-load peak and volume
  const output_record& output;     // the hydrograph and sediment locations
  const project_cards& project;
};
