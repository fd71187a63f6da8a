// sediment_record: soil erosion and sediment transport: the sediment
// options, the overland sediment record (only when soil erosion is on), the
// volumes moved by the last erosion step, and the wash load of the event.
#pragma once

#include <memory>

#include "run/alloc.h"
#include "run/cards.h"
#include "transport/chan_sediment_record.h"
#include "transport/sediment_event.h"

struct sediment_record {
  sediment_options sed_options;
  std::unique_ptr<ov_sed> ov_sediment;  // only when soil erosion is on
  // Overland sediment moved in the last erosion step, [cell][0..classes]
  // (entry 0 the all-class total), m3; filled by erosion_sediment_step.
  array2d<double> ov_sed_vol_eroded, ov_sed_vol_deposited;
  int chan_sediment = 0;       // channel sediment transport (explicit routing with erosion)
  int sed_location_count = 0;  // sediment output locations
  // Wash load at the outlet (trials that optimise sediment): peak m3/s, volume m3.
  double event_max_washload_q = 0.0, event_washload_vol = 0.0;
  sediment_events sed_events;  // what the event summary prints
  // Channel sediment: sand, bed and wash load of the network and its lakes
  // (only with chan_sediment).
  channel_sediment_state chan_sed;
};
