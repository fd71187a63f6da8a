// The sediment volumes the event summary prints, kept by the erosion and
// channel sediment steps (m3 unless noted).
#pragma once

#include <vector>

// One channel lake's suspended sediment and sand in the event.
struct lake_sediment_event {
  double ss_initial = 0.0, ss_to_channel = 0.0, ss_from_channel = 0.0, ss_from_overland = 0.0, ss_settled = 0.0,
         ss_total = 0.0;
  double volume_concentration = 0.0;  // m3 of sediment per m3 of water
  double concentration = 0.0;         // mg/L
  double sand_settled_bottom = 0.0, sand_settled_boundary = 0.0;
};

struct sediment_events {
  // Per class 1..classes (entry 0 unused). The overland totals of the run:
  // eroded (negative), deposited, in suspension, through the outlet, into
  // the channels, net into the channel lakes; the class's lake flag; the
  // class's volume into the channels in the event.
  std::vector<double> eroded, deposited, suspended, outlet, into_channels, to_lakes;
  std::vector<int> lake_flag;
  std::vector<double> event_into_channels;
  // Per class, the suspended and deposited sediment a continued run carried
  // in at its start (empty for a run that carried none).
  std::vector<double> initial_suspended, initial_deposited;
  // The channels in the event: sand and wash load.
  double sand_initial = 0.0, sand_from_overland = 0.0, sand_to_lakes = 0.0, sand_outlet = 0.0, sand_final = 0.0;
  double wash_initial = 0.0, wash_from_overland = 0.0, wash_to_lakes = 0.0, wash_from_lakes = 0.0,
         wash_outlet = 0.0, wash_final = 0.0;
  double wash_max_rate = 0.0;  // m3/s
  // The channel lakes in the event, together and one by one (1..lakes).
  double lake_wash_from_overland = 0.0, lake_wash_settled = 0.0, lake_sand_settled_bed = 0.0,
         lake_sand_settled_boundary = 0.0;
  std::vector<lake_sediment_event> lakes;
};
