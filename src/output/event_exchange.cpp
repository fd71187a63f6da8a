// The end-of-event exchange step: what it does to the run's course. The
// exchange maps and the day file of a VIRN coupling are not written by this
// build (their cards are refused at set-up), so here the step only hands
// the ended event to the event end and ends a RUX event run after its event.
#include <cstdio>

#include "output/output_steps.h"
#include "run/model_state.h"

void event_exchange(model_state& ms) {
  if (!ms.exchange_due) return;
  const project_cards& p = ms.project;
  // RUX starts one run per event: this run is done once its event has ended.
  if (p.rux && p.rux_event_num_on) {
    if (!ms.super_quiet) std::printf("End of RUX event %d\n", ms.event_number);
    ms.running = 0;
  }
  ms.exchange_due = 0;
  ms.event_ended = 1;
}
