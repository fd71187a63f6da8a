// The block-kernel sub-step of the alternating-direction schemes. One
// parallel region runs both passes; its loops share out fixed blocks of
// cells, and each thread folds what its blocks found (the fastest celerity,
// counts of cells) into the pass's totals, all of which are exact whatever
// the order.
#include "surface/ade_substep.h"

#include <algorithm>

#include "run/thread_count.h"
#include "surface/ade_face_blocks.h"
#include "surface/ade_local_steps.h"
#include "surface/substep_control.h"

namespace {

using ade_blocks::block_cells;
using ade_blocks::block_update;
using ade_blocks::direction_faces;

int block_count(int n) { return (n + block_cells - 1) / block_cells; }
int block_first(int b) { return 1 + b * block_cells; }
int block_last(int b, int n) { return std::min(n, block_first(b) + block_cells - 1); }

direction_faces faces_of(const ade_grid& g, overland_routing_state& st, bool x, bool predictor_corrector) {
  overland::substep_work& w = st.work;
  direction_faces d;
  d.next = x ? g.rightcon : g.belowcon;
  d.back = x ? g.leftcon : g.abovecon;
  d.dike_bit = x ? 2 : 4;
  d.first = x ? w.raw_x.data() : w.raw_y.data();
  d.raw = predictor_corrector ? st.ade_mean.data() : d.first;
  d.volume = x ? w.cross_volume_x.data() : w.cross_volume_y.data();
  d.limited = x ? g.qx : g.qy;
  return d;
}

void size_work(const ade_grid& g, overland_routing_state& st) {
  const int n = g.faces.cells;
  st.work.size_explicit_for(n);
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  if (st.ade_mean.size() < size) st.ade_mean.assign(size, 0.0);
  st.work.raw_x[0] = st.work.raw_y[0] = 0.0;
  st.ade_mean[0] = 0.0;
  g.qx[0] = g.qy[0] = 0.0;
}

// What the threads of a pass found, folded under a lock (max and integer
// sums: exact in any order).
struct pass_totals {
  double celerity = 0.0;
  int flowing = 0;
  block_update update;
  block_update limited;
};

void fold_celerity(pass_totals& t, double c) {
#pragma omp critical(ade_pass_totals)
  t.celerity = std::max(t.celerity, c);
}

// Adds the pending volumes of cells first..last.
void add_volumes(const ade_pending_volumes& pending, int first, int last) {
  for (int k = 0; k < 2; ++k)
    if (pending.volume[k] != nullptr)
      for (int i = first; i <= last; ++i) pending.volume[k][i] += pending.q[k][i] * pending.tau;
}

// The face loop of a pass (inside the region): adds the pending volumes of
// each block and keeps its depths in `keep` (when given), then its faces.
// Ends with a barrier.
void face_loop(const ade_grid& g, const double* h, const direction_faces& d, const ade_pending_volumes& pending,
               double* keep, pass_totals& t) {
  const int n = g.faces.cells;
  double c = 0.0;
#pragma omp for schedule(static) nowait
  for (int b = 0; b < block_count(n); ++b) {
    const int first = block_first(b), last = block_last(b, n);
    add_volumes(pending, first, last);
    if (keep != nullptr) std::copy(h + first, h + last + 1, keep + first);
    c = ade_blocks::faces_of_block(g.faces, h, d, first, last, c);
  }
  fold_celerity(t, c);
#pragma omp barrier
}

// The predictor-corrector's predicted depths, then the faces on them
// (inside the region). Ends with a barrier.
void predicted_loop(const ade_grid& g, const direction_faces& d, double tau, pass_totals& t) {
  const int n = g.faces.cells;
#pragma omp for schedule(static)
  for (int b = 0; b < block_count(n); ++b)
    ade_blocks::predicted_depths_of_block(g.faces, g.depth, d, tau, g.pred_depth, block_first(b), block_last(b, n));
  double c = 0.0;
#pragma omp for schedule(static) nowait
  for (int b = 0; b < block_count(n); ++b)
    c = ade_blocks::predicted_faces_of_block(g.faces, g.depth, d, g.pred_depth, block_first(b),
                                             block_last(b, n), c);
  fold_celerity(t, c);
#pragma omp barrier
}

// The update of a pass and, where it limits, the limited update (inside the
// region). Ends with a barrier.
void update_loops(const ade_grid& g, const direction_faces& d, const ade_blocks::update_work& w, double tau,
                  pass_totals& t) {
  const int n = g.faces.cells;
  block_update mine;
#pragma omp for schedule(static) nowait
  for (int b = 0; b < block_count(n); ++b) {
    const block_update u = ade_blocks::update_block(g.faces, g.depth, d, w, tau, block_first(b), block_last(b, n));
    mine.negatives += u.negatives;
    mine.emptied += u.emptied;
    mine.limited += u.limited;
  }
#pragma omp critical(ade_pass_totals)
  {
    t.update.negatives += mine.negatives;
    t.update.emptied += mine.emptied;
    t.update.limited += mine.limited;
  }
#pragma omp barrier
  if (t.update.limited == 0) return;
  block_update again;
#pragma omp for schedule(static) nowait
  for (int b = 0; b < block_count(n); ++b) {
    const block_update u = ade_blocks::limit_block(g.faces, g.depth, d, w, tau, block_first(b), block_last(b, n));
    again.negatives += u.negatives;
    again.emptied += u.emptied;
  }
#pragma omp critical(ade_pass_totals)
  {
    t.limited.negatives += again.negatives;
    t.limited.emptied += again.emptied;
  }
#pragma omp barrier
}

}  // namespace

