// sewer_record: the storm-sewer network: its clock, its exchange switches
// and its lines of the event balance (m3).
#pragma once

#include "run/clock.h"
#include "sewer/superlink_network.h"

// The network as read (superlink_network, sewer/superlink_network.h) is a
// base, so its tables read as members of the run.
struct sewer_record : superlink_network {
  process_clock superlink_clock;
  int superlink_gw_exchange = 0;  // the network exchanges water with groundwater
  int sewer_ov_exchange = 0;      // an inlet exchanged water with an overland cell in the last update
  int superlink_counter = 0;        // step counter of the network; 1 again at every event start
  int superlink_event_start = 0;    // set at every event start, cleared by the network step
  double superlink_init_volume = 0.0;  // network volume at the event's start, kept by the network step
  // Exchanges of the event: overland to and from the network, network to
  // the channels, groundwater into the tile drains; the network's storage at
  // the event's start and end.
  double vol_ov_to_sewer = 0.0, vol_sewer_to_ov = 0.0, vol_sewer_to_chan = 0.0, vol_gw_to_tile = 0.0;
  double vol_init_drains = 0.0, vol_final_drains = 0.0;
  // Run totals for the end-of-run summary (m3).
  double ov_to_drains_total = 0.0, drains_to_ov_total = 0.0, drains_to_chan_total = 0.0, gw_to_tile_total = 0.0;
};
