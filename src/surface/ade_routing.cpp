// The alternating-direction overland schemes. The passes of a sub-step run
// in a fixed order (the sweep order); within a pass every cell loop is
// parallel and each iteration writes only its own cell, so the depths do not
// depend on the thread count.
#include "surface/ade_routing.h"
#include "surface/ade_face_blocks.h"
#include "surface/ade_local_steps.h"
#include "surface/ade_substep.h"
#include "surface/wetland_laws.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include <omp.h>

#include "input/mapping_tables.h"
#include "base/error_record.h"
#include "base/interrupt.h"
#include "surface/overland_view.h"
#include "surface/explicit_routing.h"
#include "surface/overland_dispatch.h"
#include "surface/overland_step.h"

namespace {

enum class direction { x, y };

using explicit_team::team_pass;

// Copies cells 1..n of `from` to `to`, each thread of the team its share (no
// wait).
void copy_cells(const double* from, double* to, int n, const team_pass& tp) {
  int first = 0, end = 0;
  tp.share(n, tp.threads, first, end);
  std::copy(from + first + 1, from + end + 1, to + first + 1);
}

void zero_cells(double* a, int n, const team_pass& tp) {
  int first = 0, end = 0;
  tp.share(n, tp.threads, first, end);
  std::fill(a + first + 1, a + end + 1, 0.0);
}

double* discharges(const ade_grid& g, direction d) { return d == direction::x ? g.qx : g.qy; }
const int* upstream(const ade_grid& g, direction d) { return d == direction::x ? g.leftcon : g.abovecon; }
const int* downstream(const ade_grid& g, direction d) { return d == direction::x ? g.rightcon : g.belowcon; }

int lake_at(const ade_lake_set* L, int i) {
  if (L == nullptr || L->lake_of_cell == nullptr || i < 1) return 0;
  const int l = L->lake_of_cell[i];
  return l >= 1 && l <= L->count ? l : 0;
}

// Face discharges of direction d from the depths h (crossing times into
// `cross`); faces inside the lakes carry nothing. Returns the fastest
// celerity.
double fluxes(const ade_grid& g, const ade_lake_set* L, direction d, const double* h, double* cross,
              const double* actual = nullptr) {
  double* q = discharges(g, d);
  const double c = d == direction::x ? ade_flux_x(g.faces, h, g.rightcon, q, cross, actual)
                                     : ade_flux_y(g.faces, h, g.belowcon, q, cross, actual);
  if (L != nullptr) {
    const int* down = downstream(g, d);
    for (int i = 1; i <= g.faces.cells; ++i)
      if (lake_at(L, i) > 0 && lake_at(L, down[i]) > 0) q[i] = 0.0;
  }
  return c;
}

// Books m3 moved into lake l (negative: out of it).
void book(const ade_lake_set& L, int l, double m) {
  if (L.pending != nullptr) L.pending[l] += m;
  if (L.volume != nullptr) {
    L.volume[l] += m;
    if (m > 0.0)
      L.in_dv[l] += m;
    else
      L.out_dv[l] -= m;
  }
  if (L.budget != nullptr && L.budget != L.volume) L.budget[l] += m;
}

// The drain time of every lake cell becomes its lake's: the lake's budget
// over all the water its border faces of direction d take from it.
void lake_drain_times(const ade_grid& g, const ade_lake_set& L, direction d, double* drain) {
  const double* q = discharges(g, d);
  const int* down = downstream(g, d);
  std::vector<double> out(static_cast<std::size_t>(L.count) + 1, 0.0);
  for (int i = 1; i <= g.faces.cells; ++i) {
    const int e = down[i];
    if (e == 0 || q[i] == 0.0) continue;
    const int li = lake_at(&L, i), le = lake_at(&L, e);
    if ((li != 0) == (le != 0)) continue;
    if (li != 0 && q[i] > 0.0) out[li] += q[i];
    if (le != 0 && q[i] < 0.0) out[le] -= q[i];
  }
  for (int i = 1; i <= g.faces.cells; ++i) {
    const int l = lake_at(&L, i);
    if (l != 0) drain[i] = overland::drain_time(L.budget != nullptr ? L.budget[l] : 0.0, out[l]);
  }
}

// The border faces of direction d move their volume over t seconds to or
// from the lakes, in cell order.
void exchange_with_lakes(const ade_grid& g, const ade_lake_set& L, direction d, double t) {
  const double* q = discharges(g, d);
  const int* down = downstream(g, d);
  for (int i = 1; i <= g.faces.cells; ++i) {
    const int e = down[i];
    if (e == 0 || q[i] == 0.0) continue;
    const int li = lake_at(&L, i), le = lake_at(&L, e);
    if ((li != 0) == (le != 0)) continue;
    if (le != 0) book(L, le, q[i] * t);
    if (li != 0) book(L, li, -q[i] * t);
  }
}

// Cells outside the lakes take the divergence of q over tau (into dh too);
// the face volumes go to vol. Returns the number of depths below zero.
int update_outside_lakes(const ade_grid& g, const ade_lake_set& L, const double* q, const int* up, double tau,
                         double* vol) {
  const int n = g.faces.cells;
  const double h_factor = tau / (g.faces.dx * g.faces.dx);
  int below = 0;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n)) reduction(+ : below)
  for (int i = 1; i <= n; ++i) {
    const double change = lake_at(&L, i) != 0 ? 0.0 : (q[up[i]] - q[i]) * h_factor;
    if (g.dh != nullptr) g.dh[i] = change;
    vol[i] += q[i] * tau;
    g.depth[i] += change;
    below += g.depth[i] < 0.0;
  }
  return below;
}

