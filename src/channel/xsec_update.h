// The bed update at the end of an event: the net change of the bed sand of
// every node of the erodible break-point links becomes a change of the
// node's section and bed elevation; with adjust_channel_bed the new section
// replaces the old and its depth tables are rebuilt.
#pragma once

#include <vector>

#include "base/cards.h"
#include "transport/chan_sediment_record.h"

struct channel_record;

// One node's section reshaped to take the bulk volume Y (m3; > 0 erosion,
// < 0 deposition) over the length dx, at the event depth D above its bottom,
// starting from the first thickness a. Points of x, z (1..count) inside the
// wet stretches move: erosion lowers them by (1 - f) a, deposition raises
// them by (1 - sqrt f) |a|, f = min(1, (z0 - zb) / D); the passes correct a
// until the moved volume is Y to 1e-5. Returns the passes taken, or 0 when
// more than 500 are needed.
struct bed_stretch {
  int start = 0, end = 0;
};
int reshape_section(const std::vector<double>& x, std::vector<double>& z, const std::vector<bed_stretch>& stretches,
                    double Y, double a, double D, double dx);

// The wet stretches of the section at level y (start and end point index);
// false when there are more than 49.
bool wet_stretches(const std::vector<double>& z, int count, double y, std::vector<bed_stretch>& out);

// The whole update over the network, from the channel sediment's sand
// balance (which keeps the lowest beds and, with adjust_channel_bed, the
// new starting sand). False after a refusal (code 4000 stored and
// reported; the remaining nodes are left as they are).
bool xsec_update(channel_record& ch, const sediment_options& options, channel_sediment_state& cs);

// The end-of-event bed work of the channel sediment: xsec_update when there
// are erodible break-point links, then with adjust_channel_bed the new beds
// of the erodible trapezoids and the flow areas that follow. False after a
// refusal. Nothing to do before the channel sediment's arrays exist.
bool channel_bed_update(channel_record& ch, const sediment_options& options, channel_sediment_state& cs);
