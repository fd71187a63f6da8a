// Set-up, clock set-up, event start and end, and the budget line of the
// storm-sewer network.
#include "sewer/sewer_verbs.h"

#include <cmath>

#include "run/error_record.h"
#include "run/event_end.h"
#include "run/model_state.h"
#include "run/run_record.h"
#include "sewer/superlink_setup.h"

namespace {

// The sewer joins the channel network, which is set up before it; without
// one, a stream outlet has nowhere to put its water.
void join_channel(model_state& ms) {
  if (ms.chan_explicit)
    superlink_chan_connect(ms);
  else
    refuse_stream_outlets(ms);
}

const setup_step sewer_setup[] = {{setup_phase::networks, init_superlink}, {setup_phase::networks, join_channel}};

void sewer_clock_setup(model_state& ms, const clock_setup_context& c) {
  process_clock& sl = ms.superlink_clock;
  sl = never_due_clock;
  if (!ms.project.storm_sewer_on) return;
  const process_clock& ov = ms.overland_clock;
  clock_set_interval(sl, ov.interval_s);
  double last = c.now;
  if (c.long_term) {
    if (ms.gw_at_surface || (ms.superlink_gw_exchange && ms.gw_simulation))
      last = c.now;
    else
      last = c.first_start;
    if (c.dated) last = c.dated_start;
  }
  clock_set_times(sl, last, last + ov.interval_days);
}

void sewer_start_event(model_state& ms) {
  ms.vol_ov_to_sewer = ms.vol_sewer_to_ov = ms.vol_sewer_to_chan = ms.vol_gw_to_tile = ms.vol_init_drains = 0.0;
  ms.sl_account_event = network_account{};
  if (!ms.project.storm_sewer_on) return;
  if (ms.superlink_counter > 0) ms.superlink_counter = 1;
  process_clock& sl = ms.superlink_clock;
  clock_set_interval(sl, ms.overland_clock.interval_s);
  clock_set_times(sl, ms.current_time, ms.current_time + sl.interval_days);
  ms.superlink_event_start = 1;
}

void sewer_end_event(model_state& ms) {
  if (!ms.project.storm_sewer_on) return;
  ms.vol_init_drains = ms.superlink_init_volume;
  ms.vol_final_drains = ms.sl_storage;
  // The network's own continuity: water it made or lost beyond 0.1 % of
  // its inflow is said on the console even in quiet runs.
  if (account_warns(ms.sl_account_event)) print_message(summary_log, account_warning(ms.sl_account_event));
}

// The network's storage enters the balance at the event's start and end, so
// water held in the pipes is neither lost nor, when it later drains, made.
void sewer_budget(const model_state& ms, event_budget& b) {
  b.gw_to_tile = ms.vol_gw_to_tile;
  if (!ms.project.storm_sewer_on) return;
  b.init_drains = ms.vol_init_drains;
  b.final_drains = ms.vol_final_drains;
}

}  // namespace

const process_verbs sewer_verbs = {"storm-sewer network", sewer_setup,     sewer_clock_setup, nullptr,
                                   sewer_start_event,     sewer_end_event, sewer_budget};