// What one sub-step's passes found.
struct pass_result {
  int flag = 0;          // worst depth-update flag
  double celerity = 0.0; // fastest face
  int negative = 0;      // depths below zero after the pass
};

double outlet_q(const ade_grid& g, double h) {
  return ade::outlet_discharge(h, g.outlet_slope, g.faces.roughness[g.outlet], g.faces.dx);
}

// One pass of direction d over tau seconds. With `ready` the discharges and
// crossing times of d are already those of the current depths, with the
// fastest celerity `ready_celerity`.
pass_result pass(const ade_grid& g, const ade_lake_set* L, direction d, double tau, bool predictor_corrector,
                 overland_routing_state& st, bool ready = false, double ready_celerity = 0.0) {
  const int n = g.faces.cells;
  const double dx = g.faces.dx;
  overland::substep_work& w = st.work;
  double* cross = d == direction::x ? w.cross_x.data() : w.cross_y.data();
  double* q = discharges(g, d);
  const int* up = upstream(g, d);
  pass_result r;
  r.celerity = ready ? ready_celerity : fluxes(g, L, d, g.depth, cross);
  if (predictor_corrector) {
    // Predicted depths by the predictor's discharges (q until the next
    // loop), the discharges on them, then the mean of both.
    const double h_factor = tau / (dx * dx);
    const double inv_tau = 1.0 / tau;
    const int* down = downstream(g, d);
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
    for (int i = 1; i <= n; ++i) {
      g.pred_flux[i] = q[i];
      const double volume =
          cross[i] == overland::no_limit
              ? overland::no_limit
              : overland::crossing_volume(ade_face_drop(g.faces, i, down[i], g.depth), dx * dx,
                                          overland::crossing_fraction_one_direction);
      q[i] = ade::predictor_discharge(q[i], volume, inv_tau);
    }
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
    for (int i = 1; i <= n; ++i)
      g.pred_depth[i] = lake_at(L, i) != 0 ? g.depth[i] : g.depth[i] + (q[up[i]] - q[i]) * h_factor;
    r.celerity = std::max(r.celerity, fluxes(g, L, d, g.pred_depth, nullptr, g.depth));
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
    for (int i = 1; i <= n; ++i) q[i] = 0.5 * (q[i] + g.pred_flux[i]);
  }
  overland::face_set f;
  f.cells = n;
  f.dx = dx;
  f.width = 1.0;
  f.rightcon = g.rightcon;
  f.belowcon = g.belowcon;
  f.leftcon = g.leftcon;
  f.abovecon = g.abovecon;
  f.depth = g.depth;
  if (d == direction::x) {
    f.qx = q;
    f.cross_x = cross;
  } else {
    f.qy = q;
    f.cross_y = cross;
  }
  overland::cell_drain_times(f, w.drain.data());
  if (L != nullptr) lake_drain_times(g, *L, d, w.drain.data());
  overland::limit_faces(f, w.drain.data(), tau);
  double* vol = d == direction::x ? g.xvol : g.yvol;
  if (L != nullptr) {
    exchange_with_lakes(g, *L, d, tau);
    r.negative = update_outside_lakes(g, *L, q, up, tau, vol);
  } else {
    r.flag = ade_depth_update(n, g.depth, g.dh, st.pass_depths.data(), q, up, dx, tau, vol, &r.negative);
  }
  return r;
}

