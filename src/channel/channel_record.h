// channel_record: the channel network: routing switches and cards, the size
// of the network, the channel lakes, the hot starts and the channel's lines
// of the event balance. Volumes in m3.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "channel/chan_point_sources.h"
#include "channel/channel_network.h"
#include "channel/route_work.h"
#include "base/alloc.h"
#include "base/clock.h"

struct time_series;

// The network (links, nodes, sections, structures, lakes, grid-stream
// tables) and the water it holds are the two bases, so their members read as
// members of the run; the routing kernels take either base alone.
struct channel_record : channel_network, channel_state {
  process_clock channel_clock;
  // The exchange the routing makes inside its sub-steps, filled by the
  // driver: the stream-aquifer seepage rate of every node (qriv, per stream
  // cell piece) from the aquifer's heads; returns the seepage state
  // (seepage_none, seepage_gaining or seepage_losing).
  std::function<int()> seepage_rates;
  int chan_first_step = 1;      // the channel step's first-call flag; the channel step clears it
  double chan_time_step = 0.0;  // channel routing step, minutes (set by the clock set-up)
  int chan_has_water = 0;      // the channel must run from the start
  int chan_lake_start = 0;      // a channel lake starts above its minimum level
  // Channel routing switches, from the channel method.
  int chan_explicit = 0, chan_implicit = 0, chan_implicit_drain = 0, chan_mesh = 0;
  // Channel cards, taken only with explicit routing.
  int overbank_flow = 0;
  double k_river = 0.0;
  double m_river = 0.0;
  double m_lake = 0.0;
  int stream_loss = 0;         // also switched on by groundwater simulation
  double first_order_chan_q = 0.0;
  int grid_stream = 0;         // grid-stream links (name in project.stream_cell)
  int write_chan_hotstart = 0; // cards explic_backwater, write_chan_hotstart
  int read_chan_hotstart = 0;  // cards explic_hotstart, read_chan_hotstart
  // Channel hot-start names, read and written: the pair of the card's name
  // (chan_hotstart_pair: ".dht" depth, ".qht" discharge).
  std::string hotstart_in_depth, hotstart_in_q, hotstart_out_q, hotstart_out_depth;
  // The hot start read gave every node's flow area in full: the set-up
  // takes the sections from the areas.
  int hotstart_in_full = 0;
  // The moment (Julian days) the run that wrote the depth file and the
  // discharge file read ended, as their first lines give it; -1 none given.
  double hotstart_in_depth_at = -1.0, hotstart_in_q_at = -1.0;
  // Set-up of the network: links without upstream links, the channel and
  // lake water at the start of the run (m3).
  int head_links = 0;
  double init_chan_volume = 0.0, init_lake_volume = 0.0;
  // Stream head boundary (explicit channel routing only): card HEAD_BOUND
  // with its depth (BOUND_DEPTH, m) or series (BOUND_TS, name in
  // project.bound_ts, found by the channel set-up).
  int head_bound = 0;
  double bound_depth = 0.0;
  int bound_ts = 0;
  const time_series* head_bound_series = nullptr;
  // Channel step: the volume that left the outlet node
  // in the last routing call (m3), the result of the stream-aquifer
  // exchange, the routing calls and channel steps of the run, and the
  // consecutive dry steps of a long-term run.
  double outlet_step_vol = 0.0;
  int qriv_state = 0;
  // Left for the driver by the channel step: the seconds of the step just
  // taken when the channel sediment follows it (-1 none), and whether the
  // routing took the storm sewer's outflow volumes, which the driver then
  // clears.
  double sediment_step_s = -1.0;
  int sewer_outflows_taken = 0;
  // Set by a step the surface and the storm sewer take in slices when it
  // gathered the lateral inflow of the channel step that ends with it slice
  // by slice (gather_lateral_inflow): that step then takes none of its own.
  int lateral_gathered = 0;
  double lateral_gathered_s = 0.0;  // the seconds of the channel step it was gathered for
  // The cells the lake edges took since the driver last passed them to the
  // sediment, in the order taken: (lake, cell).
  std::vector<std::pair<int, int>> lake_cells_taken;
  int chan_route_count = 0;
  int chan_step_count = 0;
  int dry_step_count = 0;
  route_work route;  // work arrays of the routing
  int first_lake_step = 1;
  // Channel point-source file (card CHAN_POINT_INPUT), read by the channel
  // set-up and stepped after every channel step.
  chan_point_sources chan_points;
  int lake_extent_warned = 0;   // the maximum-extent warning of the channel lakes was shown this run
  // Run totals of the channel step (m3): lateral inflow into the channels,
  // stream and lake point sources and sinks, and channel-lake evaporation.
  double lateral_inflow_total = 0.0;
  double stream_source_total = 0.0, stream_sink_total = 0.0;
  double lake_source_total = 0.0, lake_sink_total = 0.0;
  double lake_evap_total = 0.0;
  double ov_to_lakes_total = 0.0;  // overland inflow into the channel lakes
  double chan_point_total = 0.0;   // channel point-source inflow
  double sewer_inflow_total = 0.0; // storm-sewer inflow into the channels
  // Run total of the channel-lake outflow onto the overland, m3 (the lakes
  // themselves, chan_lakes_on and lakes.num_lakes, are in the bases).
  double lakes_to_ov_total = 0.0;
  // The event: initial and final stores, the exchanges with the overland,
  // a depth that left its cross-section table, and the snapshots of the run
  // totals taken at its start with the event's share of each.
  double vol_init_chan = 0.0, vol_init_lakes = 0.0;
  double chan_storage = 0.0, vol_remaining_lakes = 0.0;
  double vol_ov_to_lakes = 0.0, vol_lakes_to_ov = 0.0;
  double lateral_inflow_at_event_start = 0.0;
  double stream_sources_at_event_start = 0.0, event_stream_sources = 0.0;
  double stream_sinks_at_event_start = 0.0, event_stream_sinks = 0.0;
  double lake_sources_at_event_start = 0.0, event_lake_sources = 0.0;
  double lake_sinks_at_event_start = 0.0, event_lake_sinks = 0.0;
  double lake_evap_at_event_start = 0.0, event_lake_evap = 0.0;
};
