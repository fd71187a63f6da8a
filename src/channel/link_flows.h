// Discharge leaving every node of the network for one pass of the channel
// routing: Manning flow between the nodes of channel links, flow into lakes
// and overtaken links, structure links from their elements, and the outlet.
#pragma once

#include "run/alloc.h"

struct channel_network;
struct channel_state;

// What a pass reads beyond the network and its water.
struct link_flow_inputs {
  const array2d<double>* qlat = nullptr;        // lateral inflow per unit length, m2/s
  const array2d<double>* qriv = nullptr;        // seepage per unit length, m2/s; null without stream loss
  const array1d<double>* point_flow = nullptr;  // channel point inflow per slot (node + link x node_extent), m3/s; null when off
  bool head_bound = false;                      // the stream head boundary holds the outlet node
  double now = 0.0;                             // current time, Julian days (scheduled releases)
};

// Fills `flow` [node][link] from the depths, water surfaces and conveyances
// of `st` and the flow areas `area` of the pass (dt in seconds limits what a
// structure passes). Sets the working culvert coefficient of the structure
// elements. Returns 0, or -1 after a reported failure (negative outlet slope);
// a culvert failure is reported and leaves the stop flag set.
int link_flows(channel_network& net, const channel_state& st, const link_flow_inputs& in,
               const array2d<double>& area, double dt, array2d<double>& flow);