// Number of faces of q that carry water.
int flowing_faces(const double* q, int n) {
  int count = 0;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n)) reduction(+ : count)
  for (int i = 1; i <= n; ++i) count += q[i] != 0.0;
  return count;
}

// The direction a call sweeps first, from the discharges of both directions
// on the depths at its start: the one whose fastest face is faster; on a
// tie the one with more flowing faces; on a tie again the step's toggle
// (x first for 1). Both keys are exact and swap with the axes, so a grid
// and its transpose sweep the same water in the same order.
direction first_direction(double cx, double cy, int fx, int fy, int sweep_toggle) {
  if (cx != cy) return cx > cy ? direction::x : direction::y;
  if (fx != fy) return fx > fy ? direction::x : direction::y;
  return sweep_toggle == 2 ? direction::y : direction::x;
}

bool outlet_ok(const ade_grid& g, const ade_lake_set* L) {
  return g.drain_outlet && g.outlet >= 1 && g.outlet <= g.faces.cells && lake_at(L, g.outlet) == 0;
}

// The lake values a restart puts back.
struct lake_snapshot {
  std::vector<double> budget, pending, volume, in_dv, out_dv;
  static void save(const double* a, int count, std::vector<double>& to) {
    if (a != nullptr) to.assign(a, a + count + 1);
  }
  static void load(const std::vector<double>& from, double* a) {
    if (a != nullptr) std::copy(from.begin(), from.end(), a);
  }
  void take(const ade_lake_set& L) {
    save(L.budget, L.count, budget);
    save(L.pending, L.count, pending);
    save(L.volume, L.count, volume);
    save(L.in_dv, L.count, in_dv);
    save(L.out_dv, L.count, out_dv);
  }
  void put(const ade_lake_set& L) const {
    load(budget, L.budget);
    load(pending, L.pending);
    load(volume, L.volume);
    load(in_dv, L.in_dv);
    load(out_dv, L.out_dv);
  }
};

}  // namespace

int ade_depth_update(int n, double* depth, double* dh, double* pass_start, const double* q, const int* up, double dx,
                     double tau, double* vol, int* negative) {
  const double h_factor = tau / (dx * dx);
  int flag = 0;
  int below = 0;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n)) reduction(max : flag) reduction(+ : below)
  for (int i = 1; i <= n; ++i) {
    const double change = (q[up[i]] - q[i]) * h_factor;
    if (dh != nullptr) dh[i] = change;
    if (vol != nullptr) vol[i] += q[i] * tau;
    depth[i] += change;
    below += depth[i] < 0.0;
    int f = 0;
    if (depth[i] < 0.0 && (tau < overland::min_substep || depth[i] <= -1e-5)) f = 2;
    if (f == 0 && pass_start[i] > 0.01 && tau > 0.1 && std::fabs(change) > 0.5 * pass_start[i]) f = 1;
    pass_start[i] = depth[i];
    flag = std::max(flag, f);
  }
  if (negative != nullptr) *negative = below;
  return flag;
}

