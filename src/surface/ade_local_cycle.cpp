// The fine region's sub-cycle of the alternating-direction schemes' local
// sub-steps (see ade_local_steps.h): pairs of sub-steps in alternating
// sweep order, each pass with the faces between fine cells (the
// predictor-corrector's mean for ADE-PC), limited by the drain time of the
// upwind cell (what it holds beyond what its faces with coarse cells still
// take) and by the face's crossing time, and the faces with coarse cells
// brought in shares of the sub-step.
#include <algorithm>
#include <cmath>

#include "surface/ade_face_blocks.h"
#include "surface/ade_local_steps.h"
#include "surface/explicit_routing.h"
#include "surface/local_steps.h"
#include "surface/substep_control.h"

namespace ade_local {
namespace {

using explicit_team::team_pass;

// What a worker of the fine region works with: the team, the barrier of the
// workers (the first `workers` threads of the team) and its share [k0, k1)
// of the fine cells.
struct fine_share {
  const team_pass* tp = nullptr;
  team_barrier* wait = nullptr;
  int workers = 1;
  int k0 = 0, k1 = 0;
  // Its time in the loops so far (waits left out), for the shares of the
  // next region.
  mutable double busy = 0.0;
  // Runs f() and returns what it gives, its time added to `busy`.
  template <class F>
  double timed(F f) const {
    const explicit_team::pass_timer timer(busy);
    const double value = f();
    timer.stop();
    return value;
  }
  // Runs f(k) for the share's k in order; returns the largest value f gives.
  template <class F>
  double each(F f) const {
    return timed([&] {
      double top = 0.0;
      for (int k = k0; k < k1; ++k) top = std::max(top, f(k));
      return top;
    });
  }
};

// One direction of a fine pass, per fine cell: the depth rate the faces
// with coarse cells bring, the volume they take over the grid's sub-step,
// and the volume of the cell's own fine face so far.
struct fine_direction {
  const int* next = nullptr;
  const int* back = nullptr;
  int dike_bit = 0;
  const double* source = nullptr;
  const double* taken = nullptr;
  double* sum = nullptr;
  ade_blocks::list_faces faces;  // what the fine faces read of the grid, per fine cell
};

// One pass of direction d over s seconds (of the grid's S) on the fine
// cells; returns the fastest celerity of its faces.
// Every loop reads its neighbours' entries of the loop before: each ends
// with a wait of the workers, but for the predicted depths' and the drain
// times' (the loop after each works out again the few it needs from another
// share). Before the last, `before_last` runs.
template <class F>
double fine_pass(const ade_grid& g, ade_local_work& lw, const fine_direction& d, double s, double S,
                 bool predictor_corrector, const fine_share& fs, F before_last) {
  const int* cell = lw.cells.data();
  const unsigned char* fine = lw.fine.data();
  const ade_face_grid& f = g.faces;
  const double area = f.dx * f.dx;
  const double h_factor = s / area;
  const double share = s / S;
  double* h = g.depth;
  double* first = lw.first.data();
  double* applied = lw.applied.data();
  double* cross = lw.cross.data();
  double* drain = lw.drain.data();
  double* limited = lw.limited.data();
  double* owed = lw.owed.data();
  const int m = static_cast<int>(lw.cells.size());
  double c = fs.timed([&] {
    const double fastest =
        ade_blocks::faces_of_list(f, h, cell, fs.k0, fs.k1, d.faces, first, cross, 0.0);
    for (int k = fs.k0; k < fs.k1; ++k) applied[cell[k]] = first[cell[k]];
    return fastest;
  });
  fs.wait->wait();
  const local_steps::own_fine_cells own(cell, m, fs.k0, fs.k1);
  if (predictor_corrector) {
    // The predicted depths, then the faces on them with no wait between:
    // the predicted depth of a face's downstream cell in another share is
    // worked out again from the same numbers (the first faces, the depths
    // of the pass's start), so it has the same value.
    double* pred = g.pred_depth;
    auto predicted = [&](int i, int k) {
      const int u = d.back[i];
      const double qu = fine[u] != 0 ? first[u] : 0.0;
      return h[i] + (qu - first[i]) * h_factor + d.source[k] * s;
    };
    fs.each([&](int k) {
      pred[cell[k]] = predicted(cell[k], k);
      return 0.0;
    });
    c = std::max(c, fs.timed([&] {
      double* pred_next = lw.pred_next.data();
      double* Q = lw.pred_q.data();
      for (int k = fs.k0; k < fs.k1; ++k) {
        const int e = d.faces.next[k];  // 0 for a face that carries nothing
        pred_next[k] = e == 0 ? 0.0 : own.has(e) ? pred[e] : predicted(e, own.index_of(e));
      }
      const double fastest =
          ade_blocks::predicted_faces_of_list(f, h, pred, cell, fs.k0, fs.k1, d.faces, pred_next, Q, 0.0);
      for (int k = fs.k0; k < fs.k1; ++k) applied[cell[k]] = 0.5 * (Q[k] + first[cell[k]]);
      return fastest;
    }));
    fs.wait->wait();
  }
  // Drain times: what a cell holds beyond what it still owes its coarse
  // neighbours, against its fine outflow.
  auto drain_of = [&](int i, int k) {
    const int u = d.back[i];
    double out = applied[i] > 0.0 ? applied[i] : 0.0;
    if (fine[u] != 0 && applied[u] < 0.0) out -= applied[u];
    const double held = std::max(0.0, h[i] * area - owed[k]);
    return overland::drain_time_within(held, out, s);
  };
  fs.each([&](int k) {
    drain[cell[k]] = drain_of(cell[k], k);
    return 0.0;
  });
  // The limited faces, with no wait after the drain times: the drain time of
  // a cell of another worker's share (a face's downstream cell, at the
  // share's end) is worked out here again, from the same numbers (the faces
  // before the limiter, the depths and dues of the pass's start), so it has
  // the same value; which is why the limited faces go to an array of their
  // own.
  fs.each([&](int k) {
    const int i = cell[k];
    const double q = applied[i];
    if (q == 0.0) {
      limited[i] = q;
      return 0.0;
    }
    const int up = q > 0.0 ? i : d.next[i];
    const double drain_up = own.has(up) ? drain[up] : drain_of(up, own.index_of(up));
    limited[i] = q * overland::face_ratio(drain_up, cross[i], s);
    return 0.0;
  });
  fs.wait->wait();
  fs.each([&](int k) {
    const int i = cell[k];
    const int u = d.back[i];
    const double qu = fine[u] != 0 ? limited[u] : 0.0;
    const double change = (qu - limited[i]) * h_factor + d.source[k] * s;
    h[i] += change;
    if (g.dh != nullptr) g.dh[i] = change;
    owed[k] -= d.taken[k] * share;
    d.sum[k] += limited[i] * s;
    return 0.0;
  });
  before_last(c);
  fs.wait->wait();
  return c;
}

// Keeps (or puts back) the fine cells' state at the start of a pair, each
// worker its share (the outlet's drain by the worker that holds it).
void keep_pair(const ade_grid& g, ade_local_work& lw, const fine_share& fs, bool back) {
  const bool outlet = lw.outlet_k >= fs.k0 && lw.outlet_k < fs.k1;
  if (!back) {
    for (int k = fs.k0; k < fs.k1; ++k) {
      lw.kept_depth[k] = g.depth[lw.cells[k]];
      lw.kept_owed[k] = lw.owed[k];
      lw.kept_sum_x[k] = lw.sum_x[k];
      lw.kept_sum_y[k] = lw.sum_y[k];
    }
    if (outlet) lw.kept_drained = lw.drained;
    return;
  }
  for (int k = fs.k0; k < fs.k1; ++k) {
    g.depth[lw.cells[k]] = lw.kept_depth[k];
    lw.owed[k] = lw.kept_owed[k];
    lw.sum_x[k] = lw.kept_sum_x[k];
    lw.sum_y[k] = lw.kept_sum_y[k];
  }
  if (outlet) lw.drained = lw.kept_drained;
}

}  // namespace

void size_cycle(ade_local_work& lw) {
  const std::size_t m = lw.cells.size();
  for (auto* v : {&lw.kept_depth, &lw.kept_owed, &lw.kept_sum_x, &lw.kept_sum_y, &lw.z, &lw.z_x, &lw.z_y, &lw.ret,
                  &lw.ret_x, &lw.ret_y, &lw.rough, &lw.rough_x, &lw.rough_y, &lw.pred_next, &lw.pred_q})
    v->resize(m);
  for (auto* v : {&lw.next_x, &lw.next_y, &lw.plain_x, &lw.plain_y}) v->resize(m);
  lw.drained = 0.0;
}

cycle_result sub_cycle(const ade_grid& g, ade_local_work& lw, double S, bool x_first, bool predictor_corrector,
                       double stable_fraction, double c_start, const team_pass& tp) {
  cycle_result r;
  const int m = static_cast<int>(lw.cells.size());
  fine_share fs;
  fs.tp = &tp;
  fs.wait = tp.fine_barrier;
  fs.workers = tp.fine_barrier->threads();
  lw.fine_team.shares.share(tp.me, fs.workers, m, fs.k0, fs.k1);
  const bool outlet = lw.outlet_k >= fs.k0 && lw.outlet_k < fs.k1;
  const double dx = g.faces.dx;
  for (int k = fs.k0; k < fs.k1; ++k) g.depth[lw.cells[k]] = lw.start[k];
  const ade_blocks::list_faces faces_x{lw.next_x.data(), lw.plain_x.data(), lw.z.data(),     lw.z_x.data(),
                                       lw.ret.data(),    lw.ret_x.data(),   lw.rough.data(), lw.rough_x.data()};
  const ade_blocks::list_faces faces_y{lw.next_y.data(), lw.plain_y.data(), lw.z.data(),     lw.z_y.data(),
                                       lw.ret.data(),    lw.ret_y.data(),   lw.rough.data(), lw.rough_y.data()};
  ade_blocks::list_inputs(g.faces, g.rightcon, 2, lw.cells.data(), fs.k0, fs.k1, lw.fine.data(), faces_x);
  ade_blocks::list_inputs(g.faces, g.belowcon, 4, lw.cells.data(), fs.k0, fs.k1, lw.fine.data(), faces_y);
  fs.wait->wait();
  const fine_direction x{g.rightcon, g.leftcon, 2, lw.source_x.data(), lw.taken_x.data(), lw.sum_x.data(), faces_x};
  const fine_direction y{g.belowcon, g.abovecon, 4, lw.source_y.data(), lw.taken_y.data(), lw.sum_y.data(), faces_y};
  const double area = dx * dx;
  double c = c_start;
  double t = 0.0;
  while (S - t > 1e-9 * S) {
    const double stable = stable_fraction * overland::stable_substep(c, dx);
    if (stable < overland::min_substep) {
      r.ok = false;
      return r;
    }
    int count = 0;
    const double s = overland::equal_substep(S - t, stable, true, count);
    keep_pair(g, lw, fs, false);
    double seen = 0.0;
    bool x_now = x_first;
    for (int half = 0; half < 2; ++half) {
      const auto none = [](double) {};
      seen = std::max(seen, fine_pass(g, lw, x_now ? x : y, s, S, predictor_corrector, fs, none));
      // After both passes the outlet drains, never into what it owes; the
      // last pass of the pair gives the team the fastest face its worker saw.
      seen = std::max(seen, fine_pass(g, lw, x_now ? y : x, s, S, predictor_corrector, fs, [&](double c_last) {
                        if (outlet && lw.outlet_q > 0.0) {
                          double& h = g.depth[lw.cells[lw.outlet_k]];
                          const double v = std::min(lw.outlet_q * s, std::max(0.0, h * area - lw.owed[lw.outlet_k]));
                          h -= v / area;
                          lw.drained += v;
                        }
                        if (half == 1) tp.mine().c_fine = std::max(seen, c_last);
                      }));
      x_now = !x_now;
    }
    // Read right after the pair's last wait; written again only at the end of
    // the next pair, after the waits of its passes.
    seen = tp.max_of([](const explicit_team::thread_slot& slot) { return slot.c_fine; }, fs.workers);
    r.updates += 2LL * m;
    if (seen * s > dx) {
      // The pair outran its Courant number: it goes again, shorter.
      keep_pair(g, lw, fs, true);
      fs.wait->wait();
      c = std::max(c, seen);
      continue;
    }
    c = seen;
    t += 2.0 * s;
  }
  // The routing drains the outlet after the sub-step: it takes back what the
  // sub-cycle drained.
  if (outlet) g.depth[lw.cells[lw.outlet_k]] += lw.drained / area;
  for (int k = fs.k0; k < fs.k1; ++k) r.negatives += g.depth[lw.cells[k]] < 0.0;
  tp.mine().busy = fs.busy;
  fs.wait->wait();
  if (tp.master()) local_steps::reshare(tp, fs.workers, lw.fine_team);
  return r;
}

}  // namespace ade_local
