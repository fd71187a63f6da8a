#include "run/run_steps.h"

#include "run/model_state.h"

// Not built yet.
void check_run_timing(model_state& ms) {}

// Not built yet.
void init_run_clocks(model_state& ms) {}

// Not built yet.
void advance_clock(model_state& ms) {}

// Not built yet.
void start_event(model_state& ms) {}

// Not built yet.
void track_peak_flow(model_state& ms) {}

// Not built yet.
void print_progress(model_state& ms) {}

// Not built yet.
void check_end(model_state& ms) {}

// Not built yet.
void end_event(model_state& ms) {}