namespace {

// What every thread of the team starts a routing call with.
struct call_start {
  double dt = 0.0;
  bool predictor_corrector = false;
  bool blocks = false;  // the block kernels route the grid (no lakes)
  bool drains = false;  // the outlet drains here
  int sweep_toggle = 1;
  const ade_lake_set* lakes = nullptr;
  const lake_snapshot* lakes_at_start = nullptr;
  // Whether a signal came, as the master read it at the start of a sub-step,
  // by the sub-step's parity: the team reads it after the sub-step's passes
  // (and their waits), and the master writes the same entry again only two
  // sub-steps on, after every thread has passed the waits between.
  std::atomic<bool>* interrupted = nullptr;
};

// The routing call as every thread of the team runs it (the team of one
// thread with lakes): the same decisions on every thread, from the numbers
// the passes leave in the slots; the master thread alone writes the report,
// the outlet's drain, the clipped depths and what `st` keeps for the next
// call, each followed by a wait before the team reads them.
routing_report route_call(const ade_grid& g, const call_start& cs, overland_routing_state& st,
                          ade_local::call_control& local, const team_pass& tp) {
  const ade_lake_set* L = cs.lakes;
  const bool blocks = cs.blocks;
  const bool drains = cs.drains;
  const double dt = cs.dt;
  const bool predictor_corrector = cs.predictor_corrector;
  const int n = g.faces.cells;
  const double dx = g.faces.dx;
  const double area = dx * dx;
  double* saved = st.saved_depths.data();
  routing_report report;
  double fraction = st.stable_fraction;
  int sweep = st.sweep;
  const int calls = st.calls;
  // The stored values change only on the master thread, at the end.
  const double carried = st.celerity;

  // The discharges of both directions on the depths at the start: they set
  // the sweep order of the call, and the first pass takes its own.
  overland::substep_work& w = st.work;
  double cx = 0.0, cy = 0.0;
  int fx = 0, fy = 0;
  if (blocks) {
    ade_start_faces(g, st, cx, cy, fx, fy, tp);
  } else {
    cx = fluxes(g, L, direction::x, g.depth, w.cross_x.data());
    cy = fluxes(g, L, direction::y, g.depth, w.cross_y.data());
    if (cx == cy) {
      fx = flowing_faces(g.qx, n);
      fy = flowing_faces(g.qy, n);
    }
  }
  const int first_sweep = first_direction(cx, cy, fx, fy, cs.sweep_toggle) == direction::x ? 0 : 1;
  ade_pending_volumes pending;  // face volumes of the block kernels' last pass
  // The celerity the first sub-step is sized by: the last one seen, carried
  // from the previous call (both directions' now on the first call); a flow
  // that has sped up since restarts the interval.
  double celerity = calls == 1 ? std::max(cx, cy) : carried;
  bool start_fluxes_ready = true;
  // The fastest celerity that made an attempt restart: later attempts never
  // size a sub-step by less, so that the restarts end. With the block
  // kernels only the sub-step that outran goes again, and the celerity that
  // made it eases off over the sub-steps after it.
  double restart_celerity = 0.0;
  auto keep_for_next_call = [&] {
    if (!tp.master()) return;
    st.stable_fraction = fraction;
    st.sweep = sweep;
  };
  for (bool restarted = false;; restarted = true) {  // an interval that outran its sub-step restarts here
    // The block kernels keep the depths at the start of each sub-step
    // instead of the pass-start depths, and their first attempt starts from
    // the saved depths themselves.
    if (restarted || !blocks) copy_cells(saved, g.depth, n, tp);
    if (!blocks) copy_cells(saved, st.pass_depths.data(), n, tp);
    zero_cells(g.xvol, n, tp);
    zero_cells(g.yvol, n, tp);
    if (L != nullptr) cs.lakes_at_start->put(*L);
    tp.wait();
    pending = ade_pending_volumes{};  // the volumes start again from zero
    sweep = first_sweep;
    report = routing_report{};
    report.substep = dt;
    double elapsed = 0.0;
    bool restart = false;
    for (unsigned parity = 0; dt - elapsed > 1e-9 * dt; parity ^= 1u) {
      if (tp.master()) cs.interrupted[parity].store(interrupt_signal() != 0, std::memory_order_relaxed);
      double c = std::max(celerity, restart_celerity);
      double q_out = 0.0;
      double c_outlet = 0.0;
      if (drains) {
        const double h = g.depth[g.outlet];
        q_out = outlet_q(g, h);
        if (q_out > 0.0) c_outlet = overland::kinematic_celerity(q_out / dx, h);
        c = std::max(c, c_outlet);
      }
      ade_substep_note note;  // for an observer only
      note.faces = celerity;
      note.restart = restart_celerity;
      note.outlet = c_outlet;
      note.share = fraction;
      // The scheme's own share of the explicit scheme's Courant sub-step,
      // less after a depth emptied.
      const double share = ade::substep_gain * fraction;
      const double stable = share * overland::stable_substep(c, dx);
      if (stable < overland::min_substep) {
        ade_flush_volumes(n, pending, tp);
        report.too_small = true;
        report.needed = stable;
        report.routed = elapsed;
        keep_for_next_call();
        return report;
      }
      int count = 0;
      // Sub-steps in pairs of the same length, the second in the other sweep
      // order, so that every call takes both orders alike. (One sub-step of
      // 30 s where a pair of 15 s was stable moved the peak of the example
      // catchment's run 0.8 % further from the run at a tenth of the step.)
      const double tau = overland::equal_substep(dt - elapsed, stable, true, count);
      bool again = false;  // the block kernels' sub-step goes again from its start
      for (int half = 0; half < 2 && !restart && !again; ++half) {
        const direction first = sweep == 0 ? direction::x : direction::y;
        const direction order[2] = {first, first == direction::x ? direction::y : direction::x};
        // The outlet drains once after both passes at its discharge at the
        // start of the sub-step: its store then depends neither on the
        // sub-step nor on the sweep order.
        const double q_start = drains ? outlet_q(g, g.depth[g.outlet]) : 0.0;
        double seen = 0.0;
        int flag = 0;
        int negative = 0;  // depths below zero after the second pass
        const double* substep_start = start_fluxes_ready ? saved : st.pass_depths.data();
        if (blocks) {
          const ade_substep_result r =
              ade_block_substep(g, first == direction::x, start_fluxes_ready, first == direction::x ? cx : cy, tau,
                                predictor_corrector, share, st, pending, local, tp);
          start_fluxes_ready = false;
          seen = r.celerity;
          flag = r.emptied ? 2 : 0;
          negative = r.negative;
        } else {
          for (direction d : order) {
            const bool ready = start_fluxes_ready && d == order[0];
            start_fluxes_ready = false;
            const pass_result r =
                pass(g, L, d, tau, predictor_corrector, st, ready, d == direction::x ? cx : cy);
            seen = std::max(seen, r.celerity);
            flag = std::max(flag, r.flag);
            negative = r.negative;
          }
        }
        const bool outran = seen * tau > dx;  // a Courant number above 1
        if (st.ade_observer != nullptr) {
          note.start = elapsed;
          note.tau = tau;
          note.stable = stable;
          note.seen = seen;
          note.local = local.active;
          note.fine_cells = local.active ? static_cast<int>(st.ade_local.nest[0].cells.size()) : 0;
          note.scheme_celerity = local.scheme_celerity;
          note.again = flag == 2 ? 2 : (outran ? 1 : 0);
          note.start_depths = substep_start;
          if (tp.master()) st.ade_observer->substep(g, note);
          tp.wait();
        }
        if (blocks && outran && flag != 2) {
          // Only this sub-step goes again, from its own start, at the
          // celerity it met; that celerity then eases off by half after
          // every sub-step, so that one fast sub-step does not set the pace
          // of the rest of the interval.
          copy_cells(substep_start, g.depth, n, tp);
          tp.wait();
          pending = ade_pending_volumes{};
          celerity = std::max(celerity, seen);
          restart_celerity = std::max(restart_celerity, seen);
          again = true;
          break;
        }
        if (flag == 2 || outran) {
          // Start the interval again with the faster celerity; after a depth
          // emptied past zero, also with half the share of the sub-step.
          if (flag == 2) fraction *= 0.5;
          celerity = std::max(celerity, seen);
          restart_celerity = std::max(restart_celerity, seen);
          restart = true;
          break;
        }
        celerity = seen;
        if (blocks) restart_celerity *= 0.5;
        sweep = 1 - sweep;
        if (tp.master()) {
          if (q_start > 0.0) {
            double& h = g.depth[g.outlet];
            const double v = std::min(q_start * tau, std::max(0.0, h) * area);
            h -= v / area;
            report.outlet_volume += v;
          }
          // The outlet drain never takes a depth below zero: the second pass
          // counted the depths to clip.
          if (negative > 0) report.created += overland::clip_depths_in_order(n, g.depth, area);
          report.substeps += 1;
          report.substep = std::min(report.substep, tau);
          st.last_substep = tau;
        }
        // The drain and the clip change depths the next sub-step reads.
        if (q_start > 0.0 || negative > 0) tp.wait();
        elapsed += tau;
      }
      if (restart) break;
      // A signal ends the call after the sub-step it came in.
      if (cs.interrupted[parity].load(std::memory_order_relaxed)) break;
    }
    if (restart) continue;
    ade_flush_volumes(n, pending, tp);
    report.routed = elapsed;
    if (tp.master()) {
      st.celerity = celerity;
      st.substeps += report.substeps;
      st.cell_updates += static_cast<long long>(report.substeps) * n;
    }
    // A stable interval lets the share of the sub-step grow back.
    fraction = std::min(1.0, 2.0 * fraction);
    keep_for_next_call();
    return report;
  }
}

}  // namespace

