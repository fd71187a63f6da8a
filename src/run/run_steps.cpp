#include "run/run_steps.h"

#include "run/model_state.h"

// Not built yet.
void start_event(model_state& ms) {}

// Not built yet.
void track_peak_flow(model_state& ms) {}

// Not built yet.
void print_progress(model_state& ms) {}

// Interim end test until event control is built: the run ends once its
// total time or its end date has passed, or at once when it has neither.
void check_end(model_state& ms) {
  const bool by_total = ms.tot_time > 0 && ms.elapsed_minutes >= ms.tot_time;
  const bool by_date = ms.end_time_set && ms.current_time >= ms.end_time - ms.time_tolerance;
  if (by_total || by_date || (ms.tot_time <= 0 && !ms.end_time_set)) ms.running = 0;
}

// Not built yet.
void end_event(model_state& ms) {}
