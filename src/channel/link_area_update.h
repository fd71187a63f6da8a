// The volume balance of one routing pass: the new flow area of every node of
// the routed links from the discharges of the pass, the lateral inflow, the
// point inflows, the storm-sewer outlets and the stream seepage.
#pragma once

#include "base/alloc.h"

struct channel_network;

// Storm-sewer outlets that feed stream nodes, 1..count.
struct sewer_outlets {
  int count = 0;
  const array1d<double>* outflow_vol = nullptr;  // volume delivered over the channel step, m3
  const array1d<int>* node = nullptr;            // receiving node and link
  const array1d<int>* link = nullptr;
};

// What the balance reads beyond the discharges; null members are off.
struct area_inputs {
  const array2d<double>* qlat = nullptr;        // lateral inflow per unit length, m2/s
  array2d<double>* qriv = nullptr;              // seepage per unit length, m2/s (stream losses); limited here
  const array1d<double>* point_flow = nullptr;  // channel point inflow per slot (node + link x node_extent), m3/s
  sewer_outlets sewer;
  double first_order_chan_q = 0.0;  // inflow at the first node of every link without upstream links, m3/s
  bool head_bound = false;          // the outlet node keeps its area
  double now = 0.0;                 // Julian days, for the nodes' point-source series
};

// Updates `area` [node][link] over the sub-step dt (s) with the discharges
// `flow`; step_dt is the whole channel step, over which the sewer volumes
// were delivered. Returns the storm-sewer volume added (m3). A seeping node
// loses at most the water it holds.
double link_area_update(const channel_network& net, const area_inputs& in, const array2d<double>& flow,
                        array2d<double>& area, double dt, double step_dt);
