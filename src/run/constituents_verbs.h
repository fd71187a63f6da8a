// The verbs of contaminant and nutrient transport (base/process_verbs.h) and
// their time-loop steps, run by the driver: each builds the constituent
// steps' view of the run (run/constituents_view_of.h).
#pragma once

#include "base/process_verbs.h"

extern const process_verbs constituents_verbs;

// The time-loop steps of the constituents (transport/transport_steps.h).
void soil_contam_step(model_state& ms);
void sed_contam_step(model_state& ms);
void ov_contam_sources_step(model_state& ms);
void ov_contam_transport_step(model_state& ms);
void chan_sed_contam_step(model_state& ms);
void chan_contam_sources_step(model_state& ms);
void chan_contam_transport_step(model_state& ms);
