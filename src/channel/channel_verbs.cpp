// Set-up, clock set-up, event start and end, and the budget lines of the
// channel network and its lakes.
#include "channel/channel_verbs.h"

#include <algorithm>

#include "channel/chan_lakes.h"
#include "channel/channel_setup.h"
#include "channel/channel_steps.h"
#include "run/event_end.h"
#include "run/model_state.h"

namespace {

// The network with its lakes, hot start and grid links; then, once the events
// are known, the head boundary and the point sources.
const setup_step channel_setup[] = {{setup_phase::networks, init_channel}, {setup_phase::exchange, init_chan_inputs}};

void channel_clock_setup(model_state& ms, const clock_setup_context& c) {
  process_clock& ch = ms.channel_clock;
  ch = never_due_clock;
  if (!ms.chan_explicit) return;
  ms.chan_time_step = ms.time_step;
  clock_set_interval(ch, ms.chan_time_step);
  ms.chan_time_step /= 60.0;  // the channel routing keeps its step in minutes
  if (c.long_term && !ms.chan_has_water)
    clock_set_times(ch, c.first_start, c.first_start + ch.interval_days);
  else
    clock_set_times(ch, ms.run_start, ms.run_start + ch.interval_days);
  if (c.dated) clock_set_times(ch, c.dated_start, c.dated_start + ch.interval_days);
  // The Sacramento outflow runs into the streams from the run's start, rain or not.
  if (ms.sacramento) clock_set_times(ch, c.now, c.now + ch.interval_days);
  if (chan_lake_above_min(ms)) {
    clock_set_interval(ch, std::max(ms.time_step, 60.0));
    ms.chan_has_water = 1;
    ms.chan_lake_start = 1;
    clock_set_times(ch, c.now, c.now + ch.interval_days);
  }
  if (c.rux_event) {
    ms.chan_has_water = 1;
    clock_set_times(ch, c.now, c.now + ms.time_step_days);
  }
}

// The channel network starts the event at the overland interval.
void channel_event_clocks(model_state& ms, const event_clock_context& c) {
  if (!ms.chan_explicit) return;
  process_clock& ch = ms.channel_clock;
  clock_set_interval(ch, ms.overland_clock.interval_s);
  clock_set_times(ch, c.now, c.now + c.ov_days);
}

void channel_start_event(model_state& ms) {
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
  const bool soil_keeps_channel =
      ms.infil_richards || ms.gw_simulation || ms.infil_redist || ms.infil_layered || ms.sacramento;
  if ((!soil_keeps_channel || ms.pass_started == 1) && !ms.read_chan_hotstart && !reset_channel_flow(ms)) return;
  if (ms.chan_lakes_on) ms.vol_init_lakes = chan_lake_volume_total(ms);
  ms.vol_init_chan = chan_storage_volume(ms);
}

void channel_end_event(model_state& ms) {
  if (ms.chan_lakes_on) {
    // Cells the lakes take at the event's end bring their water in as
    // lake inflow, booked once with the rest of the exchange.
    if (!chan_lake_extent(ms, ms.lake_in_dv)) return;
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
}

void channel_budget(const model_state& ms, event_budget& b) {
  b.init_chan = ms.vol_init_chan;
  b.init_lakes = ms.vol_init_lakes;
  b.lake_sources = ms.event_lake_sources;
  b.stream_sources = ms.event_stream_sources;
  b.chan_storage = ms.chan_storage;
  b.remaining_lakes = ms.vol_remaining_lakes;
  b.lake_sinks = ms.event_lake_sinks;
  b.stream_sinks = ms.event_stream_sinks;
  b.lake_evap = ms.event_lake_evap;
}

}  // namespace

const process_verbs channel_verbs = {"channel network",   channel_setup,     channel_clock_setup, channel_event_clocks,
                                     channel_start_event, channel_end_event, channel_budget};
