// Overland routing by alternating-direction explicit sweeps: a pass over the
// x faces and a pass over the y faces, each updating the depths with the
// divergence of that direction's face discharges. The plain scheme ("ade")
// controls its own sub-step and restarts an interval that empties a cell;
// the predictor-corrector scheme ("ade-pc") takes the interval in one pass
// of predicted and averaged discharges.
#pragma once

#include <vector>

#include "surface/ade_fluxes.h"

struct model_state;

// What the plain scheme keeps from one call to the next, for the life of
// the process: a following run of a batch or calibration starts from what
// the previous run left.
struct ade_step_state {
  int calls = 0;                   // calls of the plain scheme so far
  double last_substep = 0.0;       // sub-step used last, s
  int stability = 0;               // worst flag of the last sub-step: 0, 1 or 2
  std::vector<double> step_start;  // depths at the start of the interval
  std::vector<double> pass_start;  // depths before the current x or y pass
};

// The process-wide state used by the overland step.
ade_step_state& ade_routing_state();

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

// The ADE view of the run's grid arrays, outlet included; `laws` (the run's
// wetland laws, see run_wetland_laws) must outlive it.
ade_grid run_ade_grid(model_state& ms, const std::vector<overland::wetland_law>& laws);

// Adds to depth(i) the change of one pass, dh(i) = (q(up(i)) - q(i)) tau /
// dx^2, and stores it in dh (cells 1..n; up(i) = 0 reads q[0], which holds
// 0). Returns the worst flag of the cells:
//  2 a depth fell to -1e-5 or lower, or below 0 with tau < 0.001 s;
//  1 a change above half of a pass-start depth over 0.01 m with tau > 0.1 s;
//  0 otherwise. A depth between -1e-5 and 0 is set to 0. Every pass-start
// depth becomes the new depth.
int ade_depth_update(int n, double* depth, double* dh, double* pass_start, const double* q, const int* up, double dx,
                     double tau);

// The plain scheme over dt seconds with adaptive sub-steps. Sweep order x
// then y for toggle 1, y then x for toggle 2; the outlet drains after both
// passes of every sub-step. xvol and yvol receive the face volumes of the
// interval. Returns the outlet volume (m3), or -1 when a restart would need
// a sub-step below 0.001 s (nothing reported: the caller does).
double ade_route_plain(const ade_grid& g, double dt, int toggle, ade_step_state& state);

// The predictor-corrector scheme over dt seconds in one pass per direction:
// y then x for toggle 1, x then y for toggle 2; the outlet drains in the y
// pass. qx and qy keep the averaged discharges. Returns the outlet volume.
double ade_route_predictor_corrector(const ade_grid& g, double dt, int toggle);

// The ADE or ADE-PC routing (card overtype 2 or 3) of one overland interval
// of dt seconds on the run's grid, in the sweep order of ms.ade_sweep,
// followed by the flow over dike low spots. Returns the volume (m3) that
// left at the outlet cell (0 with channel routing), or -1 after a failure it
// reported. (Declared also in overland_step.h.)
double route_overland_ade(model_state& ms, double dt);

// The variants of the schemes with overland lakes and with channel-network
// lakes; they return the outlet volume.
double route_ade_overland_lakes(model_state& ms, double dt);
double route_ade_channel_lakes(model_state& ms, double dt);
