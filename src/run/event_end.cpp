// end_event: closes the books of the event that ended on this pass: every
// process's end of event in the order of the process table (stores, then the
// balance, the summary and the calibration output).
#include "base/event_end.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "run/event_verbs.h"
#include "run/model_state.h"
#include "base/process_verbs.h"
#include "run/run_steps.h"

namespace {

// The event's outlet totals and its water balance over the ledger rows of
// every process, once every process has closed its stores.
void event_control_end(model_state& ms) {
  ms.event_discharge_vol = ms.event_outlet_vol;
  ms.event_peak_q = ms.peak_q;
  water_ledger ledger;
  for (const process_verbs* p : ms.processes)
    if (p->budget_lines != nullptr) p->budget_lines(ms, ledger);
  balance_kind kind = balance_kind::overland_only;
  if (ms.chan_explicit || ms.chan_mesh) kind = ms.sacramento ? balance_kind::channel_sacramento : balance_kind::channel;
  const event_balance r = event_mass_balance(ledger, kind);
  ms.mass_con_error = r.error;
  ms.mass_balanced = r.totals_set ? 1 : 0;
  // An event with nothing to balance prints no totals of an earlier event.
  ms.mass_in_total = r.in;
  ms.mass_out_total = r.out;
  ms.mass_moved_total = r.moved;
}

void event_control_budget(const model_state& ms, water_ledger& ledger) {
  ledger.add("discharge", ledger_side::outflow, ms.event_discharge_vol, every_event_form);
}

}  // namespace

const process_verbs event_verbs = {"event control", {}, nullptr, nullptr, nullptr, event_control_end,
                                   event_control_budget, nullptr};

namespace {

unsigned event_block(balance_kind kind) {
  switch (kind) {
    case balance_kind::overland_only: return event_overland;
    case balance_kind::channel: return event_channel;
    case balance_kind::channel_sacramento: return event_sacramento;
  }
  return event_overland;
}

}  // namespace

event_balance event_mass_balance(const water_ledger& ledger, balance_kind kind) {
  const unsigned block = event_block(kind);
  const ledger_balance b = ledger.close(block);
  event_balance r;
  // Without rain the event still balances the water it started with (a hot
  // start's channels) and what entered it. With the Sacramento zones, all the
  // rain on the lakes and nothing else leaves nothing to measure against.
  const double measured =
      kind == balance_kind::channel_sacramento ? b.in - ledger.value(lake_rain_row, block) : b.in;
  if (!(measured > 0.0)) return r;
  r.totals_set = true;
  r.in = b.in;
  r.out = b.out;
  r.moved = b.moved;
  r.error = b.error / 100.0;
  return r;
}

void end_event(model_state& ms) {
  if (!ms.event_ended) return;
  ms.event_ended = 0;
  for (const process_verbs* p : ms.processes)
    if (p->end_event != nullptr) p->end_event(ms);
  ms.events_ended += 1;
}
