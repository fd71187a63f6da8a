// The block-kernel sub-step of the alternating-direction schemes, run by
// every thread of the routing call's team on its own share of the blocks.
// Each thread folds what its blocks found (the fastest celerity, counts of
// cells) into its slot; after a wait every thread reads all slots, so every
// thread takes the same decisions. Maxima and counts are exact in any order.
#include "surface/ade_substep.h"

#include <algorithm>

#include "surface/ade_face_blocks.h"
#include "surface/ade_local_steps.h"
#include "surface/substep_control.h"

namespace {

using ade_blocks::block_cells;
using ade_blocks::block_update;
using ade_blocks::direction_faces;
using explicit_team::team_pass;
using explicit_team::thread_slot;

int block_count(int n) { return (n + block_cells - 1) / block_cells; }
int block_first(int b) { return 1 + b * block_cells; }
int block_last(int b, int n) { return std::min(n, block_first(b) + block_cells - 1); }

// This thread's blocks [b0, b1).
void my_blocks(int n, const team_pass& tp, int& b0, int& b1) { tp.blocks(block_count(n), b0, b1); }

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
  const std::size_t blocks = static_cast<std::size_t>(block_count(g.faces.cells));
  if (st.ade_block_step.size() == 2 * blocks) d.steps = st.ade_block_step.data() + (x ? 0 : blocks);
  return d;
}

// Adds the pending volumes of cells first..last.
void add_volumes(const ade_pending_volumes& pending, int first, int last) {
  for (int k = 0; k < 2; ++k)
    if (pending.volume[k] != nullptr)
      ade_blocks::add_face_volumes(pending.volume[k], pending.q[k], pending.tau, first, last);
}

// The face loop of a pass over this thread's blocks: adds the pending
// volumes of each block and keeps its depths in `keep` (when given), then
// its faces (with `known`, d.first holds their discharges on h already);
// returns the fastest of c and their celerities. Ends with a wait.
double face_loop(const ade_grid& g, const double* h, const direction_faces& d, const ade_pending_volumes& pending,
                 double* keep, double c, const team_pass& tp, bool known = false) {
  const int n = g.faces.cells;
  int b0, b1;
  my_blocks(n, tp, b0, b1);
  const explicit_team::pass_timer timed = explicit_team::block_pass_timer(tp);
  for (int b = b0; b < b1; ++b) {
    const int first = block_first(b), last = block_last(b, n);
    add_volumes(pending, first, last);
    if (keep != nullptr) std::copy(h + first, h + last + 1, keep + first);
    c = ade_blocks::faces_of_block(g.faces, h, d, first, last, c, known);
  }
  timed.stop();
  tp.wait();
  return c;
}

// The predictor-corrector's predicted depths, then the faces on them, over
// this thread's blocks; returns the fastest of c and their celerities. Each
// loop ends with a wait (the next reads its neighbours' entries).
double predicted_loop(const ade_grid& g, const direction_faces& d, double tau, double c, const team_pass& tp) {
  const int n = g.faces.cells;
  int b0, b1;
  my_blocks(n, tp, b0, b1);
  const explicit_team::pass_timer depths_timed = explicit_team::block_pass_timer(tp);
  for (int b = b0; b < b1; ++b)
    ade_blocks::predicted_depths_of_block(g.faces, g.depth, d, tau, g.pred_depth, block_first(b), block_last(b, n));
  depths_timed.stop();
  tp.wait();
  const explicit_team::pass_timer faces_timed = explicit_team::block_pass_timer(tp);
  for (int b = b0; b < b1; ++b)
    c = ade_blocks::predicted_faces_of_block(g.faces, g.depth, d, g.pred_depth, block_first(b), block_last(b, n),
                                             c);
  faces_timed.stop();
  tp.wait();
  return c;
}

