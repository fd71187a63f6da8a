// Clock set-up, event start and end, and the budget lines of the channel
// network and its lakes; the driver's verbs (run/channel_verbs.cpp) call
// them.
#include "channel/channel_events.h"

#include <algorithm>

#include "channel/chan_lakes.h"
#include "channel/channel_steps.h"
#include "channel/channel_view.h"
#include "base/water_ledger.h"
#include "channel/channel_network.h"

void channel_clock_setup(const channel_view& v, const clock_setup_context& c) {
  channel_record& ms = v.channel;
  const run_clock& rc = v.clock;
  process_clock& ch = ms.channel_clock;
  ch = never_due_clock;
  if (!ms.chan_explicit) return;
  ms.chan_time_step = rc.time_step;
  clock_set_interval(ch, ms.chan_time_step);
  ms.chan_time_step /= 60.0;  // the channel routing keeps its step in minutes
  if (c.long_term && !ms.chan_has_water)
    clock_set_times(ch, c.first_start, c.first_start + ch.interval_days);
  else
    clock_set_times(ch, rc.run_start, rc.run_start + ch.interval_days);
  if (c.dated) clock_set_times(ch, c.dated_start, c.dated_start + ch.interval_days);
  // The Sacramento outflow runs into the streams from the run's start, rain or not.
  if (v.soil.sacramento) clock_set_times(ch, c.now, c.now + ch.interval_days);
  if (chan_lake_above_min(ms)) {
    clock_set_interval(ch, std::max(rc.time_step, 60.0));
    ms.chan_has_water = 1;
    ms.chan_lake_start = 1;
    clock_set_times(ch, c.now, c.now + ch.interval_days);
  }
  if (c.rux_event) {
    ms.chan_has_water = 1;
    clock_set_times(ch, c.now, c.now + rc.time_step_days);
  }
}

void channel_event_clocks(const channel_view& v, const event_clock_context& c) {
  if (!v.channel.chan_explicit) return;
  process_clock& ch = v.channel.channel_clock;
  clock_set_interval(ch, v.overland.overland_clock.interval_s);
  clock_set_times(ch, c.now, c.now + c.ov_days);
}

void channel_start_event(const channel_view& v) {
  channel_record& ms = v.channel;
  ms.xsec_table_exceeded = 0;
  ms.vol_ov_to_lakes = ms.vol_lakes_to_ov = 0.0;
  ms.lateral_inflow_at_event_start = ms.lateral_inflow_total;
  ms.stream_sources_at_event_start = ms.stream_source_total + ms.chan_point_total;
  ms.stream_sinks_at_event_start = ms.stream_sink_total;
  ms.lake_sources_at_event_start = ms.lake_source_total;
  ms.lake_sinks_at_event_start = ms.lake_sink_total;
  ms.lake_evap_at_event_start = ms.lake_evap_total;
  if (!ms.chan_explicit) return;
  ms.vol_init_chan = 0.0;
  // Soils that feed the streams between events keep the channel's water:
  // the Sacramento outflow enters every channel step, rain or not.
  const soil_record& soil = v.soil;
  const bool soil_keeps_channel = soil.infil->keeps_soil_water || v.groundwater.gw_simulation || soil.sacramento;
  if ((!soil_keeps_channel || v.clock.pass_started == 1) && !ms.read_chan_hotstart && !reset_channel_flow(ms)) return;
  if (ms.chan_lakes_on) ms.vol_init_lakes = chan_lake_volume_total(ms);
  ms.vol_init_chan = chan_storage_volume(ms);
}

