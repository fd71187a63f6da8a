// The end of an event: final volumes, the event's share of the run totals,
// the event mass balance, the event summary and, in calibration trials, the
// optimisation output line and the calibration record. The step itself,
// end_event, is declared in run/run_steps.h.
#pragma once

#include <string>

#include "run/water_ledger.h"

struct model_state;

// Cubic feet per cubic metre on the optimisation lines and in the
// calibration record (the console and hydrographs use cfs_factor).
inline constexpr double optim_cfs_factor = 35.32;

enum class balance_kind { overland_only, channel, channel_sacramento };

struct event_balance {
  bool totals_set = false;  // the event had water to balance; in and out below are its totals
  double in = 0.0;          // inputs plus initial stores
  double out = 0.0;         // outputs plus final stores
  double moved = 0.0;       // the water the event moved: inputs and outputs without the stores
  double error = 0.0;       // (in - out) / moved; 0 when the event had nothing to balance
};

// The event's mass conservation error over the rows of the ledger that
// belong to the kind's block (event_overland, event_channel or
// event_sacramento), taken against the water the event moved, positive when
// water was lost. Without channel routing the balance counts the overland
// stores; with channel routing also the channels, lakes and their exchanges;
// with Sacramento accounting also its zones, which take the infiltration.
event_balance event_mass_balance(const water_ledger& ledger, balance_kind kind);

// One line of the optimisation output file, with its line end: the event's
// number, outlet peak and volume, then each location's running peak and
// volume; in cubic feet when `cfs`, wash load when `sediment`.
std::string optimization_line(int event, double peak, double volume, const double* location_peaks,
                              const double* location_volumes, int locations, bool cfs, bool sediment);
