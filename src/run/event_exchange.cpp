// The end-of-event exchange step: the maps and the day file of a VIRN
// coupling, the end of a RUX event run, and the hand-over of the ended event
// to the event end; the channel bed update after the event.
#include <cstdio>

#include "channel/xsec_update.h"
#include "output/virn_exchange.h"
#include "run/exchange_steps.h"
#include "run/model_state.h"
#include "run/output_view_of.h"

void event_exchange(model_state& ms) {
  if (!ms.exchange_due) return;
  const project_cards& p = ms.project;
  if (p.rux && p.virn_on && !exchange_virn_maps(view_of_output(ms))) return;
  // RUX starts one run per event: this run is done once its event has ended.
  if (p.rux && p.rux_event_num_on) {
    if (!ms.super_quiet) std::printf("End of RUX event %d\n", ms.event_number);
    ms.running = 0;
    ms.end_cause = run_end_cause::rux_event;
  }
  // Between the events of other coupled runs the end tests have already
  // moved the clocks over the dry time. The channel beds take the event's
  // sand balance.
  if (ms.chan_sediment && !channel_bed_update(ms, ms.sed_options, ms.chan_sed)) return;
  ms.exchange_due = 0;
  ms.event_ended = 1;
}
