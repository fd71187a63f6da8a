#include "channel/link_flows.h"

#include "channel/channel_network.h"

// Not built yet.
int link_flows(channel_network& net, const channel_state& st, const link_flow_inputs& in,
               const array2d<double>& area, double dt, array2d<double>& flow) {
  return 0;
}