// What this thread's blocks left after the update of a pass and, where the
// team's update marked a cell, the limited update: the depths emptied and
// below zero. Before the last wait `before_last` (the thread's slot for the
// sub-step's result) runs.
template <class F>
block_update update_loops(const ade_grid& g, const direction_faces& d, const ade_blocks::update_work& w, double tau,
                          const team_pass& tp, F before_last) {
  const int n = g.faces.cells;
  int b0, b1;
  my_blocks(n, tp, b0, b1);
  block_update mine;
  const explicit_team::pass_timer update_timed = explicit_team::block_pass_timer(tp);
  for (int b = b0; b < b1; ++b) {
    const block_update u = ade_blocks::update_block(g.faces, g.depth, d, w, tau, block_first(b), block_last(b, n));
    mine.negatives += u.negatives;
    mine.emptied += u.emptied;
    mine.limited += u.limited;
  }
  update_timed.stop();
  tp.mine().limited = mine.limited;
  // The slot's count is read right after this wait and written again only
  // after the next.
  tp.wait();
  if (tp.sum_of([](const thread_slot& t) { return t.limited; }) == 0) {
    before_last(mine);
    tp.wait();
    return mine;
  }
  block_update again;
  const explicit_team::pass_timer limiter_timed = explicit_team::block_pass_timer(tp);
  for (int b = b0; b < b1; ++b) {
    const block_update u = ade_blocks::limit_block(g.faces, g.depth, d, w, tau, block_first(b), block_last(b, n));
    again.negatives += u.negatives;
    again.emptied += u.emptied;
  }
  limiter_timed.stop();
  before_last(again);
  tp.wait();
  return again;
}

}  // namespace

bool ade_blocks_route(const ade_grid& g, const ade_lake_set* lakes) {
  return lakes == nullptr && g.faces.lake_of_cell == nullptr && g.dh != nullptr && g.pred_depth != nullptr;
}

void ade_size_block_work(const ade_grid& g, overland_routing_state& st) {
  const int n = g.faces.cells;
  st.work.size_explicit_for(n);
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  if (st.ade_mean.size() < size) st.ade_mean.assign(size, 0.0);
  st.work.raw_x[0] = st.work.raw_y[0] = 0.0;
  // Where the faces of each block lead: the same for every pass of the call.
  const int blocks = block_count(n);
  st.ade_block_step.resize(2 * static_cast<std::size_t>(blocks));
  for (int b = 0; b < blocks; ++b) {
    st.ade_block_step[b] = ade_blocks::common_step(g.rightcon, n, block_first(b), block_last(b, n));
    st.ade_block_step[blocks + b] = ade_blocks::common_step(g.belowcon, n, block_first(b), block_last(b, n));
  }
  st.ade_mean[0] = 0.0;
  g.qx[0] = g.qy[0] = 0.0;
}

void ade_flush_volumes(int n, ade_pending_volumes& pending, const team_pass& tp) {
  if (pending.volume[0] != nullptr || pending.volume[1] != nullptr) {
    int b0, b1;
    my_blocks(n, tp, b0, b1);
    for (int b = b0; b < b1; ++b) add_volumes(pending, block_first(b), block_last(b, n));
  }
  pending = ade_pending_volumes{};
}

void ade_start_faces(const ade_grid& g, overland_routing_state& st, double& cx, double& cy, int& fx, int& fy,
                     const team_pass& tp) {
  const int n = g.faces.cells;
  const direction_faces x = faces_of(g, st, true, false);
  const direction_faces y = faces_of(g, st, false, false);
  const double c_x = face_loop(g, g.depth, x, ade_pending_volumes{}, nullptr, 0.0, tp);
  const double c_y = face_loop(g, g.depth, y, ade_pending_volumes{}, nullptr, 0.0, tp);
  int b0, b1;
  my_blocks(n, tp, b0, b1);
  const int i0 = b0 < b1 ? block_first(b0) : 1;
  const int i1 = b0 < b1 ? block_last(b1 - 1, n) : 0;
  const int mx = ade_blocks::flowing_of(x.first, i0, i1);
  const int my = ade_blocks::flowing_of(y.first, i0, i1);
  thread_slot& s = tp.mine();
  s.c = c_x;
  s.c_second = c_y;
  s.flowing = mx;
  s.flowing_second = my;
  tp.wait();
  cx = tp.max_of([](const thread_slot& t) { return t.c; });
  cy = tp.max_of([](const thread_slot& t) { return t.c_second; });
  fx = tp.sum_of([](const thread_slot& t) { return t.flowing; });
  fy = tp.sum_of([](const thread_slot& t) { return t.flowing_second; });
}

