// The verbs of the precipitation (base/process_verbs.h) and its steps of the
// time loop: the driver builds the precipitation's view
// (surface/rainfall_view.h) and runs the step on it.
#pragma once

#include "base/process_verbs.h"

struct model_state;

extern const process_verbs precip_verbs;

// The set-up scan of the event file; a long-term run reads the period of its
// weather data first.
void init_precip_events(model_state& ms);

// True when an event starts in this pass (read_precip_event loads it).
bool precip_event_due(model_state& ms);
// Loads the event that is due; a long-term run first ends the event still
// open (the run's event end, every process's end verb).
void read_precip_event(model_state& ms);
void update_precip(model_state& ms);
void apply_precip(model_state& ms);
