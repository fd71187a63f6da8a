// Discharge leaving every node of the network for one pass of the channel
// routing: Manning flow between the nodes of channel links, flow into lakes
// and overtaken links, structure links from their elements, and the outlet.
#pragma once

#include "base/alloc.h"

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
// elements. Links run from the last down to the first, so a channel link
// above a structure of higher number reads the structure's flow of this pass.
//
// True, or false after a failure it has printed, stored as code 4000 and
// reported: a negative outlet slope, a culvert that cannot be evaluated
// (the pass stops at once and no flow of that structure is stored), a
// structure element whose geometry has no flow form, or a network that
// the flows cannot walk (a last link that is not a channel link of at least
// two nodes, a link other than the last without a downstream link, a
// structure without a channel or lake link on each side, a lake number
// outside the lakes). A culvert critical depth that does not converge
// leaves code 122 pending with the stop flag set.
bool link_flows(channel_network& net, const channel_state& st, const link_flow_inputs& in,
                const array2d<double>& area, double dt, array2d<double>& flow);

// Water surface (m) of the lake a lake or overtaken link stands in; false
// when the link names no lake of the network.
bool link_lake_level(const channel_network& net, const channel_state& st, int link, double& level);
