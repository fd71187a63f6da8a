// Explicit overland routing: a finite-volume scheme on the cell faces with
// Manning flow (wetland cells by their own law), cut into sub-steps that are
// divided by three when a face fails its stability test, followed by the
// flow over dike low spots and the outlet drain.
#pragma once

#include <vector>

#include "base/alloc.h"
#include "base/thread_count.h"
#include "surface/routing_state.h"
#include "surface/substep_loop.h"
#include "surface/overland_kernels.h"

struct overland_record;
struct overland_view;
struct low_spot;
struct olake_data;

// The cell loops take one thread per cells_per_thread cells of the grid
// (loop_threads): grids smaller than this run on the calling thread, where
// the start-up of a parallel region costs more than the work. The results
// are the same either way.
inline constexpr int parallel_min_cells = 2 * cells_per_thread;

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
  double* xvol = nullptr;   // face volumes of the interval, m3 (added to; may be null)
  double* yvol = nullptr;
  // The outlet cell drains at normal depth on `outlet_slope` (0: no drain).
  int outlet = 0;
  double outlet_slope = 0.0;
  bool outlet_falling = false;  // it drains as its depth falls (substep_outlet::falling)
  // The call routes a whole overland interval: route_explicit_faces starts
  // the face volumes (start_interval_volumes) and, unless it stops, leaves
  // the interval's discharges (finish_interval_discharges) itself.
  bool whole_interval = false;
  // A work array of the run (cells 0..N, may be null) that a whole-interval
  // call clears.
  double* cleared = nullptr;
};

// Routes the depths of `grid` over dt seconds in sub-steps that follow the
// flow: each sub-step computes every face from the depths at its start, takes
// the Courant sub-step of the fastest face (the rest of dt shared equally),
// scales the outgoing faces of a cell together so that it never gives more
// than it holds, and applies the faces (and the outlet drain, when the grid
// has one). The face volumes of the interval are added to xvol and yvol (m3)
// when given; qx and qy hold the unit discharges (m2/s) of the last
// sub-step. Stops, with the report's too_small set, when the flow asks for a
// sub-step below overland::min_substep.
routing_report route_explicit_faces(const explicit_grid& grid, double dt, overland_routing_state& state);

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
explicit_grid run_explicit_grid(const overland_view& v, const std::vector<overland::wetland_law>& laws);

// Clears the face volumes of the interval (when the grid has them).
void start_interval_volumes(const explicit_grid& grid);
// Leaves in qx and qy the discharges (m3/s) of the interval: the mean of
// its face volumes over dt, or the last sub-step's unit discharges x dx
// when the grid keeps no volumes.
void finish_interval_discharges(const explicit_grid& grid, double dt);

// The explicit overland routing of one overland step of dt seconds on the
// run's grid: the face scheme with the outlet drain (without a channel
// network), the low spots, and the mean face discharges of the interval in
// ov_qx and ov_qy (m3/s). Returns the volume (m3) that left at the outlet
// cell (0 with channel routing), or -1 after reporting a sub-step too small.
double route_overland_explicit(const overland_view& v, double dt);

// Stops the run on a flow that needs a sub-step below overland::min_substep:
// the cell, its depth and the time reached.
void report_too_small_substep(const routing_report& r);

// Books the water a routing call made by clipping round-off (the run's
// clean-up total) and stops the run on a sub-step too small. Returns the
// call's outlet volume, or -1 after the stop.
double take_routing_report(overland_record& ov, const routing_report& r);

// The limiter's view of the faces of `grid` (unit discharges, width dx) and
// the outlet that drains inside the sub-steps (cell 0 when none).
overland::face_set face_set_of(const explicit_grid& grid);
overland::substep_outlet outlet_of(const explicit_grid& grid);
