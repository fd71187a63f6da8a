// The fine region's sub-cycle of the alternating-direction schemes' local
// sub-steps (see ade_local_steps.h): pairs of sub-steps in alternating
// sweep order, each pass with the faces between fine cells (the
// predictor-corrector's mean for ADE-PC), limited by the drain time of the
// upwind cell (what it holds beyond what its faces with coarse cells still
// take) and by the face's crossing time, and the faces with coarse cells
// brought in shares of the sub-step.
//
// A level nested in the region (ade_local_work::nest) is to the level around
// it what the region is to the grid, but its cells keep their depths through
// the outer level's passes (so the faces at its border are taken on its
// cells' depths at the outer sub-step's start in both passes, as the grid's
// border faces are): after each outer sub-step, the faces at the border that
// would take more out of a nested cell over the two passes than it holds
// beyond its dues are scaled down in the second pass (the outer cell giving
// back what it received), and the nested cells sub-cycle over that sub-step
// at their own pace, the border's volumes brought in shares of their
// sub-steps and its takes reserved with the dues of the level around. The
// nested levels are a few cells: one thread runs them, the fine region's
// other workers waiting.
#include <algorithm>
#include <cmath>

#include "surface/ade_face_blocks.h"
#include "surface/explicit_faces.h"
#include "surface/ade_local_steps.h"
#include "surface/explicit_routing.h"
#include "surface/local_steps.h"
#include "surface/substep_control.h"