bool ade_blocks_route(const ade_grid& g, const ade_lake_set* lakes) {
  return lakes == nullptr && g.faces.lake_of_cell == nullptr && g.dh != nullptr && g.pred_depth != nullptr;
}

void ade_flush_volumes(int n, ade_pending_volumes& pending) {
  if (pending.volume[0] != nullptr || pending.volume[1] != nullptr) {
    const ade_pending_volumes due = pending;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
    for (int b = 0; b < block_count(n); ++b) add_volumes(due, block_first(b), block_last(b, n));
  }
  pending = ade_pending_volumes{};
}

void ade_start_faces(const ade_grid& g, overland_routing_state& st, double& cx, double& cy, int& fx, int& fy) {
  const int n = g.faces.cells;
  size_work(g, st);
  const direction_faces x = faces_of(g, st, true, false);
  const direction_faces y = faces_of(g, st, false, false);
  pass_totals tx, ty;
#pragma omp parallel num_threads(loop_threads(n))
  {
    face_loop(g, g.depth, x, ade_pending_volumes{}, nullptr, tx);
    face_loop(g, g.depth, y, ade_pending_volumes{}, nullptr, ty);
    int mx = 0, my = 0;
#pragma omp for schedule(static) nowait
    for (int i = 1; i <= n; ++i) {
      mx += x.first[i] != 0.0;
      my += y.first[i] != 0.0;
    }
#pragma omp critical(ade_pass_totals)
    {
      tx.flowing += mx;
      ty.flowing += my;
    }
  }
  cx = tx.celerity;
  cy = ty.celerity;
  fx = tx.flowing;
  fy = ty.flowing;
}

ade_substep_result ade_block_substep(const ade_grid& g, bool x_first, bool first_ready, double ready_celerity,
                                     double tau, bool predictor_corrector, overland_routing_state& st,
                                     ade_pending_volumes& pending) {
  const int n = g.faces.cells;
  if (first_ready) ade_flush_volumes(n, pending);  // a ready pass has no face loop to add them
  size_work(g, st);
  ade_local::before_substep(g, st, tau);  // local sub-steps: the look and the fine region
  overland::substep_work& w = st.work;
  const ade_blocks::update_work uw{w.start_depth.data(), w.drain.data(), w.limited_mark.data(), g.dh};
  const direction_faces d[2] = {faces_of(g, st, x_first, predictor_corrector),
                                faces_of(g, st, !x_first, predictor_corrector)};
  double* volumes[2] = {x_first ? g.xvol : g.yvol, x_first ? g.yvol : g.xvol};
  pass_totals t[2];
  const ade_pending_volumes due = pending;
  double* keep = st.pass_depths.data();
#pragma omp parallel num_threads(loop_threads(n))
  {
    for (int p = 0; p < 2; ++p) {
      if (p > 0 || !first_ready)
        face_loop(g, g.depth, d[p], p == 0 ? due : ade_pending_volumes{}, p == 0 ? keep : nullptr, t[p]);
      if (predictor_corrector) predicted_loop(g, d[p], tau, t[p]);
      update_loops(g, d[p], uw, tau, t[p]);
    }
  }
  pending = ade_pending_volumes{{volumes[0], volumes[1]}, {d[0].limited, d[1].limited}, tau};
  if (first_ready) t[0].celerity = std::max(t[0].celerity, ready_celerity);
  ade_substep_result r;
  r.celerity = std::max(t[0].celerity, t[1].celerity);
  for (const pass_totals& p : t) {
    const block_update& final_counts = p.update.limited > 0 ? p.limited : p.update;
    r.emptied = r.emptied || final_counts.emptied > 0;
  }
  r.negative = (t[1].update.limited > 0 ? t[1].limited : t[1].update).negatives;
  ade_local::after_substep(g, st, tau, x_first, predictor_corrector, r);  // local sub-steps: the fine region
  return r;
}
