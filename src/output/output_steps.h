// Set-up and time-loop steps of the outputs and couplings.
#pragma once

struct model_state;

void open_run_files(model_state& ms);
void setup_map_outputs(model_state& ms);
void setup_contaminant_maps(model_state& ms);
void setup_contaminant_channel_outputs(model_state& ms);
void init_coupling_exchange(model_state& ms);
void setup_xy_outputs(model_state& ms);
void event_exchange(model_state& ms);
void write_hydrographs(model_state& ms);
void write_maps(model_state& ms);
void write_summary(model_state& ms);