ade_substep_result ade_block_substep(const ade_grid& g, bool x_first, bool first_ready, double ready_celerity,
                                     double tau, bool predictor_corrector, double fraction,
                                     overland_routing_state& st, ade_pending_volumes& pending,
                                     ade_local::call_control& local, const team_pass& tp) {
  const int n = g.faces.cells;
  if (first_ready) {
    ade_flush_volumes(n, pending, tp);  // a ready pass has no face loop to add them
    // Nor its wait: without this one a thread could update the outlet's depth
    // while another still reads it to size the sub-step and its drain.
    tp.wait();
  }
  local.faces_ready = first_ready;  // the look keeps the faces the call's start left
  ade_local::before_substep(g, st, tau, fraction, predictor_corrector, local, tp);  // local sub-steps: the look and the fine region
  overland::substep_work& w = st.work;
  const ade_blocks::update_work uw{w.start_depth.data(), w.drain.data(), w.limited_mark.data(), g.dh};
  direction_faces d[2] = {faces_of(g, st, x_first, predictor_corrector),
                          faces_of(g, st, !x_first, predictor_corrector)};
  // A pass with its own face loop keeps its predictor's discharges there for
  // the predicted depths, in the means' array (whose entry 0 stays 0, the
  // predictor's of no face), which the predicted faces then overwrite.
  for (int p = 0; p < 2; ++p)
    if (predictor_corrector && (p > 0 || !first_ready)) {
      d[p].predictor = st.ade_mean.data();
      d[p].predictor_tau = tau;
    }
  double* volumes[2] = {x_first ? g.xvol : g.yvol, x_first ? g.yvol : g.xvol};
  const ade_pending_volumes due = pending;
  double* keep = st.pass_depths.data();
  // The slots of the sub-step's result are read after its last wait and
  // written again only in the next sub-step, after further waits.
  double c = first_ready ? ready_celerity : 0.0;
  int emptied = 0;
  // A look on the depths at the start left the first pass's discharges.
  const bool looked = local.looked;
  for (int p = 0; p < 2; ++p) {
    if (p > 0 || !first_ready)
      c = face_loop(g, g.depth, d[p], p == 0 ? due : ade_pending_volumes{}, p == 0 ? keep : nullptr, c, tp,
                    p == 0 && looked);
    if (predictor_corrector) c = predicted_loop(g, d[p], tau, c, tp);
    update_loops(g, d[p], uw, tau, tp, [&](const block_update& u) {
      emptied += u.emptied;
      if (p == 0) return;
      thread_slot& s = tp.mine();
      s.c = c;
      s.emptied = emptied;
      s.negatives = u.negatives;
    });
  }
  pending = ade_pending_volumes{{volumes[0], volumes[1]}, {d[0].limited, d[1].limited}, tau};
  ade_substep_result r;
  r.celerity = tp.max_of([](const thread_slot& t) { return t.c; });
  r.emptied = tp.sum_of([](const thread_slot& t) { return t.emptied; }) > 0;
  r.negative = tp.sum_of([](const thread_slot& t) { return t.negatives; });
  ade_local::after_substep(g, st, tau, x_first, predictor_corrector, fraction, r, local, tp);  // the fine region
  return r;
}