namespace ade_local {
namespace {

// The share of a level's floor kept from one pair to the next.
constexpr double floor_ease = 0.75;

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
  // Runs f() and returns what it gives, its time added to `busy` when the
  // worker shares the region with others (the shares are sized by it).
  template <class F>
  double timed(F f) const {
    const explicit_team::pass_timer timer(busy, workers > 1);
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
  // Per cell of the nested level: the volumes the pass's faces bring to it
  // and take from it (m3).
  double* in = nullptr;
  double* out = nullptr;
  ade_blocks::list_faces faces;  // what the fine faces read of the grid, per fine cell
};

// The celerity the face of entry k of a list with the depths hi and he and
// the discharge Q (m3/s) asks the sub-step to follow, as ade_face gives it
// for a plain face (a measure of pace only: a dike or wetland face is taken
// as plain).
double met_celerity(const ade_blocks::list_faces& lf, int k, double hi, double he, double Q, double dx) {
  if (Q == 0.0) return 0.0;
  const double b = Q > 0.0 ? hi - lf.ret[k] : he - lf.ret_next[k];
  const double dH = (lf.z[k] + hi) - (lf.z_next[k] + he);
  const double cross = explicit_faces::crossing_time_of(
      overland::crossing_volume(dH, dx * dx, overland::crossing_fraction_one_direction), std::fabs(Q));
  return explicit_faces::celerity_of(explicit_faces::kinematic_of(std::fabs(Q / dx), b), cross,
                                     ade::steep_drop(dH, dx), dx, overland::stable_share_one_direction);
}

fine_direction direction_of(const ade_grid& g, fine_level& L, bool x) {
  const ade_blocks::list_faces faces_x{L.next_x.data(), L.plain_x.data(), L.z.data(),     L.z_x.data(),
                                       L.ret.data(),    L.ret_x.data(),   L.rough.data(), L.rough_x.data()};
  const ade_blocks::list_faces faces_y{L.next_y.data(), L.plain_y.data(), L.z.data(),     L.z_y.data(),
                                       L.ret.data(),    L.ret_y.data(),   L.rough.data(), L.rough_y.data()};
  if (x)
    return {g.rightcon, g.leftcon,         2,          L.source_x.data(), L.taken_x.data(),
            L.sum_x.data(), L.in_x.data(), L.out_x.data(), faces_x};
  return {g.belowcon, g.abovecon,        4,          L.source_y.data(), L.taken_y.data(),
          L.sum_y.data(), L.in_y.data(), L.out_y.data(), faces_y};
}

// One pass of direction d over s seconds (of the grid's S) on the fine
// cells; returns the fastest celerity of its faces.
// Every loop reads its neighbours' entries of the loop before: each ends
// with a wait of the workers, but for the predicted depths' and the drain
// times' (the loop after each works out again the few it needs from another
// share). Before the last, `before_last` runs.
template <class F>
double fine_pass(const ade_grid& g, ade_local_work& lw, fine_level& L, const fine_direction& d, double s, double S,
                 bool predictor_corrector, const fine_share& fs, F before_last) {
  const int depth = L.depth;
  const int* cell = L.cells.data();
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
  double* owed = L.owed.data();
  const int m = static_cast<int>(L.cells.size());
  double c = fs.timed([&] {
    const double fastest =
        ade_blocks::faces_of_list(f, h, cell, fs.k0, fs.k1, d.faces, first, cross, 0.0);
    for (int k = fs.k0; k < fs.k1; ++k) applied[cell[k]] = first[cell[k]];
    return fastest;
  });
  if (lw.probing) {
    double* met = d.dike_bit == 2 ? lw.met_x.data() : lw.met_y.data();
    fs.each([&](int k) {
      const int i = cell[k], e = d.faces.next[k];
      if (e != 0) met[i] = std::max(met[i], met_celerity(d.faces, k, h[i], h[e], first[i], f.dx));
      return 0.0;
    });
  }
  fs.wait->wait();
  const local_steps::own_fine_cells own(cell, m, fs.k0, fs.k1);
  if (predictor_corrector) {
    // The predicted depths, then the faces on them with no wait between:
    // the predicted depth of a face's downstream cell in another share is
    // worked out again from the same numbers (the first faces, the depths
    // of the pass's start), so it has the same value.
    double* pred = g.pred_depth;
    auto predicted = [&](int i, int k) {
      if (fine[i] > depth) return h[i];  // a nested cell keeps its depth
      const int u = d.back[i];
      const double qu = fine[u] >= depth ? first[u] : 0.0;
      return h[i] + (qu - first[i]) * h_factor + d.source[k] * s;
    };
    fs.each([&](int k) {
      pred[cell[k]] = predicted(cell[k], k);
      return 0.0;
    });
    c = std::max(c, fs.timed([&] {
      double* pred_next = L.pred_next.data();
      double* Q = L.pred_q.data();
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
    if (fine[u] >= depth && applied[u] < 0.0) out -= applied[u];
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
    const double qu = fine[u] >= depth ? limited[u] : 0.0;
    if (fine[i] > depth) {
      // A nested cell: what this level's faces bring and take, for its own cycle.
      const double own = limited[i] * s, up = qu * s;
      d.in[k] = std::max(0.0, -own) + std::max(0.0, up);
      d.out[k] = std::max(0.0, own) + std::max(0.0, -up);
      d.sum[k] += own;
      return 0.0;
    }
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
void keep_pair(const ade_grid& g, ade_local_work& lw, fine_level& L, const fine_share& fs, bool back) {
  const bool outlet = L.depth > 1 || (L.outlet_k >= fs.k0 && L.outlet_k < fs.k1);
  if (!back) {
    for (int k = fs.k0; k < fs.k1; ++k) {
      L.kept_depth[k] = g.depth[L.cells[k]];
      L.kept_owed[k] = L.owed[k];
      L.kept_sum_x[k] = L.sum_x[k];
      L.kept_sum_y[k] = L.sum_y[k];
    }
    if (outlet) L.kept_drained = lw.drained;
    return;
  }
  for (int k = fs.k0; k < fs.k1; ++k) {
    g.depth[L.cells[k]] = L.kept_depth[k];
    L.owed[k] = L.kept_owed[k];
    L.sum_x[k] = L.kept_sum_x[k];
    L.sum_y[k] = L.kept_sum_y[k];
  }
  if (outlet) lw.drained = L.kept_drained;
}

// The cycle of level `at` of the nest over S seconds, starting in the order
// x first when `x_first`, from the celerity c_start: the fine region's
// workers on their shares (at 0), or one thread (a nested level).
cycle_result level_cycle(const ade_grid& g, ade_local_work& lw, std::size_t at, double S, bool x_first,
                         bool predictor_corrector, double stable_fraction, double c_start, const fine_share& fs);

// After a sub-step of s seconds of level `at` (whose span is S), its first
// pass x when x_first: the faces at the border of the level nested in it
// settled, and that level's cycle over s; on one thread, after the passes'
// wait.
cycle_result nested_cycle(const ade_grid& g, ade_local_work& lw, std::size_t at, double s, double S, bool x_first,
                          bool predictor_corrector, double stable_fraction, const team_pass& tp) {
  fine_level& P = lw.nest[at];
  fine_level& N = lw.nest[at + 1];
  const unsigned char* fine = lw.fine.data();
  const double area = g.faces.dx * g.faces.dx;
  double* h = g.depth;
  const double* limited = lw.limited.data();  // the second pass's faces
  const bool second_x = !x_first;
  const int* next2 = second_x ? g.rightcon : g.belowcon;
  const int* back2 = second_x ? g.leftcon : g.abovecon;
  const double* out1 = x_first ? P.out_x.data() : P.out_y.data();
  double* out2 = second_x ? P.out_x.data() : P.out_y.data();
  double* sum2 = second_x ? P.sum_x.data() : P.sum_y.data();
  const int m = static_cast<int>(N.cells.size());
  // An outer cell gives back up to v (m3) of what the second pass brought
  // it, never below empty (its own outflow was kept within what it held
  // before the pass); returns what it gave.
  auto give_back = [&](int cell, double v) {
    const double gave = std::min(v, std::max(0.0, h[cell]) * area);
    h[cell] -= gave / area;
    return gave;
  };
  for (int k = 0; k < m; ++k) {
    const int pk = N.parent[k];
    const int i = N.cells[k];
    const double held = std::max(0.0, h[i] * area - P.owed[pk]);
    if (!(out2[pk] > 0.0) || out1[pk] + out2[pk] <= held) continue;
    const double cut = 1.0 - std::max(0.0, held - out1[pk]) / out2[pk];
    const int e = next2[i], u = back2[i];
    if (e != 0 && fine[e] == P.depth && limited[i] > 0.0) {
      const double gave = give_back(e, limited[i] * cut * s);
      sum2[pk] -= gave;
      out2[pk] -= gave;
    }
    if (u != 0 && fine[u] == P.depth && limited[u] < 0.0) {
      const double gave = give_back(u, -limited[u] * cut * s);
      sum2[std::lower_bound(P.cells.begin(), P.cells.end(), u) - P.cells.begin()] += gave;
      out2[pk] -= gave;
    }
  }
  const double share = s / S;
  for (int k = 0; k < m; ++k) {
    const int pk = N.parent[k];
    N.source_x[k] = P.source_x[pk] + (P.in_x[pk] - P.out_x[pk]) / (area * s);
    N.source_y[k] = P.source_y[pk] + (P.in_y[pk] - P.out_y[pk]) / (area * s);
    N.taken_x[k] = P.taken_x[pk] * share + P.out_x[pk];
    N.taken_y[k] = P.taken_y[pk] * share + P.out_y[pk];
    N.owed[k] = P.owed[pk] + P.out_x[pk] + P.out_y[pk];
    N.sum_x[k] = N.sum_y[k] = 0.0;
  }
  team_barrier alone(1);
  fine_share fs;
  fs.tp = &tp;
  fs.wait = &alone;
  fs.k0 = 0;
  fs.k1 = m;
  const cycle_result r = level_cycle(g, lw, at + 1, s, x_first, predictor_corrector, stable_fraction, N.celerity, fs);
  if (!r.ok) return r;
  N.celerity = r.celerity;
  for (int k = 0; k < m; ++k) {
    const int pk = N.parent[k];
    P.owed[pk] = N.owed[k];
    P.sum_x[pk] += N.sum_x[k];
    P.sum_y[pk] += N.sum_y[k];
  }
  return r;
}

cycle_result level_cycle(const ade_grid& g, ade_local_work& lw, std::size_t at, double S, bool x_first,
                         bool predictor_corrector, double stable_fraction, double c_start, const fine_share& fs) {
  const team_pass& tp = *fs.tp;
  cycle_result r;
  fine_level& L = lw.nest[at];
  const int m = static_cast<int>(L.cells.size());
  const bool nested = at + 1 < lw.nest.size();
  const bool team = at == 0;
  // The outlet drains in the level it belongs to.
  const bool outlet =
      L.outlet_k >= fs.k0 && L.outlet_k < fs.k1 && lw.fine[L.cells[L.outlet_k]] == L.depth;
  const fine_direction x = direction_of(g, L, true);
  const fine_direction y = direction_of(g, L, false);
  const double dx = g.faces.dx;
  const double area = dx * dx;
  // While levels nest, a pair that outran sets a floor under the pace of the
  // pairs after it, easing off (each worker its own copy; the first stores it).
  const bool eased = lw.nest.size() > 1;
  double floor = eased ? lw.floor[L.depth] : 0.0;
  double c = std::max(c_start, floor);
  double t = 0.0;
  while (S - t > 1e-9 * S) {
    const double stable = stable_fraction * overland::stable_substep(c, dx);
    if (stable < overland::min_substep) {
      r.ok = false;
      return r;
    }
    int count = 0;
    const double s = overland::equal_substep(S - t, stable, true, count);
    keep_pair(g, lw, L, fs, false);
    double seen = 0.0;
    bool x_now = x_first;
    for (int half = 0; half < 2; ++half) {
      const auto none = [](double) {};
      seen = std::max(seen, fine_pass(g, lw, L, x_now ? x : y, s, S, predictor_corrector, fs, none));
      // After both passes the outlet drains, never into what it owes; the
      // last pass of the pair gives the team the fastest face its worker saw.
      seen = std::max(seen, fine_pass(g, lw, L, x_now ? y : x, s, S, predictor_corrector, fs, [&](double c_last) {
                        if (outlet && lw.outlet_q > 0.0) {
                          double& h = g.depth[L.cells[L.outlet_k]];
                          const double v = std::min(lw.outlet_q * s, std::max(0.0, h * area - L.owed[L.outlet_k]));
                          h -= v / area;
                          lw.drained += v;
                        }
                        if (team && half == 1) tp.mine().c_fine = std::max(seen, c_last);
                      }));
      if (nested) {
        // The nested level over this sub-step, on the first worker.
        if (!team || tp.me == 0) {
          const cycle_result inner = nested_cycle(g, lw, at, s, S, x_now, predictor_corrector, stable_fraction, tp);
          lw.nested_ok = inner.ok;
          r.updates += inner.updates;
          if (team) lw.nested_updates += inner.updates;
        }
        if (team) fs.wait->wait();
        if (!lw.nested_ok) {
          r.ok = false;
          return r;
        }
      }
      x_now = !x_now;
    }
    // Read right after the pair's last wait; written again only at the end of
    // the next pair, after the waits of its passes.
    if (team) seen = tp.max_of([](const explicit_team::thread_slot& slot) { return slot.c_fine; }, fs.workers);
    r.updates += 2LL * m;
    if (seen * s > dx) {
      // The pair outran its Courant number: it goes again, shorter.
      keep_pair(g, lw, L, fs, true);
      fs.wait->wait();
      c = std::max(c, seen);
      if (eased) floor = std::max(floor, seen);
      continue;
    }
    c = std::max(seen, floor);
    floor *= floor_ease;
    t += 2.0 * s;
  }
  if (eased && (!team || tp.me == 0)) lw.floor[L.depth] = floor;
  r.celerity = c;
  return r;
}

}  // namespace

void size_cycle(ade_local_work& lw) {
  for (fine_level& L : lw.nest) {
    const std::size_t m = L.cells.size();
    for (auto* v : {&L.source_x, &L.source_y, &L.taken_x, &L.taken_y, &L.owed, &L.sum_x, &L.sum_y, &L.kept_depth,
                    &L.kept_owed, &L.kept_sum_x, &L.kept_sum_y, &L.in_x, &L.out_x, &L.in_y, &L.out_y, &L.z, &L.z_x,
                    &L.z_y, &L.ret, &L.ret_x, &L.ret_y, &L.rough, &L.rough_x, &L.rough_y, &L.pred_next, &L.pred_q})
      v->resize(m);
    for (auto* v : {&L.next_x, &L.next_y, &L.plain_x, &L.plain_y}) v->resize(m);
  }
  lw.drained = 0.0;
  lw.nested_ok = true;
  if (lw.floor.size() < lw.nest.size() + 1) lw.floor.resize(lw.nest.size() + 1, 0.0);
}

void level_inputs(const ade_grid& g, fine_level& L, const unsigned char* fine, int k0, int k1) {
  for (const bool x : {true, false}) {
    const ade_blocks::list_faces lf = direction_of(g, L, x).faces;
    ade_blocks::list_inputs(g.faces, x ? g.rightcon : g.belowcon, x ? 2 : 4, L.cells.data(), k0, k1, fine, lf);
    for (int k = k0; k < k1; ++k) {
      const int e = lf.next[k];
      if (e == 0 || std::min(fine[L.cells[k]], fine[e]) == L.depth) continue;
      // Both cells nested deeper: the nested level moves this face.
      lf.next[k] = 0;
      lf.z_next[k] = g.faces.elevation[0];
      lf.ret_next[k] = g.faces.retention[0];
      lf.rough_next[k] = g.faces.roughness[0];
    }
  }
}

cycle_result sub_cycle(const ade_grid& g, ade_local_work& lw, double S, bool x_first, bool predictor_corrector,
                       double stable_fraction, double c_start, const team_pass& tp) {
  fine_level& top = lw.nest[0];
  const int m = static_cast<int>(top.cells.size());
  fine_share fs;
  fs.tp = &tp;
  fs.wait = tp.fine_barrier;
  fs.workers = tp.fine_barrier->threads();
  lw.fine_team.shares.share(tp.me, fs.workers, m, fs.k0, fs.k1);
  const bool outlet = top.outlet_k >= fs.k0 && top.outlet_k < fs.k1;
  for (int k = fs.k0; k < fs.k1; ++k) g.depth[top.cells[k]] = lw.start[k];
  if (lw.probing)
    for (int k = fs.k0; k < fs.k1; ++k) {
      lw.met_x[top.cells[k]] *= 0.5;
      lw.met_y[top.cells[k]] *= 0.5;
    }
  level_inputs(g, top, lw.fine.data(), fs.k0, fs.k1);
  fs.wait->wait();
  cycle_result r = level_cycle(g, lw, 0, S, x_first, predictor_corrector, stable_fraction, c_start, fs);
  if (!r.ok) return r;
  // The routing drains the outlet after the sub-step: it takes back what the
  // sub-cycle drained.
  const double area = g.faces.dx * g.faces.dx;
  if (outlet) g.depth[top.cells[top.outlet_k]] += lw.drained / area;
  for (int k = fs.k0; k < fs.k1; ++k) r.negatives += g.depth[top.cells[k]] < 0.0;
  tp.mine().busy = fs.busy;
  fs.wait->wait();
  if (tp.master()) local_steps::reshare(tp, fs.workers, lw.fine_team);
  return r;
}

}  // namespace ade_local
