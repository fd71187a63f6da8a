// Set-up readers of the outputs and couplings, run at their set-up phases
// (run/output_verbs.cpp).
#pragma once

struct output_view;

// Soil-moisture output location list (card in_theta_location).
void read_theta_locations(const output_view& v);
// Creates the Q5 segment-flux record, reads the segment map and the
// node-to-segment file and opens the segment-flux output (cards q5_input and
// q5_fluxes).
void setup_q5_segment_fluxes(const output_view& v);
