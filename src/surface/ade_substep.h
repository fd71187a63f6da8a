// One sub-step of the alternating-direction schemes on a grid without lakes,
// run by the block kernels (ade_face_blocks.h) in one parallel region: for
// each of its two passes the faces of the direction (and, for the
// predictor-corrector, the faces of the predicted depths and their mean),
// then the update of the depths, and where some cell may run dry or some
// flat face may even out its surfaces within the sub-step, the limited
// update of the cells concerned. Every loop runs over fixed blocks of
// cells; no iteration writes another cell's entry, so the depths do not
// depend on the thread count.
#pragma once

#include "surface/ade_routing.h"

// The face volumes of a sub-step's two passes, added to `volume` (q x tau,
// m3) by the first face loop of the next sub-step: the faces are final only
// after each pass's limiter, and a sub-step that goes again leaves none.
struct ade_pending_volumes {
  double* volume[2] = {nullptr, nullptr};  // xvol or yvol; null: nothing pending
  const double* q[2] = {nullptr, nullptr};
  double tau = 0.0;
};

// Adds the pending face volumes of every cell and clears them.
void ade_flush_volumes(int n, ade_pending_volumes& pending);

// Computes the faces of both directions from the current depths into the
// work arrays (the first pass of the first sub-step takes its direction's)
// and returns their fastest celerities in cx and cy and their counts of
// flowing faces in fx and fy.
void ade_start_faces(const ade_grid& g, overland_routing_state& st, double& cx, double& cy, int& fx, int& fy);

// What a sub-step's two passes found.
struct ade_substep_result {
  double celerity = 0.0;  // fastest face of both passes, m/s
  bool emptied = false;   // a depth emptied past the tolerance: the interval restarts
  int negative = 0;       // depths below zero after the second pass
};

// The two passes of one sub-step of tau seconds, x first when `x_first`.
// With `first_ready` the first pass takes the faces ade_start_faces left,
// whose fastest celerity is `ready_celerity`; otherwise its face loop keeps
// the depths at the start of the sub-step in st.pass_depths. Adds the
// volumes `pending` and puts the sub-step's own there.
ade_substep_result ade_block_substep(const ade_grid& g, bool x_first, bool first_ready, double ready_celerity,
                                     double tau, bool predictor_corrector, overland_routing_state& st,
                                     ade_pending_volumes& pending);

// True when the block kernels route the grid: no lakes, and the arrays they
// write.
bool ade_blocks_route(const ade_grid& g, const ade_lake_set* lakes);
