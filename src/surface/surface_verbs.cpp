// Set-up, event start and end, and the budget lines of precipitation (the
// overland flow's and the overland lakes' are the driver's:
// run/overland_verbs.cpp).
#include "surface/surface_verbs.h"

#include <algorithm>
#include <cstdio>

#include "run/event_end.h"
#include "run/event_start.h"
#include "run/model_state.h"
#include "surface/olake_inputs.h"
#include "surface/overland_inputs.h"
#include "surface/substep_control.h"
#include "surface/surface_steps.h"

namespace {

using enum setup_phase;

const setup_step precip_setup[] = {{events, init_precip_events}};

// ---- Precipitation ----

void precip_start_event(model_state& ms) {
  ms.rain_volume = 0.0;
  ms.chan_lake_rain_event = 0.0;
  // The intercepted volume is not reset here, so its value at the start is kept for
  // precip_end_event to take the event's share by difference.
  ms.intercept_at_event_start = ms.intercept_volume;
  ms.first_rain_pending = 1;
  ms.step_rain_sum = 0.0;
  ms.first_rain_minutes = 0.0;
  ms.rain_steps = 0;
  if (ms.interception && ms.intercept_storage)
    for (int j = 1; j <= ms.num_cells && j < static_cast<int>(ms.intercept_storage.size()); ++j)
      ms.intercept_storage[j] = 0.0;
}

// Needs the value stored by precip_start_event: 12 at the start and 15 at the end give 3 for the
// event.
void precip_end_event(model_state& ms) { ms.event_intercept_vol = ms.intercept_volume - ms.intercept_at_event_start; }

// Both volumes are zeroed in precip_start_event, so the budget covers the rain since the event
// began; it must be read before the next event starts.
void precip_budget(const model_state& ms, event_budget& b) {
  b.rain = ms.rain_volume;
  b.lake_rain = ms.chan_lake_rain_event;
}

}  // namespace

const process_verbs precip_verbs = {"precipitation",    precip_setup,     nullptr, nullptr,
                                    precip_start_event, precip_end_event, precip_budget};
