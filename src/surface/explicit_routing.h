// Explicit overland routing: a finite-volume scheme on the cell faces with
// Manning flow (wetland cells by their own law), cut into sub-steps that are
// divided by three when a face fails its stability test, followed by the
// flow over dike low spots and the outlet drain.
#pragma once

#include <vector>

#include "run/alloc.h"
#include "surface/overland_kernels.h"

struct model_state;
struct low_spot;
struct olake_data;

// Grids smaller than this run their cell loops on the calling thread: the
// start-up of a parallel region costs more than the work. The results are
// the same either way.
inline constexpr int parallel_min_cells = 2048;

// What the routing keeps from one call to the next, for the life of the
// process: a following run of a batch or calibration starts from what the
// previous run left.
struct explicit_step_state {
  int toggle = 0;                    // sweep order, alternating 1, 0, 1, ... from the first call
  int countdown = 0;                 // calls left that start with the kept sub-step
  double kept_substep = 0.0;         // the last reduced sub-step, s
  int reset_pending = 0;             // 1 while a reduced sub-step is in use
  std::vector<double> saved_depths;  // depths at the start of the call, for restarts
};

// The process-wide routing state used by the overland step.
explicit_step_state& explicit_routing_state();

// The arrays and values the sub-stepped face scheme works on. Per-cell
// arrays hold N + 1 entries used from 1; qx[0] and qy[0] are kept at 0.
struct explicit_grid {
  int cells = 0;    // N
  double dx = 0.0;  // cell side, m
  const int* rightcon = nullptr;
  const int* belowcon = nullptr;
  const int* leftcon = nullptr;
  const int* abovecon = nullptr;
  const double* slope_x = nullptr;
  const double* slope_y = nullptr;
  const double* retention = nullptr;                // retention depth, m
  const double* roughness = nullptr;                // Manning n
  const int* dike_mask = nullptr;                   // null when dikes are off
  const int* wetland_mask = nullptr;                // null when wetlands are off
  const overland::wetland_law* wetlands = nullptr;  // laws 1..wetland_count
  int wetland_count = 0;
  double* depth = nullptr;  // ov_depth, m
  double* qx = nullptr;     // unit discharges (m2/s) of the x and y faces
  double* qy = nullptr;
};

// What one call of the face scheme did.
struct explicit_call_report {
  int substeps = 0;      // sub-steps of the completed attempt
  int divisions = 0;     // divisions of the sub-step in this call
  double substep = 0.0;  // nominal sub-step length at the end of the call, s
  double routed = 0.0;   // time routed, s (dt)
};

// Routes the depths of `grid` over dt seconds with the sub-step rules:
// start from the kept sub-step while its countdown lasts, else from dt;
// a failing face restarts the call from its saved depths with a third of
// the sub-step (at most five times, never below 0.005 s). The last sub-step
// is shortened so that exactly dt is routed. On return qx and qy hold the
// unit discharges of the last sub-step. Prints the sub-step messages unless
// `quiet`.
explicit_call_report route_explicit_faces(const explicit_grid& grid, double dt, explicit_step_state& state, bool quiet);

// What a failing face does to the sub-step s: it is divided by three, at
// most five times and never below 0.005 s (the new length is kept for the
// next four calls), or, when it cannot be divided, the call goes on with it
// (`too_small` is set). Returns true when the call must restart.
bool divide_substep(double& s, int& divisions, bool& too_small, explicit_step_state& st, bool quiet);

// Moves water over every dike low spot (spots 1..count of `spots`) for dt
// seconds; records each spot's mean flow (m3/s, 0 when nothing crossed).
// A spot whose position or neighbour lies outside the grid is skipped. With
// overland lakes (`lake_of_cell` the lake number of every cell, `lakes` the
// records 1..count), a side in a lake offers the lake's surface and takes or
// gives its water through the lake's pending volume change.
void embankment_flow(double dt, double dx, const array2d<int>& mask, const double* elevation, double* depth, int count,
                     std::vector<low_spot>& spots, const int* lake_of_cell = nullptr,
                     std::vector<olake_data>* lakes = nullptr);

// The face-scheme view of the run's grid arrays; `laws` (the run's wetland
// laws, see run_wetland_laws) must outlive it.
explicit_grid run_explicit_grid(model_state& ms, const std::vector<overland::wetland_law>& laws);

// The explicit overland routing of one overland step of dt seconds on the
// run's grid: the face scheme, the low spots, the outlet drain (without a
// channel network) and the conversion of ov_qx and ov_qy to m3/s. Returns
// the volume (m3) that left at the outlet cell, 0 with channel routing.
double route_overland_explicit(model_state& ms, double dt, explicit_step_state& state);
