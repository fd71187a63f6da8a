// Local sub-steps of the alternating-direction schemes: the look (every
// cell's need, the level that pays), the fine region of a sub-step, and the
// faces between fine and coarse cells (see ade_local_steps.h).
#include "surface/ade_local_steps.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "surface/ade_face_blocks.h"
#include "surface/explicit_routing.h"
#include "surface/local_steps.h"
#include "surface/substep_control.h"

namespace ade_local {
namespace {

using explicit_team::team_pass;
using explicit_team::thread_slot;

using local_steps::max_level;
using overland::no_limit;

template <class T>
void size_to(std::vector<T>& v, std::size_t size, T value) {
  if (v.size() < size) v.assign(size, value);
}

// The need of the face of cell i toward e whose discharge is Q (m3/s) on
// the depths h (ade_blocks::face_need), one by one: a wetland cell upwind
// flows over its whole depth.
double face_need(const ade_face_grid& g, int i, int e, double Q, const double* h, double& scheme) {
  scheme = 0.0;
  if (Q == 0.0 || e == 0) return 0.0;
  const int up = Q > 0.0 ? i : e;
  const bool wetland = g.wetland_mask != nullptr && g.wetland_mask[up] != 0;
  const double b = wetland ? h[up] : h[up] - g.retention[up];
  const double dH = (g.elevation[i] + h[i]) - (g.elevation[e] + h[e]);
  return ade_blocks::face_need(Q, b, dH, g.dx, scheme);
}

// The discharge of the face of cell i toward e on the depths h, 0 for a
// closed face.
double face_on(const ade_face_grid& g, int i, int e, int dike_bit, const double* h) {
  if (ade_face_closed(g, i, e, dike_bit)) return 0.0;
  double c = 0.0, cross = 0.0;
  return ade_face(g, i, e, h[i], h[e], c, cross);
}

// Every cell's need into lw.need from the faces raw_x / raw_y and the
// depths g.depth, and the levels they fall in (fine_at[m], m = 1..max_level:
// the cells whose need exceeds c / 2^m, c the fastest face as the scheme
// sizes by, which it returns), on every thread of the team. The look works
// out the faces of the depths into raw_x / raw_y, but keeps them when
// `faces_ready` (the routing call's start left them).
double find_needs(const ade_grid& g, overland::substep_work& w, ade_local_work& lw, int* fine_at, bool faces_ready,
                  const team_pass& tp) {
  const int n = g.faces.cells;
  const double* h = g.depth;
  double* raw_x = w.raw_x.data();
  double* raw_y = w.raw_y.data();
  double* need_x = lw.need_x.data();
  double* need_y = lw.need_y.data();
  double* need = lw.need.data();
  double* pace_x = lw.pace_x.data();
  double* pace_y = lw.pace_y.data();
  int first = 0, end = 0;
  tp.share(n, tp.threads, first, end);
  double c_mine = 0.0;
  using ade_blocks::block_cells;
  double scheme_x[block_cells], scheme_y[block_cells];
  int todo[block_cells], level[block_cells];
  for (int a = first + 1; a <= end; a += block_cells) {
    const int b = std::min(end, a + block_cells - 1);
    const int count = ade_blocks::look_of_block(g.faces, h, g.rightcon, g.belowcon, a, b, raw_x, raw_y, need_x,
                                                need_y, scheme_x, scheme_y, todo, faces_ready);
    for (int i = a; i <= b; ++i) {
      const int k = i - a;
      if (count > 0 && todo[k] != 0) {
        raw_x[i] = face_on(g.faces, i, g.rightcon[i], 2, h);
        raw_y[i] = face_on(g.faces, i, g.belowcon[i], 4, h);
        need_x[i] = face_need(g.faces, i, g.rightcon[i], raw_x[i], h, scheme_x[k]);
        need_y[i] = face_need(g.faces, i, g.belowcon[i], raw_y[i], h, scheme_y[k]);
      }
      pace_x[i] = scheme_x[k];
      pace_y[i] = scheme_y[k];
    }
    c_mine = std::max(c_mine, ade_blocks::fastest_of(scheme_x, scheme_y, b - a + 1));
  }
  if (tp.master()) need_x[0] = need_y[0] = pace_x[0] = pace_y[0] = 0.0;
  // The look's own slot entries: the sub-step's are read until the next wait.
  tp.mine().c_flat = c_mine;
  tp.wait();
  const double c = tp.max_of([](const thread_slot& t) { return t.c_flat; });
  double below[max_level + 1];
  for (int m = 0; m <= max_level; ++m) below[m] = std::ldexp(c, -m);
  int* mine = tp.mine().fine_at;
  std::fill(mine, mine + max_level + 1, 0);
  for (int a = first + 1; a <= end; a += block_cells) {
    const int b = std::min(end, a + block_cells - 1);
    ade_blocks::need_levels_of_block(g.faces, h, g.leftcon, g.abovecon, need_x, need_y, raw_x, raw_y, a, b, c, below,
                                     need, level);
    for (int i = a; i <= b; ++i) mine[level[i - a]] += 1;
  }
  mine[0] = 0;  // the cells of no level
  tp.wait();
  fine_at[0] = 0;
  for (int m = 1; m <= max_level; ++m)
    fine_at[m] = fine_at[m - 1] + tp.sum_of([m](const thread_slot& t) { return t.fine_at[m]; });
  return c;
}

// The deepest level worth trying: beyond the pace of the outlet's drain,
// which sizes the grid's sub-step whatever the region, no level gains.
int useful_levels(const ade_grid& g, double c, int levels) {
  if (!g.drain_outlet || g.outlet < 1 || g.outlet > g.faces.cells) return levels;
  const double h = g.depth[g.outlet];
  const double q = ade::outlet_discharge(h, g.outlet_slope, g.faces.roughness[g.outlet], g.faces.dx);
  const double c_out = q > 0.0 ? overland::kinematic_celerity(q / g.faces.dx, h) : 0.0;
  if (!(c_out > 0.0)) return levels;
  int k = 0;
  while (k < levels && std::ldexp(c, -(k + 1)) >= c_out) ++k;
  return k;
}

// The region of the sub-step: the cells whose need exceeds c_tau, in cell
// order, with their depths at the start.
void mark_region(const ade_grid& g, double c_tau, ade_local_work& lw) {
  const int n = g.faces.cells;
  std::vector<int>& cells = lw.nest[0].cells;
  cells.clear();
  lw.start.clear();
  unsigned char* fine = lw.fine.data();
  const double* need = lw.need.data();
  fine[0] = 0;
  for (int i = 1; i <= n; ++i) {
    const bool f = need[i] > c_tau;
    fine[i] = f ? 1 : 0;
    if (f) {
      cells.push_back(i);
      lw.start.push_back(g.depth[i]);
    }
  }
}

// The volumes the faces of direction q (downstream `next`, upstream `back`)
// with coarse cells bring to fine cell i and take from it over tau.
struct border {
  double in = 0.0, out = 0.0;
};
border border_of(const unsigned char* fine, const double* q, const int* next, const int* back, int i, double tau) {
  border b;
  const int e = next[i];
  if (e != 0 && fine[e] == 0) (q[i] > 0.0 ? b.out : b.in) += std::fabs(q[i]) * tau;
  const int u = back[i];
  if (u != 0 && fine[u] == 0) (q[u] > 0.0 ? b.in : b.out) += std::fabs(q[u]) * tau;
  return b;
}

// The discharge of the face of cell i toward e with the depths hi and he,
// capped at its crossing time over tau like the scheme's limiter does; 0 for
// a closed face.
double border_face(const ade_face_grid& g, int i, int e, int dike_bit, double hi, double he, double tau) {
  if (ade_face_closed(g, i, e, dike_bit)) return 0.0;
  double c = 0.0, cross = no_limit;
  const double Q = ade_face(g, i, e, hi, he, c, cross);
  return Q * overland::face_ratio(no_limit, cross, tau);
}

// Cell `coarse` takes the change dv (m3, negative: gives) as part of the
// second pass, never below an empty cell: returns the change taken.
double coarse_takes(const ade_grid& g, int coarse, double dv, double area) {
  double* h = g.depth;
  if (h[coarse] * area + dv < 0.0) dv = -std::max(0.0, h[coarse]) * area;
  h[coarse] += dv / area;
  g.dh[coarse] += dv / area;
  return dv;
}

// The faces between fine and coarse cells over tau. The first pass's came
// from the depths at the start, as they should; the second pass's came from
// the fine cells' depths after a first pass far beyond their stable
// sub-step, and are taken again from the coarse cell's depth before the
// second pass and the fine cell's at the start (the coarse cell never giving
// more than it has). Where the two passes would take more out of a fine cell
// than it held at the start, the second pass's takes are scaled down and
// their coarse cells give back the difference. Then every fine cell's
// sources and takes per direction, and what it owes. Runs in cell order (a
// coarse cell may border two fine cells); returns the coarse depths left
// below zero.
int settle_borders(const ade_grid& g, ade_local_work& lw, double tau, bool x_first) {
  const double area = g.faces.dx * g.faces.dx;
  const unsigned char* fine = lw.fine.data();
  double* q1 = x_first ? g.qx : g.qy;
  double* q2 = x_first ? g.qy : g.qx;
  const int* next1 = x_first ? g.rightcon : g.belowcon;
  const int* back1 = x_first ? g.leftcon : g.abovecon;
  const int* next2 = x_first ? g.belowcon : g.rightcon;
  const int* back2 = x_first ? g.abovecon : g.leftcon;
  const int bit2 = x_first ? 4 : 2;
  const double* h = g.depth;
  fine_level& top = lw.nest[0];
  const std::size_t m = top.cells.size();
  for (auto* v : {&top.source_x, &top.source_y, &top.taken_x, &top.taken_y, &top.owed, &top.sum_x, &top.sum_y})
    v->resize(m);
  int negatives = 0;
  for (std::size_t k = 0; k < m; ++k) {
    const int i = top.cells[k];
    const double h0 = lw.start[k];
    const int e = next2[i], u = back2[i];
    // The second pass's faces again: i toward a coarse e, a coarse u toward i.
    if (e != 0 && fine[e] == 0) {
      const double q = border_face(g.faces, i, e, bit2, h0, h[e] - g.dh[e], tau);
      q2[i] += coarse_takes(g, e, (q - q2[i]) * tau, area) / tau;
    }
    if (u != 0 && fine[u] == 0) {
      const double q = border_face(g.faces, u, i, bit2, h[u] - g.dh[u], h0, tau);
      q2[u] -= coarse_takes(g, u, -(q - q2[u]) * tau, area) / tau;
    }
    const border b1 = border_of(fine, q1, next1, back1, i, tau);
    border b2 = border_of(fine, q2, next2, back2, i, tau);
    const double held = std::max(0.0, h0) * area;
    if (b2.out > 0.0 && b1.out + b2.out > held) {
      const double ratio = std::max(0.0, held - b1.out) / b2.out;
      if (e != 0 && fine[e] == 0 && q2[i] > 0.0) q2[i] += coarse_takes(g, e, (q2[i] * ratio - q2[i]) * tau, area) / tau;
      if (u != 0 && fine[u] == 0 && q2[u] < 0.0) q2[u] -= coarse_takes(g, u, (q2[u] - q2[u] * ratio) * tau, area) / tau;
      b2 = border_of(fine, q2, next2, back2, i, tau);
    }
    if (e != 0 && fine[e] == 0) negatives += h[e] < 0.0;
    if (u != 0 && fine[u] == 0) negatives += h[u] < 0.0;
    const border& bx = x_first ? b1 : b2;
    const border& by = x_first ? b2 : b1;
    top.source_x[k] = (bx.in - bx.out) / (area * tau);
    top.source_y[k] = (by.in - by.out) / (area * tau);
    top.taken_x[k] = bx.out;
    top.taken_y[k] = by.out;
    top.owed[k] = bx.out + by.out;
    top.sum_x[k] = top.sum_y[k] = 0.0;
  }
  return negatives;
}

// After the sub-cycle over S: the fine faces' mean over S (so that the face
// volumes take what they carried), for fine cells k0..k1-1. (The next look
// and the next pass work out the faces of the depths at the end anew.)
void finish_faces(const ade_grid& g, const ade_local_work& lw, double S, int k0, int k1) {
  const unsigned char* fine = lw.fine.data();
  const fine_level& top = lw.nest[0];
  for (int k = k0; k < k1; ++k) {
    const int i = top.cells[k];
    if (fine[g.rightcon[i]] != 0) g.qx[i] = top.sum_x[k] / S;
    if (fine[g.belowcon[i]] != 0) g.qy[i] = top.sum_y[k] / S;
  }
}

// The alternating sweeps are more accurate at their own sub-step than the
// sub-cycled border with a longer one: a level is taken only where it costs
// at most this share of the scheme alone. ADE, first order in time: on the
// large Jacksboro catchment the levels under 0.4 moved its outlet series
// 0.032 m3/s off a run at a quarter of the sub-step (the scheme alone 0.011)
// and its peak 1.4 % above the run at a tenth of the TIMESTEP, under 0.5 by
// 2.7 %; under 0.3 none is taken there, while a narrow rough channel keeps
// them for part of the run. ADE-PC, second order, keeps its peak there
// within 0.7 % of the run at a tenth of the TIMESTEP with the levels under
// 0.7, which take a fifth of its sub-steps.
constexpr double worth_share_ade = 0.3;
// Fine cycles from one that measures its faces' celerities to the next.
constexpr int probe_every = 4;
constexpr double worth_share_pc = 0.7;

// The cost of level k, as local_steps::cheapest_level counts it, over that
// of the scheme alone for `span_steps` of its sub-steps.
double level_cost(int n, int fine, int k, double span_steps) {
  const double steps = std::ceil(span_steps);
  const double coarse = std::ceil(span_steps / std::ldexp(1.0, k));
  return (n * (1.0 + local_steps::plan_cost) * coarse + local_steps::fine_cost * fine * steps) / (n * steps);
}

// After a look that found no level that pays: the next look waits
// probe_interval sub-steps, twice as long after each such look in a row up
// to eight times.
void wait_for_next_look(call_control& ctl) {
  ctl.probe = local_steps::probe_interval << std::min(ctl.misses, 3);
  ctl.misses += 1;
}

}  // namespace

void start_call(ade_local_work& lw, double dt, int n) {
  lw.control.span = dt;
  const std::size_t size = static_cast<std::size_t>(n > 0 ? n : 0) + 1;
  for (auto* v : {&lw.need, &lw.need_x, &lw.need_y, &lw.first, &lw.applied, &lw.cross, &lw.drain, &lw.limited,
                  &lw.pace_x, &lw.pace_y, &lw.met_x, &lw.met_y})
    size_to(*v, size, 0.0);
  if (lw.nest.empty()) lw.nest.resize(1);
  size_to(lw.fine, size, static_cast<unsigned char>(0));
}

void before_substep(const ade_grid& g, overland_routing_state& st, double tau, double fraction,
                    bool predictor_corrector, call_control& ctl, const team_pass& tp) {
  ade_local_work& lw = st.ade_local;
  ctl.active = false;
  ctl.looked = false;
  ctl.next_celerity = 0.0;
  const int n = g.faces.cells;
  const int levels = std::min(lw.levels, max_level);
  if (levels <= 0 || n < 2 || !(tau > 0.0) || !(ctl.span > 0.0)) return;
  if (!ctl.paying) {
    if (ctl.probe > 0) {
      ctl.probe -= 1;
      return;
    }
    // Not even one fine cell at every level would pay over the call.
    int one[max_level + 1];
    std::fill(one, one + max_level + 1, 1);
    if (local_steps::cheapest_level(n, one, levels, ctl.span / tau) == 0) {
      wait_for_next_look(ctl);
      return;
    }
  }
  const double dx = g.faces.dx;
  int fine_at[max_level + 1];
  const double c = find_needs(g, st.work, lw, fine_at, ctl.faces_ready, tp);
  ctl.looked = true;
  ctl.scheme_celerity = c;
  const double own = fraction * overland::stable_substep(c, dx);
  int k = 0;
  if (c > 0.0) {
    const int useful = useful_levels(g, c, levels);
    if (useful > 0) k = local_steps::cheapest_level(n, fine_at, useful, ctl.span / own);
    const double worth = predictor_corrector ? worth_share_pc : worth_share_ade;
    if (k > 0 && !(level_cost(n, fine_at[k], k, ctl.span / own) <= worth)) k = 0;
  }
  // The celerity tau is stable for: faster cells sub-cycle. Without a level
  // that pays, a region is kept only while the sub-step comes back from a
  // longer one.
  const double c_tau = fraction * overland::courant_fraction * dx / tau;
  const bool local = k > 0 || (ctl.paying && c > c_tau);
  ctl.paying = local;
  if (!local) {
    wait_for_next_look(ctl);
    return;
  }
  ctl.misses = 0;
  ctl.next_celerity = k > 0 ? std::ldexp(c, -k) : c;
  if (tp.master()) {
    mark_region(g, c_tau, lw);
    // The fine region's passes are short and many: the explicit scheme's
    // rule sets the threads they run on.
    local_steps::set_fine_team(tp, static_cast<int>(lw.nest[0].cells.size()), lw.fine_team);
  }
  tp.wait();
  ctl.active = !lw.nest[0].cells.empty();
}

void after_substep(const ade_grid& g, overland_routing_state& st, double tau, bool x_first,
                   bool predictor_corrector, double fraction, ade_substep_result& r, const call_control& ctl,
                   const team_pass& tp) {
  ade_local_work& lw = st.ade_local;
  const double dx = g.faces.dx;
  if (r.emptied || ctl.next_celerity == 0.0) return;  // the scheme's own control
  if (!ctl.active) {
    // The scheme ran alone: a sub-step that outran goes again as it would,
    // else the next follows the level found.
    if (!(r.celerity * tau > dx)) r.celerity = ctl.next_celerity;
    return;
  }
  const int workers = tp.fine_barrier->threads();
  if (tp.me >= workers) {
    // No share of the fine region: wait for it asleep.
    tp.barrier->wait_sleeping();
  } else {
    if (tp.master()) {
      lw.cycle_negatives = settle_borders(g, lw, tau, x_first);
      // A fine outlet drains in the sub-cycle at the discharge the routing
      // drains it at after the sub-step (from its depth at the start), so
      // that the channel above it does not back up meanwhile; what it
      // drained goes back before the routing's own drain takes it.
      fine_level& top = lw.nest[0];
      top.outlet_k = -1;
      lw.outlet_q = 0.0;
      if (g.drain_outlet && g.outlet >= 1 && g.outlet <= g.faces.cells && lw.fine[g.outlet] != 0) {
        const auto at = std::lower_bound(top.cells.begin(), top.cells.end(), g.outlet);
        top.outlet_k = static_cast<int>(at - top.cells.begin());
        lw.outlet_q = ade::outlet_discharge(lw.start[top.outlet_k], g.outlet_slope, g.faces.roughness[g.outlet], dx);
      }
      // Cells far slower than the region's fastest sub-cycle at their own
      // pace; every probe_every-th cycle measures its faces for that.
      nest_levels(g, lw, ctl.scheme_celerity);
      lw.probing = lw.depths > 1 && lw.cycles % probe_every == 0;
      lw.cycles += 1;
      size_cycle(lw);
    }
    // The workers start from the settled border. The slots the team read
    // the sub-step's result from are not the fine region's.
    const auto started = std::chrono::steady_clock::now();
    tp.fine_barrier->wait();
    const cycle_result c = sub_cycle(g, lw, tau, x_first, predictor_corrector, fraction, lw.nest[0].celerity, tp);
    tp.mine().fine_negatives = c.negatives;
    if (c.ok) {
      int k0 = 0, k1 = 0;
      tp.share(static_cast<int>(lw.nest[0].cells.size()), workers, k0, k1);
      finish_faces(g, lw, tau, k0, k1);
    }
    if (tp.master()) {
      lw.cycle_ok = c.ok;
      if (c.ok) {
        lw.fine_updates += c.updates;
        st.cell_updates += c.updates;
      }
      local_steps::time_fine_region(
          tp, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), c.updates,
          lw.fine_team);
    }
    tp.wait();
  }
  if (!lw.cycle_ok) {
    r.emptied = true;  // the interval goes again with a shorter share of the sub-step
    return;
  }
  r.negative += lw.cycle_negatives;
  for (int t = 0; t < workers; ++t) r.negative += tp.slots[t].fine_negatives;
  // The coarse faces were stable over tau; the next sub-step follows the
  // level found, and shortens by at most the Courant share at a time.
  r.celerity = std::min(ctl.next_celerity, 0.99 * dx / tau);
}

}  // namespace ade_local
