// One sub-step of the alternating-direction schemes on a grid without lakes,
// run by the block kernels (ade_face_blocks.h) on the threads of the
// routing call's team (surface/team_pass.h): for each of its two passes the
// faces of the direction (and, for the predictor-corrector, the faces of the
// predicted depths and their mean), then the update of the depths, and where
// some cell may run dry or some flat face may even out its surfaces within
// the sub-step, the limited update of the cells concerned. Every thread
// takes the same share of the fixed blocks of cells in every loop and waits
// once after each; no iteration writes another cell's entry, so the depths
// do not depend on the thread count.
#pragma once

#include "surface/ade_routing.h"
#include "surface/team_pass.h"

namespace ade_local {
struct call_control;
}

// The face volumes of a sub-step's two passes, added to `volume` (q x tau,
// m3) by the first face loop of the next sub-step: the faces are final only
// after each pass's limiter, and a sub-step that goes again leaves none.
struct ade_pending_volumes {
  double* volume[2] = {nullptr, nullptr};  // xvol or yvol; null: nothing pending
  const double* q[2] = {nullptr, nullptr};
  double tau = 0.0;
};

// Sizes the work arrays of the block kernels; before the team starts.
void ade_size_block_work(const ade_grid& g, overland_routing_state& st);

// Adds the pending face volumes of this thread's cells and clears them (no
// wait: only the thread's own cells read or write them until the next).
void ade_flush_volumes(int n, ade_pending_volumes& pending, const explicit_team::team_pass& tp);

// Computes the faces of both directions from the current depths into the
// work arrays (the first pass of the first sub-step takes its direction's)
// and gives, on every thread, their fastest celerities in cx and cy and
// their counts of flowing faces in fx and fy.
void ade_start_faces(const ade_grid& g, overland_routing_state& st, double& cx, double& cy, int& fx, int& fy,
                     const explicit_team::team_pass& tp);

// What a sub-step's two passes found.
struct ade_substep_result {
  double celerity = 0.0;  // fastest face of both passes, m/s
  bool emptied = false;   // a depth emptied past the tolerance: the interval restarts
  int negative = 0;       // depths below zero after the second pass
};

// The two passes of one sub-step of tau seconds, x first when `x_first`,
// run by every thread of the team (the same result on each). With
// `first_ready` the first pass takes the faces ade_start_faces left, whose
// fastest celerity is `ready_celerity`; otherwise its face loop keeps the
// depths at the start of the sub-step in st.pass_depths. Adds the volumes
// `pending` and puts the sub-step's own there. `fraction` is the share of
// the stable sub-step the call takes; `local` the local sub-steps' control
// (every thread's own copy).
ade_substep_result ade_block_substep(const ade_grid& g, bool x_first, bool first_ready, double ready_celerity,
                                     double tau, bool predictor_corrector, double fraction,
                                     overland_routing_state& st, ade_pending_volumes& pending,
                                     ade_local::call_control& local, const explicit_team::team_pass& tp);

// True when the block kernels route the grid: no lakes, and the arrays they
// write.
bool ade_blocks_route(const ade_grid& g, const ade_lake_set* lakes);