bool channel_end_event(const channel_view& v) {
  channel_record& ms = v.channel;
  if (ms.chan_lakes_on) {
    // Cells the lakes take at the event's end bring their water in as
    // lake inflow, booked once with the rest of the exchange. An event the
    // run's end closes leaves the lakes as its last step left them: the
    // next step moves their edge, in this run's continuation as in one run
    // that went on (the level the surface flows to included).
    if (v.control.running && !chan_lake_extent(v, ms.lake_in_dv)) return false;
    book_chan_lake_exchange(ms);
    ms.vol_remaining_lakes = chan_lake_volume_total(ms);
  }
  ms.event_lake_sources = ms.lake_source_total - ms.lake_sources_at_event_start;
  ms.event_lake_sinks = ms.lake_sink_total - ms.lake_sinks_at_event_start;
  // The channel's own point sources count with the stream sources of the
  // balance: water the event put into the streams from outside.
  ms.event_stream_sources = ms.stream_source_total + ms.chan_point_total - ms.stream_sources_at_event_start;
  ms.event_stream_sinks = ms.stream_sink_total - ms.stream_sinks_at_event_start;
  ms.event_lake_evap = ms.lake_evap_total - ms.lake_evap_at_event_start;
  if (ms.chan_explicit || ms.chan_mesh) ms.chan_storage = chan_storage_volume(ms);
  return true;
}

// The channels' and lakes' rows count where the channels are routed.
void channel_budget(const channel_record& ms, water_ledger& ledger) {
  constexpr unsigned c = channel_event_forms;
  ledger.add("channel water at the start", ledger_side::initial_store, ms.vol_init_chan, c);
  ledger.add("lake water at the start", ledger_side::initial_store, ms.vol_init_lakes, c);
  ledger.add("lake point sources", ledger_side::inflow, ms.event_lake_sources, c);
  ledger.add("stream point sources", ledger_side::inflow, ms.event_stream_sources, c);
  ledger.add("channel water at the end", ledger_side::final_store, ms.chan_storage, c);
  ledger.add("lake water at the end", ledger_side::final_store, ms.vol_remaining_lakes, c);
  ledger.add("lake point sinks", ledger_side::outflow, ms.event_lake_sinks, c);
  ledger.add("stream point sinks", ledger_side::outflow, ms.event_stream_sinks, c);
  ledger.add("lake evaporation", ledger_side::outflow, ms.event_lake_evap, c);
}

namespace {

bool inside(std::size_t size, int j) { return j >= 0 && static_cast<std::size_t>(j) < size; }

// Explicit routing: the water of every link that is neither a structure nor
// a lake nor taken over by a lake.
double channel_volume(const channel_record& ch) {
  if (!ch.chan_explicit) return 0.0;
  double val = 0.0;
  for (int j = 1; j <= ch.num_links; ++j) {
    const int t = ch.ltype[j];
    if (t & (ltype_structure | ltype_lake)) continue;
    if (lake_can_take_over(t) && (t & ltype_overtaken)) continue;
    const int last = ch.chan_lakes_on ? std::min(ch.nx[j], ch.og_nx1[j]) : ch.nx[j];
    for (int i = 1; i <= last; ++i) val += ch.area[i][j] * ch.chan_dx[j];
  }
  return val;
}

double final_lake_volume(const channel_record& ch) {
  if (!ch.chan_lakes_on) return 0.0;
  double val = 0.0;
  for (int l = 1; l <= ch.lakes.num_lakes && inside(ch.lake_volume.size(), l); ++l) val += ch.lake_volume[l];
  return val;
}

}  // namespace

void channel_run_budget(const channel_record& ch, double lake_rain, water_ledger& l) {
  constexpr unsigned OS = run_overall | run_surface, L = run_chan_lakes;
  constexpr ledger_side initial = ledger_side::initial_store, final = ledger_side::final_store;
  constexpr ledger_side in = ledger_side::inflow, out = ledger_side::outflow;
  const double lakes_end = final_lake_volume(ch);
  l.add(run_row::channels_start, initial, ch.init_chan_volume, OS);
  l.add(run_row::lakes_start, initial, ch.init_lake_volume, OS);
  l.add(run_row::channels_end, final, channel_volume(ch), OS);
  l.add(run_row::lakes_end, final, lakes_end, OS);
  l.add("channel point sources", in, ch.chan_point_total, OS);
  l.add("lake evaporation", out, ch.lake_evap_total, OS);
  l.add("overland flow into the lakes", in, ch.ov_to_lakes_total, L);
  l.add(lake_rain_row, in, lake_rain, L);
  l.add("flow from the lakes onto the overland", out, ch.lakes_to_ov_total, L);
  l.add(run_row::lakes_end, final, lakes_end, L);
  l.add(run_row::lakes_start, initial, ch.init_lake_volume, L);
  l.add("lake evaporation", out, ch.lake_evap_total, L);
}
