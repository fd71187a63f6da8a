// Set-up and time-loop steps of run control: clock and event control.
#pragma once

struct model_state;

void check_run_timing(model_state& ms);
void init_run_clocks(model_state& ms);
void advance_clock(model_state& ms);
void start_event(model_state& ms);
void track_peak_flow(model_state& ms);
void print_progress(model_state& ms);
void check_end(model_state& ms);
void end_event(model_state& ms);
