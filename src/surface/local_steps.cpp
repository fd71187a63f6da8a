#include "surface/local_steps.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "surface/explicit_face_blocks.h"
#include "surface/explicit_faces.h"
#include "surface/explicit_routing.h"
#include "surface/overland_kernels.h"
#include "surface/substep_loop.h"

namespace local_steps {
namespace {

using explicit_faces::dike_bottom;
using explicit_faces::dike_right;
using overland::no_limit;

template <class T>
void size_to(std::vector<T>& v, std::size_t size, T value) {
  if (v.size() < size) v.assign(size, value);
}
template <class T>
void size_to(array1d<T>& v, std::size_t size) {
  if (v.size() < size) v = array1d<T>(make_zeroed<T>(size), size);
}

// The cells first..last of this thread's blocks of the grid (the same
// split as the routing call's block passes).
void my_cells(int n, const explicit_team::team_pass& tp, int& first, int& last) {
  using explicit_faces::block_cells;
  const int blocks = (n + block_cells - 1) / block_cells;
  int b0 = 0, b1 = 0;
  tp.blocks(blocks, b0, b1);
  first = 1 + b0 * block_cells;
  last = std::min(n, b1 * block_cells);
}

static_assert(max_level == explicit_faces::need_levels, "the levels told apart are those tried");

// Every cell's need into lw.fx / lw.fy and, in lw.fine, the least level at
// which it steps finely (0: none up to max_level) against the fastest
// celerity c; fine_at[m] receives the cells fine at level m, cumulative
// (the same on every thread).
void find_needs(const explicit_grid& g, const overland::substep_work& w, const overland::substep_outlet& outlet,
                double q_out, double c_out, double c, local_work& lw, int* fine_at,
                const explicit_team::team_pass& tp) {
  const int n = g.cells;
  const double* raw_x = w.raw_x.data();
  const double* raw_y = w.raw_y.data();
  double* own_x = lw.fx.data();
  double* own_y = lw.fy.data();
  unsigned char* level = lw.fine.data();
  // A cell is fine at level m when its need exceeds c / 2^m (exact).
  double below[max_level + 1];
  for (int m = 0; m <= max_level; ++m) below[m] = std::ldexp(c, -m);
  int first = 0, last = -1;
  my_cells(n, tp, first, last);
  explicit_faces::face_needs(g, raw_x, raw_y, first, last, own_x, own_y);
  if (tp.master()) own_x[0] = own_y[0] = 0.0;
  tp.wait();
  explicit_faces::cell_levels(g, own_x, own_y, raw_x, raw_y, first, last, {outlet.cell, c_out, q_out}, below,
                              level);
  int* mine = tp.mine().fine_at;
  for (int m = 0; m <= max_level; ++m) mine[m] = 0;
  for (int i = first; i <= last; ++i) mine[level[i]] += 1;
  tp.wait();
  for (int m = 0; m <= max_level; ++m) fine_at[m] = tp.sum_of([m](const explicit_team::thread_slot& t) { return t.fine_at[m]; });
  // Cumulative: a cell fine at level m is fine at every deeper level.
  fine_at[0] = 0;
  for (int m = 2; m <= max_level; ++m) fine_at[m] += fine_at[m - 1];
}

// Turns the levels in lw.fine into the fine region of level k: the marks
// and the list of fine cells in cell order. Returns the number of fine
// cells.
int mark_region(int n, int k, local_work& lw, const explicit_team::team_pass& tp) {
  unsigned char* fine = lw.fine.data();
  int first = 0, last = -1;
  my_cells(n, tp, first, last);
  int count = 0;
  for (int i = first; i <= last; ++i) {
    const bool f = fine[i] != 0 && fine[i] <= k;
    fine[i] = f ? 1 : 0;
    count += f;
  }
  if (tp.master()) fine[0] = 0;
  tp.mine().count = count;
  tp.wait();
  int at = 0, total = 0;
  for (int t = 0; t < tp.threads; ++t) {
    if (t == tp.me) at = total;
    total += tp.slots[t].count;
  }
  int* cells = lw.cells.data();
  for (int i = first; i <= last; ++i)
    if (fine[i] != 0) cells[at++] = i;
  // No thread waits at the fine region's barrier now.
  if (tp.master()) set_fine_team(tp, total, lw.fine_team);
  tp.wait();
  return total;
}

}  // namespace

void size_for(int n, local_work& lw) {
  const std::size_t size = static_cast<std::size_t>(n > 0 ? n : 0) + 1;
  size_to(lw.fine, size);
  for (auto* v : {&lw.fx, &lw.fy, &lw.source, &lw.reserve, &lw.sum_x, &lw.sum_y, &lw.held, &lw.ret, &lw.ret_right,
                  &lw.ret_below, &lw.rough, &lw.slope_x, &lw.slope_y})
    size_to(*v, size);
  for (auto* v : {&lw.right, &lw.below, &lw.plain}) size_to(*v, size);
  size_to(lw.vx, size, no_limit);
  size_to(lw.vy, size, no_limit);
  size_to(lw.drain, size, no_limit);
  size_to(lw.cells, size);
}

int sub_cycle(const explicit_grid& g, const overland::substep_work& w, const overland::substep_outlet& outlet,
              double S, local_work& lw, call_control& ctl, const explicit_team::team_pass& tp) {
  const int m = ctl.fine_count;
  const double dx = g.dx;
  const double inv_dx = 1.0 / dx;
  const double area = dx * dx;
  const double* h0 = w.start_depth.data();
  const int* cell = lw.cells.data();
  const unsigned char* fine = lw.fine.data();
  double* depth = g.depth;
  double* fx = lw.fx.data();
  double* fy = lw.fy.data();
  double* vx = lw.vx.data();
  double* vy = lw.vy.data();
  double* drain = lw.drain.data();
  double* source = lw.source.data();
  double* reserve = lw.reserve.data();
  double* sum_x = lw.sum_x.data();
  double* sum_y = lw.sum_y.data();
  double* held = lw.held.data();
  const double c = S / dx;
  const int o = outlet.cell >= 1 && fine[outlet.cell] != 0 ? outlet.cell : 0;
  const int workers = tp.fine_barrier->threads();
  if (tp.me >= workers) {
    // No share of the fine region: wait for it asleep.
    tp.mine().negatives = 0;
    tp.barrier->wait_sleeping();
    return tp.sum_of([](const explicit_team::thread_slot& s) { return s.negatives; });
  }
  team_barrier& fine_wait = *tp.fine_barrier;
  int k0 = 0, k1 = 0;
  lw.fine_team.shares.share(tp.me, workers, m, k0, k1);
  // This thread's time in the passes, for the shares of the next region,
  // and the region's wall time, for the choice of its team.
  double busy = 0.0;
  using clock = std::chrono::steady_clock;
  const auto started = clock::now();
  long long updates = 0;

  // The fine cells restart from their depths at the start; their faces with
  // coarse cells bring or take what the grid's update gave them.
  int before = 0;
  for (int k = k0; k < k1; ++k) {
    const int i = cell[k];
    before += depth[i] < 0.0;
    depth[i] = h0[i];
    double in = 0.0, out = 0.0;
    auto own = [&](int j, double q) {
      if (j == 0 || fine[j] != 0) return;
      (q > 0.0 ? out : in) += std::fabs(q);
    };
    auto theirs = [&](int j, double q) {
      if (j == 0 || fine[j] != 0) return;
      (q > 0.0 ? in : out) += std::fabs(q);
    };
    own(g.rightcon[i], g.qx[i]);
    own(g.belowcon[i], g.qy[i]);
    theirs(g.leftcon[i], g.qx[g.leftcon[i]]);
    theirs(g.abovecon[i], g.qy[g.abovecon[i]]);
    source[k] = (in - out) * c;
    reserve[k] = out * c * area;
    sum_x[k] = sum_y[k] = 0.0;
  }
  const explicit_faces::list_faces inputs{lw.right.data(), lw.below.data(),     lw.plain.data(),
                                          lw.ret.data(),   lw.ret_right.data(), lw.ret_below.data(),
                                          lw.rough.data(), lw.slope_x.data(),   lw.slope_y.data()};
  explicit_faces::list_inputs(g, cell, k0, k1, fine, inputs);
  fine_wait.wait();

  double t = 0.0;
  while (S - t > 1e-9 * S) {
    // The fine faces from the current depths (a face toward a coarse cell
    // is carried by the source), and the rate of the flat ones' crossing.
    const explicit_team::pass_timer faces_timed(busy);
    const double c_own = explicit_faces::faces_of_list(g, cell, k0, k1, inputs, fx, fy, vx, vy, 0.0);
    double c_flat = 0.0;
    for (int k = k0; k < k1; ++k) {
      const int i = cell[k];
      double c_k = 0.0;
      if (vx[i] != no_limit && vx[i] > 0.0)
        c_k = std::max(c_k, overland::courant_fraction * dx * std::fabs(fx[i] * dx) / vx[i]);
      if (vy[i] != no_limit && vy[i] > 0.0)
        c_k = std::max(c_k, overland::courant_fraction * dx * std::fabs(fy[i] * dx) / vy[i]);
      c_flat = std::max(c_flat, c_k);
    }
    // What each cell holds beyond what its faces with coarse cells will
    // still take over the rest of S, and the outlet's flow: from the depths
    // before any thread updates them (after the next wait, a thread works
    // out the drain times of its share's neighbours in other shares itself).
    const double left = S - t;
    for (int k = k0; k < k1; ++k) held[k] = fine_held(depth[cell[k]], area, reserve[k], left / S);
    const double h_out = o != 0 ? depth[o] : 0.0;
    const overland::outlet_flow of = overland::outlet_flow_at(outlet, h_out, dx);
    tp.mine().c = c_own;
    tp.mine().c_flat = c_flat;
    faces_timed.stop();
    fine_wait.wait();
    double c_max = tp.max_of([](const explicit_team::thread_slot& s) { return s.c; }, workers);
    c_flat = tp.max_of([](const explicit_team::thread_slot& s) { return s.c_flat; }, workers);
    const double q_out = o != 0 ? of.q : 0.0;
    if (q_out > 0.0) c_max = std::max(c_max, of.celerity);
    const double stable = overland::stable_substep(c_max, dx);
    // A flat face keeps the sub-step the scheme alone would give it, as long
    // as the other faces allow.
    const double step = std::min(stable, std::max(overland::stable_substep(std::max(c_max, c_flat), dx), ctl.floor));
    if (stable < overland::min_substep && !ctl.stop) {
      ctl.stop = true;
      if (tp.master()) {
        lw.stop = true;
        lw.stop_cell = o;  // the outlet, unless a face is the fastest
        for (int k = 0; k < m; ++k) {
          const int i = cell[k];
          double v = 0.0, volume = 0.0;
          if (fine[g.rightcon[i]] != 0)
            explicit_faces::face(g, i, g.rightcon[i], g.slope_x[i], dike_right, inv_dx, volume, v);
          if (fine[g.belowcon[i]] != 0)
            explicit_faces::face(g, i, g.belowcon[i], g.slope_y[i], dike_bottom, inv_dx, volume, v);
          if (v == c_max) {
            lw.stop_cell = i;
            break;
          }
        }
        lw.stop_depth = depth[lw.stop_cell];
        lw.stop_needed = stable;
        lw.stop_routed = ctl.elapsed + t;
      }
      // The run stops; the faces with coarse cells still bring their water.
      fine_wait.wait();
      for (int k = k0; k < k1; ++k) depth[cell[k]] += source[k] * (left / S);
      break;
    }
    int count = 0;
    const double s = overland::equal_substep(left, step, false, count);
    // Drain times: what a cell holds against its fine outflow.
    auto drain_of = [&](int i, int k) {
      const int l = g.leftcon[i], a = g.abovecon[i];
      double out = 0.0;
      out += fx[i] > 0.0 ? fx[i] : 0.0;
      out += fine[l] != 0 && fx[l] < 0.0 ? -fx[l] : 0.0;
      out += fy[i] > 0.0 ? fy[i] : 0.0;
      out += fine[a] != 0 && fy[a] < 0.0 ? -fy[a] : 0.0;
      out *= dx;
      if (i == o) out += q_out;
      return overland::drain_time_within(held[k], out, s);
    };
    const explicit_team::pass_timer update_timed(busy);
    for (int k = k0; k < k1; ++k) drain[cell[k]] = drain_of(cell[k], k);
    // The fine faces limited by their upwind cell's drain time and their own
    // crossing time (each cell limits its left and upper neighbours' faces
    // too, from the same numbers), and the update, with no wait after the
    // drain times: the few of fine cells of other shares are worked out
    // again, from the same numbers.
    const own_fine_cells own(cell, m, k0, k1);
    auto limited = [&](double q, int up, double volume) {
      if (q == 0.0) return q;
      const double drain_up = own.has(up) ? drain[up] : drain_of(up, own.index_of(up));
      return q * overland::face_ratio(drain_up, overland::crossing_time_within(volume, q * dx, s), s);
    };
    const double share = s / S;
    const double cs = s / dx;
    for (int k = k0; k < k1; ++k) {
      const int i = cell[k];
      const int l = g.leftcon[i], a = g.abovecon[i];
      const double fxi = limited(fx[i], fx[i] > 0.0 ? i : g.rightcon[i], vx[i]);
      const double fyi = limited(fy[i], fy[i] > 0.0 ? i : g.belowcon[i], vy[i]);
      const double fl = fine[l] != 0 ? limited(fx[l], fx[l] > 0.0 ? l : i, vx[l]) : 0.0;
      const double fa = fine[a] != 0 ? limited(fy[a], fy[a] > 0.0 ? a : i, vy[a]) : 0.0;
      depth[i] += ((fl - fxi) + (fa - fyi)) * cs + source[k] * share;
      sum_x[k] += fxi * s;
      sum_y[k] += fyi * s;
      if (i == o && q_out > 0.0) {
        const double ratio = overland::face_ratio(drain[o], no_limit, s);
        lw.drained = overland::drain_outlet(depth[o], overland::outlet_rate_over(outlet, h_out, q_out, s, area), s,
                                            ratio, area);
      }
    }
    update_timed.stop();
    fine_wait.wait();
    if (tp.master()) {
      if (q_out > 0.0) lw.outlet_volume += lw.drained;
      lw.fine_updates += m;
      updates += m;
      lw.shortest = std::min(lw.shortest, s);
    }
    t += s;
  }
  // The fine faces' mean over S, so that the face volumes of the interval
  // take what they carried.
  int after = 0;
  for (int k = k0; k < k1; ++k) {
    const int i = cell[k];
    if (fine[g.rightcon[i]] != 0) g.qx[i] = sum_x[k] / S;
    if (fine[g.belowcon[i]] != 0) g.qy[i] = sum_y[k] / S;
    after += depth[i] < 0.0;
  }
  tp.mine().negatives = after - before;
  tp.mine().busy = busy;
  tp.wait();
  if (tp.master()) {
    time_fine_region(tp, std::chrono::duration<double>(clock::now() - started).count(), updates, lw.fine_team);
    reshare(tp, workers, lw.fine_team);
  }
  return tp.sum_of([](const explicit_team::thread_slot& s) { return s.negatives; });
}

void set_fine_team(const explicit_team::team_pass& tp, int fine_cells, fine_team_choice& choice) {
  if (tp.threads < 2) {
    tp.fine_barrier->set_threads(1);
    return;
  }
  if (choice.updates > 0) choice.governor.step_took(choice.seconds / static_cast<double>(choice.updates));
  choice.seconds = 0.0;
  choice.updates = 0;
  const bool team = choice.governor.threads_for_next_step() > 1;
  tp.fine_barrier->set_threads(team ? fine_threads(fine_cells, tp.threads) : 1);
}

int cheapest_level(int n, const int* fine_at, int levels, double span_steps) {
  if (!(span_steps > 1.0)) return 0;
  const double steps = std::ceil(span_steps);
  const double alone = static_cast<double>(n) * steps;
  double best = worth_share * alone;
  int level = 0;
  for (int k = 1; k <= levels; ++k) {
    const double coarse = std::ceil(span_steps / std::ldexp(1.0, k));
    const double cost = n * (1.0 + plan_cost) * coarse + fine_cost * fine_at[k] * steps;
    if (cost < best) {
      best = cost;
      level = k;
    }
  }
  return level;
}

double plan(const explicit_grid& g, const overland::substep_work& w, const overland::substep_outlet& outlet,
            double c_max, int& fastest, local_work& lw, call_control& ctl, const explicit_team::team_pass& tp) {
  double c = c_max;
  double c_out = 0.0;
  ctl.outlet_q = 0.0;
  ctl.level = 0;
  if (outlet.cell >= 1) {
    const overland::outlet_flow of = overland::outlet_flow_at(outlet, g.depth[outlet.cell], g.dx);
    ctl.outlet_q = of.q;
    c_out = of.celerity;
    if (c_out > c) {
      c = c_out;
      fastest = outlet.cell;
    }
  }
  if (ctl.stop) {
    // A fine sub-step was too short: the loop stops at this cell.
    if (tp.master()) fastest = lw.stop_cell;
    return no_limit;
  }
  if (!(c > 0.0) || overland::stable_substep(c, g.dx) < overland::min_substep) return c;
  if (ctl.probe > 0) {
    ctl.probe -= 1;
    return c;
  }
  const int n = g.cells;
  int fine_at[max_level + 1];
  find_needs(g, w, outlet, ctl.outlet_q, c_out, c, lw, fine_at, tp);
  const double span = lw.span - ctl.elapsed;
  const int k = cheapest_level(n, fine_at, std::min(lw.levels, max_level), span / overland::stable_substep(c, g.dx));
  if (k == 0) {
    ctl.probe = probe_interval;
    return c;
  }
  ctl.fine_count = mark_region(n, k, lw, tp);
  ctl.level = k;
  ctl.floor = overland::stable_substep(c, g.dx);
  return std::ldexp(c, -k);
}

call_control start_call(local_work& lw, double dt) {
  lw.span = dt;
  lw.outlet_volume = 0.0;
  lw.drained = 0.0;
  lw.fine_updates = 0;
  lw.shortest = no_limit;
  lw.stop = false;
  lw.stop_cell = 0;
  call_control ctl;
  ctl.probe = lw.probe;
  return ctl;
}

void finish_call(local_work& lw, const call_control& ctl, routing_report& report, overland_routing_state& st) {
  lw.probe = ctl.probe;
  report.outlet_volume += lw.outlet_volume;
  st.cell_updates += lw.fine_updates;
  if (lw.shortest < report.substep) report.substep = lw.shortest;
  if (lw.stop) {
    report.too_small = true;
    report.cell = lw.stop_cell;
    report.depth = lw.stop_depth;
    report.needed = lw.stop_needed;
    report.routed = lw.stop_routed;
  }
}

}  // namespace local_steps
