// Overland routing by alternating-direction explicit sweeps: a pass over the
// x faces and a pass over the y faces, each updating the depths with the
// divergence of that direction's face discharges, in sub-steps that follow
// the flow. The plain scheme ("ade") takes the discharges of the depths at
// the start of a pass; the predictor-corrector scheme ("ade-pc") averages
// them with those of the predicted depths.
#pragma once

#include <vector>

#include "surface/ade_fluxes.h"
#include "surface/routing_state.h"

struct overland_view;

// The arrays the schemes work on. Per-cell arrays hold N + 1 entries used
// from 1; entry 0 of the discharge arrays is kept at 0.
struct ade_grid {
  ade_face_grid faces;
  const int* rightcon = nullptr;
  const int* belowcon = nullptr;
  const int* leftcon = nullptr;
  const int* abovecon = nullptr;
  double* depth = nullptr;       // m, changed in place
  double* dh = nullptr;          // depth change of the last pass (plain scheme)
  double* qx = nullptr;          // face discharges, m3/s
  double* qy = nullptr;
  double* xvol = nullptr;        // face volumes of the interval, m3 (plain scheme)
  double* yvol = nullptr;
  double* pred_depth = nullptr;  // predicted depths (predictor-corrector)
  double* pred_flux = nullptr;   // predictor discharges (predictor-corrector)
  int outlet = 0;                // outlet cell, 0 none
  double outlet_slope = 0.0;
  bool drain_outlet = false;     // no channel network: the outlet drains here
};

// The lakes the schemes route beside: their cells keep their depths, the
// faces of their cells read the lake's level (ade_face_grid), and the water
// crossing a border is booked to the lake. A lake never gives more than its
// budget. Per-lake arrays hold count + 1 entries used from 1.
struct ade_lake_set {
  int count = 0;
  const int* lake_of_cell = nullptr;  // lake of every cell, 0 none
  double* budget = nullptr;           // water each lake may still give, m3 (changed by the border flows)
  // Overland lakes: the pending volume change (added to).
  double* pending = nullptr;
  // Channel lakes: the volume and the call's inflow and outflow (added to);
  // the volume is the budget.
  double* volume = nullptr;
  double* in_dv = nullptr;
  double* out_dv = nullptr;
};

// The ADE view of the run's grid arrays, outlet included; `laws` (the run's
// wetland laws, see run_wetland_laws) must outlive it.
ade_grid run_ade_grid(const overland_view& v, const std::vector<overland::wetland_law>& laws);

// Adds to depth(i) the change of one pass, dh(i) = (q(up(i)) - q(i)) tau /
// dx^2, and stores it in dh (cells 1..n; up(i) = 0 reads q[0], which holds
// 0). Returns the worst flag of the cells:
//  2 a depth fell to -1e-5 or lower, or below 0 with tau < 0.001 s;
//  1 a change above half of a pass-start depth over 0.01 m with tau > 0.1 s;
//  0 otherwise. A depth between -1e-5 and 0 is left for the caller to clip
// and book. Every pass-start depth becomes the new depth. With `vol`, every
// face's volume q tau is added to it; with `negative`, the number of depths
// below zero goes there.
int ade_depth_update(int n, double* depth, double* dh, double* pass_start, const double* q, const int* up, double dx,
                     double tau, double* vol = nullptr, int* negative = nullptr);

// The ADE scheme (plain, or predictor-corrector when `predictor_corrector`)
// over dt seconds in sub-steps: each sub-step takes an x and a y pass, in
// an order that alternates from one sub-step to the next (an even count of
// sub-steps per call), each pass limited so that no cell gives more than it
// holds; the outlet drains after both passes. The call's first sub-step
// sweeps first the direction whose fastest face is faster at the start
// (then the one with more flowing faces, then x for a sweep_toggle of 1,
// y for 2), so that a grid and its transpose route alike. The sub-step is the Courant
// sub-step of the fastest face seen; a pass that finds its faces faster than
// the sub-step allows, or a depth emptied past zero, restarts the interval
// from its saved depths with the shorter sub-step. xvol and yvol receive the
// face volumes of the interval. With `lakes`, their cells keep their depths
// and the border flows are booked to them.
routing_report ade_route(const ade_grid& grid, double dt, bool predictor_corrector, const ade_lake_set* lakes,
                         int sweep_toggle, overland_routing_state& state);

// The ADE or ADE-PC routing (card overtype 2 or 3) of one overland interval
// of dt seconds on the run's grid, in the sweep order of ade_sweep,
// followed by the flow over dike low spots. Returns the volume (m3) that
// left at the outlet cell (0 with channel routing), or -1 after a failure it
// reported. (Declared also in overland_step.h.)
double route_overland_ade(const overland_view& v, double dt);

// The end of every ADE interval: the flow over dike low spots and the mean
// face discharges of the interval (ov_qx, ov_qy from ov_xvol, ov_yvol).
void finish_ade_interval(const overland_view& v, double dt);

// The variants of the schemes with overland lakes and with channel-network
// lakes; they return the outlet volume, or -1 after a failure they reported.
double route_ade_overland_lakes(const overland_view& v, double dt);
double route_ade_channel_lakes(const overland_view& v, double dt);
