// Explicit channel routing over one channel step: lake capture and release
// of stream nodes, Courant-limited sub-steps with a predictor-corrector pass,
// halving on a negative area, and the volumes booked per sub-step.
#pragma once

#include <string>
#include <vector>

#include "channel/link_area_update.h"
#include "base/alloc.h"

struct channel_view;
struct channel_network;
struct channel_state;
struct link_flow_inputs;

struct route_result {
  int qriv_state = 0;            // result of the stream-aquifer exchange of the last sub-step; -1 after a failure
  double sewer_inflow_vol = 0.0; // storm-sewer inflow volume of the step, m3
  int substeps = 0;              // sub-steps routed
};

// One pass of link flows: fills `flow` from the state and the areas of the
// pass; false after a reported failure.
using flow_pass = bool (*)(channel_network& net, const channel_state& st, const link_flow_inputs& in,
                           const array2d<double>& area, double dt, array2d<double>& flow);

// Arrays of other processes that the routing reads or books into; each is
// off (null) while its process is off or not in the run.
struct route_links {
  const array1d<double>* point_flow = nullptr;  // channel point inflow per slot (node + link x node_extent), m3/s
  sewer_outlets sewer;                          // storm-sewer outlets feeding stream nodes
  array2d<double>* gst_qriv = nullptr;          // seepage of each grid-stream piece, m2/s (stream losses)
  array2d<double>* gst_qriv_vol = nullptr;      // its volume, m3 (with channel constituents)
  const array1d<double>* gw_lake_seep = nullptr;  // lake seepage per cell, m2/s (lake losses)
  array1d<double>* lake_source = nullptr;         // lake seepage volume per cell, m3 (lake losses)
  std::vector<double>* lake_cell_gw_volume = nullptr;  // the same volume kept for the lake constituents
  flow_pass flows = nullptr;                      // none: link_flows
};

// Routes the network over dt seconds; writes outlet_step_vol (0 when dt
// is 0: the lakes still take and give nodes). A failure prints its lines,
// stores code 4000, reports it and gives qriv_state -1.
route_result ex_flow_route(const channel_view& v, double dt, const route_links& links);
// The same with the run's own arrays: the channel point sources when they
// are on.
route_result ex_flow_route(const channel_view& v, double dt);

// Set-up check of the card max_courant_number: a limit that is not above 0
// (or not a number) is refused naming the card, its value and the project
// file when given, then `given_at`, the card's line (code 4000, reported);
// false then. The routing refuses it the same way if it ever reaches a step.
bool check_max_courant_number(double value, const std::string& project_file = {}, const std::string& given_at = {});

// After the routing: the storm sewer's outflow volumes cleared once the
// routing took them (a driver step), and the highest water of an erodible
// break-point link kept (the channel step).
void reset_superlink_outflows(int count, array1d<double>& outflow_vol);
void track_max_yp(channel_network& net, const channel_state& st, int link);
