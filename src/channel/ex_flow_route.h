// Explicit channel routing over one channel step: lake capture and release
// of stream nodes, Courant-limited sub-steps with a predictor-corrector pass,
// halving on a negative area, and the volumes booked per sub-step.
#pragma once

struct model_state;
struct channel_network;
struct channel_state;

struct route_result {
  int qriv_state = 0;            // result of the stream-aquifer exchange of the last sub-step; -1 after a failure
  double sewer_inflow_vol = 0.0; // storm-sewer inflow volume of the step, m3
};

// Routes the network over dt seconds; writes ms.outlet_step_vol. A failure
// prints its lines, stores code 4000, reports it and gives qriv_state -1.
route_result ex_flow_route(model_state& ms, double dt);

// The two parallel loops the channel step runs after the routing.
void reset_superlink_outflows(model_state& ms);
void track_max_yp(model_state& ms, int link);
