// Set-up and time-loop steps of run control: clock and event control.
#pragma once

struct model_state;

void check_run_timing(model_state& ms);
void init_run_clocks(model_state& ms);
// A long-term run that starts where the run that wrote its soil hot start
// ended goes on with that run's process clocks; an event the run before
// ended in, going on at the run's first pass, keeps them (its start set
// them in the run before).
void resume_carried_clocks(model_state& ms);
void advance_clock(model_state& ms);
void start_event(model_state& ms);
void track_peak_flow(model_state& ms);
void print_progress(model_state& ms);
void check_end(model_state& ms);
void end_event(model_state& ms);