routing_report ade_route(const ade_grid& g, double dt, bool predictor_corrector, const ade_lake_set* L,
                         int sweep_toggle, overland_routing_state& st) {
  const int n = g.faces.cells;
  if (n < 1 || !(dt > 0.0)) return routing_report{};
  st.calls += 1;
  ade_local::start_call(st.ade_local, dt, n);
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  if (st.saved_depths.size() < size) st.saved_depths.assign(size, 0.0);
  if (st.pass_depths.size() < size) st.pass_depths.assign(size, 0.0);
  st.work.size_for(n);
  g.qx[0] = 0.0;
  g.qy[0] = 0.0;
  std::copy(g.depth + 1, g.depth + n + 1, st.saved_depths.data() + 1);
  lake_snapshot lakes_at_start;
  if (L != nullptr) lakes_at_start.take(*L);
  call_start cs;
  cs.dt = dt;
  cs.predictor_corrector = predictor_corrector;
  cs.blocks = ade_blocks_route(g, L);
  cs.drains = outlet_ok(g, L);
  cs.sweep_toggle = sweep_toggle;
  cs.lakes = L;
  cs.lakes_at_start = &lakes_at_start;
  std::atomic<bool> interrupted[2] = {false, false};
  cs.interrupted = interrupted;
  routing_report report;
  ade_local::call_control kept = st.ade_local.control;
  if (!cs.blocks) {
    // With lakes the passes run their own parallel loops: the call runs on
    // a team of one.
    explicit_team::thread_slot slot;
    team_barrier alone(1);
    team_pass tp;
    tp.barrier = tp.fine_barrier = &alone;
    tp.slots = &slot;
    report = route_call(g, cs, st, kept, tp);
    st.ade_local.control = kept;
    return report;
  }
  ade_size_block_work(g, st);
  explicit_team::on_team(loop_threads(n), [&](const team_pass& tp) {
    ade_local::call_control local = st.ade_local.control;
    const routing_report r = route_call(g, cs, st, local, tp);
    if (tp.master()) {
      report = r;
      kept = local;
    }
  }, &st.block_shares);
  st.ade_local.control = kept;
  return report;
}

