// analyzer_view: what the output analyzers work on. Their list in the
// calibration record, writable. An analyzer file may name, by keyword, an
// array of another process to watch: the channel network's depths, areas
// and flows, and the channels' constituent tables. Those are read only,
// with the clock the reports are timed by; the driver builds the view
// (run/analyzer_view_of.h).
#pragma once

#include "calibration/calibration_record.h"
#include "channel/channel_record.h"
#include "base/run_clock.h"
#include "base/run_control.h"
#include "transport/constituents_record.h"

struct analyzer_view {
  calibration_record& calibration;
  const channel_record& channel;
  const constituents_record& constituents;
  const run_clock& clock;
  const run_control& control;  // super_quiet
};
