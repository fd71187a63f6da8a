// Set-up and time-loop steps of sediment, contaminant and nutrient transport.
#pragma once

struct model_state;

void init_soil_constituents(model_state& ms);
void soil_contam_step(model_state& ms);
void sed_contam_step(model_state& ms);
void ov_contam_sources_step(model_state& ms);
void ov_contam_transport_step(model_state& ms);
void chan_sed_contam_step(model_state& ms);
void chan_contam_sources_step(model_state& ms);
void chan_contam_transport_step(model_state& ms);