ade_grid run_ade_grid(const overland_view& v, const std::vector<overland::wetland_law>& laws) {
  const std::size_t size = static_cast<std::size_t>(v.grid.num_cells) + 1;
  auto sized = [size](const auto& a) { return a && a.size() >= size; };
  ade_grid g;
  ade_face_grid& f = g.faces;
  f.cells = v.grid.num_cells;
  f.dx = v.clock.gridsize;
  f.elevation = v.overland.elevation.data();
  f.retention = v.overland.retention_depth.data();
  f.roughness = v.overland.roughness.data();
  f.dike_mask = v.project.dike_map_on && sized(v.overland.dike_mask) ? v.overland.dike_mask.data() : nullptr;
  if (!laws.empty() && sized(v.overland.wetland_mask)) {
    f.wetland_mask = v.overland.wetland_mask.data();
    f.wetlands = laws.data();
    f.wetland_count = static_cast<int>(laws.size()) - 1;
  }
  g.rightcon = v.grid.rightcon.data();
  g.belowcon = v.grid.belowcon.data();
  g.leftcon = v.grid.leftcon.data();
  g.abovecon = v.grid.abovecon.data();
  g.depth = v.overland.ov_depth.data();
  g.dh = v.overland.ov_dh.data();
  g.qx = v.overland.ov_qx.data();
  g.qy = v.overland.ov_qy.data();
  g.xvol = v.overland.ov_xvol.data();
  g.yvol = v.overland.ov_yvol.data();
  g.pred_depth = v.overland.ov_pred_depth.data();
  g.pred_flux = v.overland.ov_pred_flux.data();
  g.outlet = v.grid.outlet_cell;
  g.outlet_slope = v.clock.outlet_slope;
  g.drain_outlet = !v.channel.chan_explicit;
  return g;
}

