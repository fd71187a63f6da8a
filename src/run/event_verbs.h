// The verbs of event control itself: at an event's end, the event's outlet
// totals and its water balance over every process's budget lines
// (base/process_verbs.h).
#pragma once

#include "base/event_end.h"
#include "base/process_verbs.h"

struct model_state;

extern const process_verbs event_verbs;

// Snow water on the cells (swe x cell area), leaving out cells under a
// channel lake (m3).
double snow_water_volume(const model_state& ms);

// The event's mass conservation error over the rows of the ledger that
// belong to the kind's block (event_overland, event_channel or
// event_sacramento), taken against the water the event moved, positive when
// water was lost. Without channel routing the balance counts the overland
// stores; with channel routing also the channels, lakes and their exchanges;
// with Sacramento accounting also its zones, which take the infiltration.
event_balance event_mass_balance(const water_ledger& ledger, balance_kind kind);

