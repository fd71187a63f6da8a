// channel_record: the channel network: routing switches and cards, the size
// of the network, the channel lakes, the hot starts and the channel's lines
// of the event balance. Volumes in m3.
#pragma once

#include <string>

#include "run/alloc.h"
#include "run/clock.h"

struct channel_record {
  process_clock channel_clock;
  int chan_first_step = 1;      // the channel step's first-call flag; the channel step clears it
  double chan_time_step = 0.0;  // channel routing step, minutes (set by the clock set-up)
  int channel_flowing = 0;      // the channel must run from the start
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
  // Channel hot-start names: read for depth and discharge; written with
  // ".qht" (discharge) and ".dht" (depth) appended.
  std::string hotstart_in_depth, hotstart_in_q, hotstart_out_q, hotstart_out_depth;
  // Run totals of the channel step (m3): lateral inflow into the channels,
  // stream and lake point sources and sinks, and channel-lake evaporation.
  double lateral_inflow_total = 0.0;
  double stream_source_total = 0.0, stream_sink_total = 0.0;
  double lake_source_total = 0.0, lake_sink_total = 0.0;
  double lake_evap_total = 0.0;
  double ov_to_lakes_total = 0.0;  // overland inflow into the channel lakes
  // Channel lakes: the switch (1 when the network has lakes), their count,
  // the lake flooding each cell [0..N] (0 none) and each lake's volume, m3.
  int chan_lakes = 0;
  int chan_lake_count = 0;
  array1d<int> lake_mask;
  array1d<double> lake_volume;
  // Per channel lake [0..count], used from 1: the water-surface elevation (m;
  // only the channel step changes it) and the volumes that entered from and
  // left onto the overland during the last overland routing call (m3; the
  // overland step books and clears them). Run total of the lake outflow onto
  // the overland, m3.
  array1d<double> lake_elev, lake_in_dv, lake_out_dv;
  double lakes_to_ov_total = 0.0;
  // Size of the network, filled by the channel input reader: the link count
  // (card LINKS), the largest node count (card MAXNODES) and the node count
  // of every link [0..num_links], used from link 1.
  int num_links = 0;
  int max_link_nodes = 0;
  array1d<int> nx;
  // The event: initial and final stores, the exchanges with the overland,
  // a depth that left its cross-section table, and the snapshots of the run
  // totals taken at its start with the event's share of each.
  double vol_init_chan = 0.0, vol_init_lakes = 0.0;
  double chan_storage = 0.0, vol_remaining_lakes = 0.0;
  double vol_ov_to_lakes = 0.0, vol_lakes_to_ov = 0.0;
  int section_overrun = 0;
  double lateral_inflow_at_event_start = 0.0;
  double stream_sources_at_event_start = 0.0, event_stream_sources = 0.0;
  double stream_sinks_at_event_start = 0.0, event_stream_sinks = 0.0;
  double lake_sources_at_event_start = 0.0, event_lake_sources = 0.0;
  double lake_sinks_at_event_start = 0.0, event_lake_sinks = 0.0;
  double lake_evap_at_event_start = 0.0, event_lake_evap = 0.0;
};
