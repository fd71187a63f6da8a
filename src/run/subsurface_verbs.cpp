// Set-up, clock set-up, event start and end, and the budget lines of the soil
// and of groundwater.
#include "run/subsurface_verbs.h"

#include <algorithm>
#include <cstdio>

#include "input/mapping_table_file.h"
#include "base/error_record.h"
#include "base/event_start.h"
#include "run/groundwater_view_of.h"
#include "run/model_state.h"
#include "run/soil_view_of.h"
#include "run/subsurface_setup_view_of.h"
#include "base/water_ledger.h"
#include "subsurface/groundwater_setup.h"
#include "subsurface/soil_setup.h"
#include "subsurface/subsurface_run_budget.h"
#include "subsurface/subsurface_steps.h"
#include "run/event_verbs.h"

namespace {

constexpr double one_hour_s = 3600.0;

// ---- Soil ----

// The pressure heads of the last step, for the soil columns, the aquifer and
// the channel's exchange with them; sized once the soil parameters are read.
void alloc_pressure_heads(model_state& ms) {
  if (!(ms.infil->type == infil_type::richards || ms.gw_simulation || ms.chan_explicit)) return;
  const int size = std::max(ms.num_cells, ms.richards_max_nodes);
  alloc_1d_double(ms.PHEADOLD, size, "PHEADOLD");
  // The allocation helper has named the array it could not give.
  if (!ms.PHEADOLD && size > 0) report_code(own_message_code);
}

using enum setup_phase;

const setup_step soil_setup[] = {
    {ground, [](model_state& ms) { init_soil_params(view_of_subsurface_setup(ms)); }},
    {ground, [](model_state& ms) { init_sacramento(view_of_soil(ms)); }},
    {initial_water, alloc_pressure_heads},
    {initial_water, [](model_state& ms) { load_sm_hotstart(view_of_subsurface_setup(ms)); }},
    {events, [](model_state& ms) { init_soil_state(view_of_soil(ms)); }},
};

void soil_clock_setup(model_state& ms, const clock_setup_context& c) {
  for (process_clock* k : {&ms.infiltration_clock, &ms.et_clock, &ms.hmet_clock, &ms.sacramento_clock})
    *k = never_due_clock;
  clear_soil_run_totals(view_of_soil(ms));
  const double t = c.now;

  process_clock& hmet = ms.hmet_clock;
  if (c.long_term) {
    clock_set_interval(hmet, one_hour_s);
    clock_set_times(hmet, t - hmet.interval_days, t);
  }

  if (ms.sacramento) {
    process_clock& sac = ms.sacramento_clock;
    clock_set_interval(sac, one_hour_s);
    clock_set_times(sac, t - sac.interval_days, t);
  }

  process_clock& inf = ms.infiltration_clock;
  if (any_infiltration(ms)) {
    double interval = ms.overland_clock.interval_s;
    if (ms.infil->type == infil_type::richards && c.dry_start) {
      interval = hmet.interval_s;
      if (ms.gw_simulation) interval = std::min(interval, ms.gw_timestep);  // the groundwater interval
    }
    clock_set_interval(inf, interval);
    if (c.dry_start && ms.infil->type != infil_type::richards) {
      const double start = c.dated ? c.dated_start : c.first_start;
      clock_set_times(inf, start, start + inf.interval_days);
    } else {
      clock_set_times(inf, t, t + inf.interval_days);
      // A soil hot start's state carried whether the profile was restarted
      // since the last dry spell, as the run that wrote it had it.
      if (ms.infil->type == infil_type::redist && ms.hot_state.file.empty()) ms.redist_restart = 1;
    }
    if (c.rux_event) clock_set_times(inf, t, t + ms.time_step_days);
  }

  // The root zone of the redistribution and layered methods drains on this
  // clock whether or not evapotranspiration is computed.
  process_clock& et = ms.et_clock;
  if (ms.evapotranspiration || ms.infil->soil_zone) {
    if (c.dry_start) {
      clock_set_interval(et, hmet.interval_s);
      clock_set_times(et, hmet.next, hmet.next + 1.0 / 24.0);
    } else {
      et = inf;  // a clock never started stays never due
    }
    if (c.dated) clock_set_times(et, t - ms.time_step_days, t);
  }
}

// Long-term Richards runs carry the soil columns over the dry time since the
// infiltration step last ran.
void run_dry_gap(model_state& ms, const event_clock_context& c) {
  const double t = c.now;
  const double w2 = ms.gridsize * ms.gridsize;
  const double gap_s = (t - ms.infiltration_clock.last) * seconds_per_day;
  const soil_view v = view_of_soil(ms);
  const double evaporated = richards_column_step(v, gap_s);
  ms.run_evap_vol += evaporated * w2;
  if (ms.summary_file.stream)
    std::fprintf(ms.summary_file.stream, "Total evaporation at beginning of event %lf \n", ms.run_evap_vol);
  ms.event_evap_vol = 0.0;
  ms.run_infil_vol += soil_infiltration_since_step(v);
  process_clock& inf = ms.infiltration_clock;
  if (inf.next > t + c.ov_days) clock_set_times(inf, t, t + c.ov_days);
}

void soil_event_clocks(model_state& ms, const event_clock_context& c) {
  if (ms.long_term && ms.pass_started != 1 && ms.infil->type == infil_type::richards) run_dry_gap(ms, c);
  // Infiltration starts the event at the fine overland step.
  process_clock& inf = ms.infiltration_clock;
  clock_set_interval(inf, ms.overland_clock.interval_s);
  if (inf.next > c.now + 2.0 * c.ov_days) inf.next = c.now + 2.0 * c.ov_days;
  if (ms.infil->soil_zone) {
    clock_set_interval(ms.et_clock, inf.interval_s);
    ms.et_clock.next = inf.next;
  }
}

void soil_start_event(model_state& ms) {
  const soil_view v = view_of_soil(ms);
  if (ms.infil->type == infil_type::richards) {
    ms.init_soil_water = ms.rich_init_soil_vol = 0.0;
    ms.rich_cells_start = 0;
  }
  if (ms.sacramento) {
    ms.sac_baseflow_vol = ms.sac_et_vol = ms.sac_infil_vol = 0.0;
    ms.sac_storage_start = sacramento_storage(v);
  }
  // A hot start's profiles may go on counting the steps of the event they are in.
  ms.event_infil_steps = 1;
  if (any_infiltration(ms)) start_soil_event(v);
  ms.recharge_depth_sum = 0.0;
  ms.vol_direct_evap = ms.rich_net_infil = ms.vol_exfiltrated = 0.0;
  ms.exfil_at_event_start = ms.exfil_total;
  ms.vol_infiltrated = 0.0;
  ms.vol_final_snow = 0.0;
  ms.vol_init_snow = ms.long_term ? snow_water_volume(ms) : 0.0;
}

void soil_end_event(model_state& ms) {
  const soil_view v = view_of_soil(ms);
  ms.vol_infiltrated = any_infiltration(ms) ? soil_infiltrated_volume(v) : 0.0;
  ms.final_soil_water = 0.0;
  if (any_infiltration(ms)) end_soil_event(v);
  ms.vol_exfiltrated = ms.exfil_total - ms.exfil_at_event_start;
  if (ms.long_term) ms.vol_final_snow += snow_water_volume(ms);
  // With channel routing the Sacramento stores close the balance.
  if ((ms.chan_explicit || ms.chan_mesh) && ms.sacramento) {
    ms.sac_storage_end = sacramento_storage(v);
    ms.vol_direct_evap = ms.sac_et_vol;
  }
}

// With the Sacramento zones as stores the infiltration stays inside the
// balance: the zones' outflow reaches the channels through the lateral inflow.
void soil_budget(const model_state& ms, water_ledger& ledger) {
  constexpr unsigned e = every_event_form;
  ledger.add("exfiltration", ledger_side::inflow, ms.vol_exfiltrated, e);
  ledger.add("snow at the start", ledger_side::initial_store, ms.vol_init_snow, e);
  ledger.add("infiltration", ledger_side::outflow, ms.vol_infiltrated, event_overland | event_channel);
  ledger.add("direct evaporation", ledger_side::outflow, ms.vol_direct_evap, e);
  ledger.add("snow at the end", ledger_side::final_store, ms.vol_final_snow, e);
  ledger.add("Sacramento zones at the start", ledger_side::initial_store, ms.sac_storage_start, event_sacramento);
  ledger.add("Sacramento zones at the end", ledger_side::final_store, ms.sac_storage_end, event_sacramento);
}

// What the soil's and the aquifer's run rows read of the other processes.
subsurface_run_context subsurface_run_of(const model_state& ms) {
  return {ms.elevation,
          ms.snow_present != 0,
          ms.chan_explicit != 0,
          ms.chan_lakes_on != 0,
          ms.chan_lakes_on && ms.lake_loss_on,
          ms.vol_tile_grid,
          ms.gw_to_tile_total,
          ms.num_cells,
          ms.gridsize * ms.gridsize};
}

void soil_run_lines(const model_state& ms, water_ledger& ledger) {
  soil_run_budget(ms, ms, subsurface_run_of(ms), ledger);
}

// ---- Groundwater ----

// The volumes the storm sewer's tile drains take from the aquifer, handed
// over before every groundwater step (hand_over_tile_drain_volumes); sized
// once the network's tile arrays are.
void alloc_tile_drain_volumes(model_state& ms) {
  if (!ms.gw_simulation || ms.vol_tile_grid.size() <= static_cast<std::size_t>(std::max(ms.num_cells, 0))) return;
  alloc_1d_double(ms.gw_tile_volume, ms.num_cells, "gw_tile_volume");
  // The allocation helper has named the array it could not give.
  if (!ms.gw_tile_volume) report_code(own_message_code);
}

const setup_step groundwater_setup[] = {
    {ground, [](model_state& ms) { init_groundwater(view_of_subsurface_setup(ms)); }},
    {volumes, alloc_tile_drain_volumes},
    {volumes, [](model_state& ms) { place_exchange_transit(ms.hot_state, ms, ms.num_cells, ms.chan_lakes_on && ms.lake_loss_on); }},
    {volumes, [](model_state& ms) { take_initial_aquifer_volume(view_of_groundwater(ms)); }},
};

void groundwater_clock_setup(model_state& ms, const clock_setup_context& c) {
  process_clock& gw = ms.groundwater_clock;
  gw = never_due_clock;
  if (!ms.gw_simulation) return;
  clock_set_interval(gw, ms.gw_timestep);
  clock_set_times(gw, c.now, c.now + gw.interval_days);
  // Without evapotranspiration the aquifer steps at least as often as infiltration.
  const process_clock& inf = ms.infiltration_clock;
  if (any_infiltration(ms) && !ms.evapotranspiration && gw.interval_s > inf.interval_s) {
    clock_set_interval(gw, inf.interval_s);
    clock_set_times(gw, c.now, c.now + gw.interval_days);
  }
}

void groundwater_event_clocks(model_state& ms, const event_clock_context& c) {
  if (!ms.gw_simulation) return;
  process_clock& gw = ms.groundwater_clock;
  clock_set_interval(gw, ms.overland_clock.interval_s);
  if (gw.next > c.now + 2.0 * c.ov_days) gw.next = c.now + 2.0 * c.ov_days;
}

void groundwater_start_event(model_state& ms) {
  if (ms.chan_explicit) ms.vol_gw_to_chan = ms.vol_chan_to_gw = 0.0;
  ms.vol_gw_to_lakes = ms.vol_lakes_to_gw = ms.vol_gw_to_unsat = 0.0;
  ms.gw_xy_gain = ms.gw_xy_loss = 0.0;
}

void groundwater_run_lines(const model_state& ms, water_ledger& ledger) {
  groundwater_run_budget(ms, ms, subsurface_run_of(ms), ledger);
}

// The aquifer's exchanges with the streams and lakes count where the
// channels are routed.
void groundwater_budget(const model_state& ms, water_ledger& ledger) {
  constexpr unsigned c = channel_event_forms;
  ledger.add("groundwater to channels", ledger_side::inflow, ms.vol_gw_to_chan, c);
  ledger.add("groundwater to lakes", ledger_side::inflow, ms.vol_gw_to_lakes, c);
  ledger.add("channels to groundwater", ledger_side::outflow, ms.vol_chan_to_gw, c);
  ledger.add("lakes to groundwater", ledger_side::outflow, ms.vol_lakes_to_gw, c);
}

}  // namespace

const process_verbs soil_verbs = {"soil water",     soil_setup,     soil_clock_setup, soil_event_clocks,
                                  soil_start_event, soil_end_event, soil_budget,    soil_run_lines};
const process_verbs groundwater_verbs = {"groundwater",           groundwater_setup,
                                         groundwater_clock_setup, groundwater_event_clocks,
                                         groundwater_start_event, nullptr,
                                         groundwater_budget,      groundwater_run_lines};

void et_step(model_state& ms) { et_step(view_of_soil(ms)); }
void infiltration_step(model_state& ms) { infiltration_step(view_of_soil(ms)); }
void sacramento_step(model_state& ms) { sacramento_step(view_of_soil(ms)); }
void groundwater_step(model_state& ms) { groundwater_step(view_of_groundwater(ms)); }
