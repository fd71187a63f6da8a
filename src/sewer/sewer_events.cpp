#include "sewer/sewer_events.h"

#include <algorithm>

#include "base/error_record.h"
#include "base/text_format.h"
#include "base/process_verbs.h"
#include "base/water_ledger.h"
#include "sewer/sewer_view.h"

void sewer_clock_setup(const sewer_view& v, const clock_setup_context& c) {
  sewer_record& s = v.sewer;
  process_clock& sl = s.superlink_clock;
  sl = never_due_clock;
  if (!v.project.storm_sewer_on) return;
  const process_clock& ov = v.overland.overland_clock;
  clock_set_interval(sl, ov.interval_s);
  double last = c.now;
  if (c.long_term) {
    if (v.groundwater.gw_at_surface || (s.superlink_gw_exchange && v.groundwater.gw_simulation))
      last = c.now;
    else
      last = c.first_start;
    if (c.dated) last = c.dated_start;
  }
  clock_set_times(sl, last, last + ov.interval_days);
}

void sewer_start_event(const sewer_view& v) {
  sewer_record& s = v.sewer;
  s.vol_ov_to_sewer = s.vol_sewer_to_ov = s.vol_sewer_to_chan = s.vol_gw_to_tile = s.vol_init_drains = 0.0;
  s.vol_bound_to_sewer = s.vol_sewer_to_bound = 0.0;
  s.sl_account_event = network_account{};
  std::fill(s.sl_inlets_over_ground.begin(), s.sl_inlets_over_ground.end(), inlet_over_ground{});
  if (!v.project.storm_sewer_on) return;
  if (s.superlink_counter > 0) s.superlink_counter = 1;
  process_clock& sl = s.superlink_clock;
  const double now = v.clock.current_time;
  clock_set_interval(sl, v.overland.overland_clock.interval_s);
  clock_set_times(sl, now, now + sl.interval_days);
  s.superlink_event_start = 1;
}

void sewer_end_event(const sewer_view& v) {
  if (!v.project.storm_sewer_on) return;
  sewer_record& s = v.sewer;
  s.vol_init_drains = s.superlink_init_volume;
  s.vol_final_drains = s.sl_storage;
  // The network's own continuity: water it made or lost beyond 0.1 % of
  // its inflow is said on the console even in quiet runs.
  if (account_warns(s.sl_account_event)) print_message(summary_log, account_warning(s.sl_account_event));
  // Inlets that took water while their junction stood surcharged above its
  // ground are named with how high and how long.
  for (std::size_t j = 1; j < s.sl_inlets_over_ground.size(); ++j) {
    const inlet_over_ground& o = s.sl_inlets_over_ground[j];
    if (!(o.seconds > 0.0)) continue;
    print_message(summary_log,
                  format_text("Warning: inlet superjunction %zu took %.1lf m3 of its %.1lf m3 in this event while "
                              "its head stood above its ground (%g m), for %.0lf s in all, up to %.2lf m above it: "
                              "without HIGH_HEAD_RELEASE an inlet takes water whatever the head in its junction.\n",
                              j, o.taken, o.all, s.ground_elev[j], o.seconds, o.highest));
  }
}

// The network's storage enters the balance at the event's start and end, so
// water held in the pipes is neither lost nor, when it later drains, made.
// The groundwater entering the tile drains comes into the surface and drain
// stores, with channels or without; the outfalls' fixed heads give and take
// water at the model's edge.
void sewer_budget_lines(const sewer_record& s, const project_cards& project, water_ledger& ledger) {
  ledger.add("groundwater to tile drains", ledger_side::inflow, s.vol_gw_to_tile, every_event_form);
  if (!project.storm_sewer_on) return;
  ledger.add("drain water at the start", ledger_side::initial_store, s.vol_init_drains, every_event_form);
  ledger.add("drain water at the end", ledger_side::final_store, s.vol_final_drains, every_event_form);
  ledger.add("outfall fixed heads to drains", ledger_side::inflow, s.vol_bound_to_sewer, every_event_form);
  ledger.add("drains to outfall fixed heads", ledger_side::outflow, s.vol_sewer_to_bound, every_event_form);
}

void sewer_run_budget(const sewer_record& s, bool sacramento, bool aquifer_outside, water_ledger& l) {
  constexpr unsigned O = run_overall, S = run_surface, D = run_drains;
  constexpr ledger_side in = ledger_side::inflow, out = ledger_side::outflow;
  l.add(run_row::drains_start, ledger_side::initial_store, s.sl_storage_made, O | D);
  l.add(run_row::drains_end, ledger_side::final_store, s.vol_final_drains, O);
  // The outfalls' fixed heads give and take water at the model's edge.
  l.add("outfall fixed heads to drains", in, s.bound_to_drains_total, O);
  l.add("drains to outfall fixed heads", out, s.drains_to_bound_total, O);
  if (!sacramento) {
    if (aquifer_outside) l.add("groundwater to tile drains", in, s.gw_to_tile_total, O);
    l.add("drains to channels", in, s.drains_to_chan_total, S);
    l.add("drains to overland", in, s.drains_to_ov_total, S);
    l.add("overland to drains", out, s.ov_to_drains_total, S);
  }
  l.add("overland to drains", in, s.ov_to_drains_total, D);
  l.add("groundwater to tile drains", in, s.gw_to_tile_total, D);
  l.add("outfall fixed heads to drains", in, s.bound_to_drains_total, D);
  l.add("drains to overland", out, s.drains_to_ov_total, D);
  l.add("drains to channels", out, s.drains_to_chan_total, D);
  l.add("drains to outfall fixed heads", out, s.drains_to_bound_total, D);
  l.add(run_row::drains_end, ledger_side::final_store, s.vol_final_drains, D);
}