double route_overland_ade(const overland_view& v, double dt) {
  const int n = v.grid.num_cells;
  if (n < 1 || !(dt > 0.0)) return 0.0;
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  auto sized = [size](const auto& a) { return a && a.size() >= size; };
  const bool arrays = sized(v.overland.ov_depth) && sized(v.overland.ov_qx) && sized(v.overland.ov_qy) && sized(v.overland.ov_dh) &&
                      sized(v.overland.ov_xvol) && sized(v.overland.ov_yvol) && sized(v.overland.ov_pred_depth) && sized(v.overland.ov_pred_flux) &&
                      sized(v.overland.elevation) && sized(v.overland.retention_depth) && sized(v.overland.roughness) && sized(v.grid.rightcon) &&
                      sized(v.grid.leftcon) && sized(v.grid.belowcon) && sized(v.grid.abovecon);
  if (!arrays) return 0.0;  // a grid without its overland arrays has nothing to route
  const int overtype = v.project.overtype;
  if (overtype != static_cast<int>(overland_scheme::ade) && overtype != static_cast<int>(overland_scheme::ade_pc))
    return 0.0;

  double volume = 0.0;
  switch (overland_lakes_of(v)) {
    case lake_kind::overland: volume = route_ade_overland_lakes(v, dt); break;
    case lake_kind::channel: volume = route_ade_channel_lakes(v, dt); break;
    case lake_kind::none: {
      const std::vector<overland::wetland_law> laws = run_wetland_laws(v.overland);
      ade_grid g = run_ade_grid(v, laws);
      volume = take_routing_report(
          v.overland, ade_route(g, dt, overtype == static_cast<int>(overland_scheme::ade_pc), nullptr, v.overland.ade_sweep,
                        v.overland.ov_routing));
      break;
    }
  }
  if (volume < 0.0) return -1.0;
  finish_ade_interval(v, dt);
  return v.channel.chan_explicit ? 0.0 : volume;
}

void finish_ade_interval(const overland_view& v, double dt) {
  if (v.overland.low_spot_count > 0) {
    const bool lakes = v.project.overland_lake_map_on && v.olake.oland_lake_new;
    embankment_flow(dt, v.clock.gridsize, v.grid.mask, v.overland.elevation.data(), v.overland.ov_depth.data(), v.overland.low_spot_count,
                    v.overland.low_spots, lakes ? v.oland_lake_new.data() : nullptr, lakes ? &v.olakes : nullptr);
  }
  // The mean face discharges of the interval.
  const int n = v.grid.num_cells;
  double* qx = v.overland.ov_qx.data();
  double* qy = v.overland.ov_qy.data();
  const double* vx = v.overland.ov_xvol.data();
  const double* vy = v.overland.ov_yvol.data();
  const int blocks = (n + ade_blocks::block_cells - 1) / ade_blocks::block_cells;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
  for (int b = 0; b < blocks; ++b) {
    const int first = 1 + b * ade_blocks::block_cells;
    ade_blocks::mean_discharges(qx, qy, vx, vy, dt, first, std::min(n, first + ade_blocks::block_cells - 1));
  }
}
