// Set-up and event start and end of sediment.
#include "transport/transport_verbs.h"

#include "run/model_state.h"
#include "transport/chan_sed_steps.h"
#include "transport/overland_sediment.h"
#include "transport/transport_setup.h"
#include "transport/transport_steps.h"

namespace {

// ---- Sediment ----

using enum setup_phase;

// Overland sediment is initialised in the surface phase, the only set-up step listed here.
const setup_step sediment_setup[] = {{surface, init_overland_sediment}};

// The overland part depends on the soil erosion switch; the channel part is called either way,
// after it.
void sediment_start_event(model_state& ms) {
  if (ms.project.soil_erosion) settle_overland_sediment(ms);
  start_chan_sed_event(ms);
}

// Mirrors the start: overland first and only with erosion, then the channels.
void sediment_end_event(model_state& ms) {
  if (ms.project.soil_erosion) end_overland_sediment_event(ms);
  end_chan_sed_event(ms);
}

}  // namespace

const process_verbs sediment_verbs = {"sediment",           sediment_setup,     nullptr, nullptr,
                                      sediment_start_event, sediment_end_event, nullptr};
