// end_event: closes the books of the event that ended on this pass: every
// process's end of event in the order of the process table (stores, then the
// balance, the summary and the calibration output).
#include "base/event_end.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/balance_error.h"
#include "run/event_verbs.h"
#include "run/model_state.h"
#include "base/process_verbs.h"
#include "run/run_steps.h"

namespace {

// The event's outlet totals and its water balance over the budget lines of
// every process, once every process has closed its stores.
void event_control_end(model_state& ms) {
  ms.event_discharge_vol = ms.event_outlet_vol;
  ms.event_peak_q = ms.peak_q;
  event_budget budget;
  for (const process_verbs* p : ms.processes)
    if (p->budget_lines != nullptr) p->budget_lines(ms, budget);
  balance_kind kind = balance_kind::overland_only;
  if (ms.chan_explicit || ms.chan_mesh) kind = ms.sacramento ? balance_kind::channel_sacramento : balance_kind::channel;
  const event_balance r = event_mass_balance(budget, kind);
  ms.mass_con_error = r.error;
  ms.mass_balanced = r.totals_set ? 1 : 0;
  // An event with nothing to balance prints no totals of an earlier event.
  ms.mass_in_total = r.in;
  ms.mass_out_total = r.out;
  ms.mass_moved_total = r.moved;
}

void event_control_budget(const model_state& ms, event_budget& b) { b.discharge = ms.event_discharge_vol; }

}  // namespace

const process_verbs event_verbs = {"event control", {}, nullptr, nullptr, nullptr, event_control_end,
                                   event_control_budget};

namespace {

// The error of totals r.in and r.out that hold the stores `initial` and
// `final`: what they leave unaccounted for over the water the event moved
// (its inputs and outputs, the stores left out); positive when water was lost.
void take_error(event_balance& r, double initial, double final) {
  r.moved = (r.in - initial) + (r.out - final);
  r.error = balance_percent(r.in - r.out, r.moved) / 100.0;
}

}  // namespace

event_balance event_mass_balance(const event_budget& b, balance_kind kind) {
  event_balance r;
  if (kind == balance_kind::overland_only) {
    // Groundwater entering the tile drains comes into the surface and drain
    // stores, as it does with channels.
    const double in = b.init_ov + b.rain + b.exfiltrated + b.init_snow + b.ov_point_sources + b.head_bound_in +
                      b.init_drains + b.gw_to_tile + b.flow_bound_in + b.drains_bound_in;
    if (!(in > 0.0)) return r;
    r.totals_set = true;
    r.in = in;
    r.out = b.infiltrated + b.remaining_surface + b.discharge + b.direct_evap + b.final_snow + b.head_bound_out +
            b.slope_bound_out + b.final_drains + b.drains_bound_out;
    take_error(r, b.init_ov + b.init_snow + b.init_drains, b.remaining_surface + b.final_snow + b.final_drains);
    return r;
  }
  // Without rain the event still balances the water it started with (a
  // hot start's channels) and what entered it.
  const double rain = b.rain + b.lake_rain;
  if (kind == balance_kind::channel_sacramento) {
    // The Sacramento zones are stores of the balance: their outflow reaches
    // the channels through the lateral inflow.
    const double in = rain + b.sac_start + b.exfiltrated + b.init_chan + b.init_ov + b.gw_to_chan + b.gw_to_lakes +
                      b.init_lakes + b.init_snow + b.ov_point_sources + b.head_bound_in + b.flow_bound_in +
                      b.init_drains + b.drains_bound_in;
    // All the rain on the lakes and nothing else: nothing to measure against.
    if (!(in - b.lake_rain > 0.0)) return r;
    r.totals_set = true;
    r.in = in;
    r.out = b.remaining_surface + b.chan_storage + b.discharge + b.sac_end + b.direct_evap + b.final_snow +
            b.remaining_lakes + b.chan_to_gw + b.lakes_to_gw + b.slope_bound_out + b.head_bound_out + b.final_drains +
            b.drains_bound_out;
    take_error(r, b.sac_start + b.init_chan + b.init_ov + b.init_lakes + b.init_snow + b.init_drains,
               b.remaining_surface + b.chan_storage + b.sac_end + b.final_snow + b.remaining_lakes + b.final_drains);
    return r;
  }
  const double in = rain + b.exfiltrated + b.init_chan + b.init_ov + b.gw_to_chan + b.gw_to_lakes + b.init_lakes +
                    b.init_snow + b.ov_point_sources + b.head_bound_in + b.lake_sources + b.stream_sources +
                    b.gw_to_tile + b.flow_bound_in + b.init_drains + b.drains_bound_in;
  if (!(in > 0.0)) return r;
  r.totals_set = true;
  r.in = in;
  r.out = b.infiltrated + b.remaining_surface + b.chan_storage + b.discharge + b.direct_evap + b.final_snow +
          b.remaining_lakes + b.chan_to_gw + b.lakes_to_gw + b.head_bound_out + b.slope_bound_out + b.lake_sinks +
          b.stream_sinks + b.lake_evap + b.final_drains + b.drains_bound_out;
  take_error(r, b.init_chan + b.init_ov + b.init_lakes + b.init_snow + b.init_drains,
             b.remaining_surface + b.chan_storage + b.final_snow + b.remaining_lakes + b.final_drains);
  return r;
}

double layered_final_ratio(double d, double l1, double top_water, double theta_s1) {
  if (d <= 1e-16) return 1.0;
  const double layer = d > l1 ? l1 : d;
  if (!(layer > 0.0) || !(theta_s1 > 0.0)) return 1.0;
  return top_water / layer / theta_s1;
}

void end_event(model_state& ms) {
  if (!ms.event_ended) return;
  ms.event_ended = 0;
  for (const process_verbs* p : ms.processes)
    if (p->end_event != nullptr) p->end_event(ms);
  ms.events_ended += 1;
}
