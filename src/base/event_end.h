// The end of an event: final volumes, the event's share of the run totals,
// the event mass balance, the event summary and, in calibration trials, the
// optimisation output line and the calibration record. The step itself,
// end_event, is declared in run/run_steps.h.
#pragma once

#include <string>

#include "base/water_ledger.h"

enum class balance_kind { overland_only, channel, channel_sacramento };

struct event_balance {
  bool totals_set = false;  // the event had water to balance; in and out below are its totals
  double in = 0.0;          // inputs plus initial stores
  double out = 0.0;         // outputs plus final stores
  double moved = 0.0;       // the water the event moved: inputs and outputs without the stores
  double error = 0.0;       // (in - out) / moved; 0 when the event had nothing to balance
};

