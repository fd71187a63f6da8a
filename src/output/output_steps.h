// Set-up and time-loop steps of the outputs and couplings.
#pragma once

struct output_view;

void open_run_files(const output_view& v);
void setup_map_outputs(const output_view& v);
void setup_contaminant_maps(const output_view& v);
void setup_contaminant_channel_outputs(const output_view& v);
void init_coupling_exchange(const output_view& v);
void setup_xy_outputs(const output_view& v);
void write_hydrographs(const output_view& v);
void write_maps(const output_view& v);
