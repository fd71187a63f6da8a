// Set-up, clock set-up, event start and end, and the budget line of the
// storm-sewer network.
#include "sewer/sewer_verbs.h"

#include <cmath>

#include "run/event_end.h"
#include "run/model_state.h"
#include "run/run_record.h"
#include "sewer/superlink_setup.h"

namespace {

// The sewer joins the channel network, which is set up before it.
void join_channel(model_state& ms) {
  if (ms.chan_explicit) superlink_chan_connect(ms);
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
  ms.sl_created_event = 0.0;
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
  // Water the solver made or lost at its floors shows in the event balance;
  // beyond 1 % of what entered the network the console says where it came from.
  const double made = ms.sl_created_event;
  if (std::fabs(made) > 0.01 && std::fabs(made) > 0.01 * (ms.vol_ov_to_sewer + ms.vol_gw_to_tile))
    output_printf("Warning: the storm-sewer network %s %.2lf m3 of water in this event.\n", made > 0.0 ? "made" : "lost",
                  std::fabs(made));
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
