// Explicit overland routing: sub-stepped Manning flow over the cell faces.
//
// Each cell owns two faces, toward its right neighbour (x face) and toward
// its lower neighbour (y face). A sub-step runs in two passes over fixed
// blocks of cells:
//  - every face from the depths at the start of the sub-step (each
//    iteration writes only its own faces), with the fastest celerity;
//  - every cell's update: the faces it shares, each scaled by the drain time
//    of its upwind cell and its own crossing time, then the cell's change.
//    Both cells of a face scale it alike, from the same inputs, so the water
//    one gives is the water the other gets.
// A third pass redoes the cells near those the limiter changes, and the
// local sub-steps (surface/local_steps.h) sub-cycle the few cells that need a
// far shorter sub-step. The whole call is one parallel region: its team
// shares every pass and waits once after it, and every thread takes the
// same decisions from the numbers the passes leave (explicit_team).
// No iteration writes another cell's entry, so the depths do not depend on
// the thread count. The celerities, drain and crossing times are computed
// with a division only where they can matter: a face clearly slower than
// the fastest so far, or a cell or face that clearly holds out over the
// sub-step, is settled by a multiplication, with the same results.
#include "surface/explicit_routing.h"
#include "surface/wetland_laws.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <omp.h>

#include "input/mapping_tables.h"
#include "base/error_record.h"
#include "base/interrupt.h"
#include "surface/overland_view.h"
#include "base/run_record.h"
#include "surface/explicit_face_blocks.h"
#include "surface/explicit_faces.h"
#include "surface/local_steps.h"
#include "surface/substep_loop.h"
#include "surface/team_pass.h"

using explicit_faces::dike_bottom;
using explicit_faces::dike_right;
using explicit_faces::face;
using overland::wetland_law;

namespace {

using explicit_faces::block_cells;
using explicit_team::team_pass;
using explicit_team::thread_slot;

// The first and last cell of block b of a grid of n cells.
inline void block_range(int n, int b, int& first, int& last) {
  first = 1 + b * block_cells;
  last = std::min(n, first + block_cells - 1);
}

// The fastest celerity of the faces as the current depths give them, and
// the cell owning that face (the first in cell order): the cell a report of
// a sub-step too small names.
int fastest_face_cell(const explicit_grid& g, double c_max) {
  const double inv_dx = 1.0 / g.dx;
  for (int i = 1; i <= g.cells; ++i) {
    double c = 0.0, v;
    face(g, i, g.rightcon[i], g.slope_x[i], dike_right, inv_dx, v, c);
    face(g, i, g.belowcon[i], g.slope_y[i], dike_bottom, inv_dx, v, c);
    if (c == c_max) return i;
  }
  return 0;
}

// Adds the faces of cells first..last over the last sub-step to the face
// volumes (m3, `pending` = that sub-step x dx, 0 for none).
void add_face_volumes(const explicit_grid& g, double pending, int first, int last) {
  if (!(pending > 0.0) || g.xvol == nullptr || g.yvol == nullptr) return;
  for (int i = first; i <= last; ++i) {
    g.xvol[i] += g.qx[i] * pending;
    g.yvol[i] += g.qy[i] * pending;
  }
}

// start_interval_volumes and finish_interval_discharges on cells first..last.
void clear_face_volumes(const explicit_grid& g, int first, int last) {
  if (g.xvol == nullptr || g.yvol == nullptr) return;
  for (int i = first; i <= last; ++i) g.xvol[i] = g.yvol[i] = 0.0;
}
void interval_discharges(const explicit_grid& g, double dt, int first, int last) {
  const bool mean = g.xvol != nullptr && g.yvol != nullptr && dt > 0.0;
  const double dx = g.dx;
  for (int i = first; i <= last; ++i) {
    g.qx[i] = mean ? g.xvol[i] / dt : g.qx[i] * dx;
    g.qy[i] = mean ? g.yvol[i] / dt : g.qy[i] * dx;
  }
}

// The faces before the limiter, as the limiter's face set.
overland::face_set raw_faces(const explicit_grid& g, overland::substep_work& w, double outlet_q) {
  overland::face_set f = face_set_of(g);
  f.depth = w.start_depth.data();
  f.qx = w.raw_x.data();
  f.qy = w.raw_y.data();
  f.outlet = g.outlet >= 1 && g.outlet <= g.cells ? g.outlet : 0;
  f.outlet_q = outlet_q;
  return f;
}

// The range of blocks that cells first..last of block b and their four
// neighbours fall in (b itself included).
void near_blocks(const explicit_grid& g, int b, int first, int last, int& lo, int& hi) {
  int low = first, high = last;
  for (int i = first; i <= last; ++i) {
    const int l = g.leftcon[i], a = g.abovecon[i];
    low = std::min(low, std::min(l > 0 ? l : first, a > 0 ? a : first));
    high = std::max(high, std::max(g.rightcon[i], g.belowcon[i]));
  }
  lo = std::min(b, (low - 1) / block_cells);
  hi = std::max(b, (high - 1) / block_cells);
}

// Redoes the update of cell i over the sub-step s from the depth at its
// start when the limiter changes one of its faces: its own faces and those
// of its left and upper neighbours, each scaled by face_ratio of its upwind
// cell's drain time (w.drain) and its crossing time; the limited faces go
// to qx and qy. A face changes only when its upwind cell or its own
// crossing time limits it, that is when one of its two cells is marked
// (w.limited_mark), so a cell is redone when it or one of its four
// neighbours is marked; every other cell keeps the update the block kernel
// gave it, which is the same value (its faces' ratios are exactly 1).
// Returns true when it redid the cell.
bool update_limited_cell(const explicit_grid& g, const overland::substep_work& w, int i, double s) {
  const int* mark = w.limited_mark.data();
  const int l = g.leftcon[i];
  const int a = g.abovecon[i];
  if ((mark[i] | mark[l] | mark[a] | mark[g.rightcon[i]] | mark[g.belowcon[i]]) == 0) return false;
  const double* rx = w.raw_x.data();
  const double* ry = w.raw_y.data();
  const double* vx = w.cross_volume_x.data();
  const double* vy = w.cross_volume_y.data();
  const double* drain = w.drain.data();
  auto limited = [&](double q, int up, double volume) {
    if (q == 0.0) return q;
    return q * overland::face_ratio(drain[up], overland::crossing_time_within(volume, q * g.dx, s), s);
  };
  const double fx = limited(rx[i], rx[i] > 0.0 ? i : g.rightcon[i], vx[i]);
  const double fy = limited(ry[i], ry[i] > 0.0 ? i : g.belowcon[i], vy[i]);
  const double fl = limited(rx[l], rx[l] > 0.0 ? l : i, vx[l]);
  const double fa = limited(ry[a], ry[a] > 0.0 ? a : i, vy[a]);
  g.qx[i] = fx;
  g.qy[i] = fy;
  g.depth[i] = w.start_depth[i] + ((fl - fx) + (fa - fy)) * (s / g.dx);
  return true;
}

// What the team of one call shares besides the threads' slots: written in
// one pass, read after its wait.
struct team_call {
  // Per block of cells: the first and last block that holds one of its
  // cells' four neighbours (or the block itself), and from the update of
  // the current sub-step its marked cells and the depths it left below zero.
  std::vector<int> near_first, near_last, marked, negatives;
  // A signal came: the master reads it before the update's wait, every
  // thread ends the call after that sub-step.
  bool interrupted = false;
};

// The sub-steps of one call as every thread of the team runs them: the
// passes over its share of the blocks, a wait after each, and the same
// decisions on every thread. The master thread fills the report.
void route_substeps(const explicit_grid& g, double dt, overland_routing_state& st, team_call& call,
                    const team_pass& tp, local_steps::call_control& ctl, routing_report& report) {
  const int n = g.cells;
  const double area = g.dx * g.dx;
  const int blocks = (n + block_cells - 1) / block_cells;
  int b0 = 0, b1 = 0;
  tp.blocks(blocks, b0, b1);
  overland::substep_work& w = st.work;
  local_steps::local_work& lw = st.local;
  const overland::substep_outlet outlet = outlet_of(g);
  double elapsed = 0.0;
  double pending = 0.0;  // the last sub-step x dx, its faces not yet in the volumes
  bool first_substep = true;
  bool stopped = false;
  while (dt - elapsed > 1e-9 * dt) {
    double c_mine = 0.0;
    const explicit_team::pass_timer faces_timed = explicit_team::block_pass_timer(tp);
    for (int b = b0; b < b1; ++b) {
      int first, last;
      block_range(n, b, first, last);
      if (first_substep && g.whole_interval) {
        clear_face_volumes(g, first, last);
        if (g.cleared != nullptr) std::fill(g.cleared + first, g.cleared + last + 1, 0.0);
      }
      add_face_volumes(g, pending, first, last);
      c_mine = explicit_faces::faces_of_block(g, w, first, last, c_mine);
      if (first_substep) near_blocks(g, b, first, last, call.near_first[b], call.near_last[b]);
    }
    faces_timed.stop();
    pending = 0.0;
    first_substep = false;
    tp.mine().c = c_mine;
    tp.wait();
    const double c_faces = tp.max_of([](const thread_slot& t) { return t.c; });
    int fastest = 0;
    if (tp.master() && c_faces > 0.0 && overland::stable_substep(c_faces, g.dx) < overland::min_substep)
      fastest = fastest_face_cell(g, c_faces);
    const double c = local_steps::plan(g, w, outlet, c_faces, fastest, lw, ctl, tp);
    const double stable = overland::stable_substep(c, g.dx);
    if (stable < overland::min_substep) {
      if (tp.master()) {
        report.too_small = true;
        report.cell = fastest;
        report.depth = fastest >= 1 ? g.depth[fastest] : 0.0;
        report.needed = stable;
        report.routed = elapsed;
      }
      stopped = true;
      break;
    }
    int count = 0;
    const double s = overland::equal_substep(dt - elapsed, stable, false, count);
    const overland::face_set raw = raw_faces(g, w, ctl.outlet_q);
    // The outlet drains here unless it sub-cycles with the fine region: by
    // the thread that updates it, after its update and again after the
    // limiter's when that redoes it.
    const bool drains = outlet.cell >= 1 && ctl.outlet_q > 0.0 && !(ctl.level > 0 && lw.fine[outlet.cell] != 0);
    auto drain = [&] {
      const double held = raw.depth[outlet.cell] * area;
      const double ratio = overland::face_ratio(overland::drain_time(held, overland::cell_outflow(raw, outlet.cell)),
                                                overland::no_limit, s);
      const double q_out = overland::outlet_rate_over(outlet, raw.depth[outlet.cell], ctl.outlet_q, s, area);
      lw.drained = overland::drain_outlet(g.depth[outlet.cell], q_out, s, ratio, area);
    };
    int negatives = 0, limited = 0;
    const explicit_team::pass_timer update_timed = explicit_team::block_pass_timer(tp);
    for (int b = b0; b < b1; ++b) {
      int first, last;
      block_range(n, b, first, last);
      const explicit_faces::block_update u = explicit_faces::update_block(g, w, first, last, s, raw.outlet, raw.outlet_q);
      int below = u.negatives;
      if (drains && outlet.cell >= first && outlet.cell <= last) {
        below -= g.depth[outlet.cell] < 0.0;
        drain();
        below += g.depth[outlet.cell] < 0.0;
      }
      call.marked[b] = u.limited;
      call.negatives[b] = below;
      negatives += below;
      limited += u.limited;
    }
    update_timed.stop();
    if (tp.master()) call.interrupted = interrupt_signal() != 0;
    tp.mine().limited = limited;
    tp.mine().negatives = negatives;
    tp.wait();
    int all_negatives = tp.sum_of([](const thread_slot& t) { return t.negatives; });
    if (tp.sum_of([](const thread_slot& t) { return t.limited; }) > 0) {
      // Only blocks with a marked cell among them and their neighbours can
      // change; the others keep their update and its count.
      negatives = 0;
      const explicit_team::pass_timer limiter_timed = explicit_team::block_pass_timer(tp);
      for (int b = b0; b < b1; ++b) {
        bool near = false;
        for (int k = call.near_first[b]; k <= call.near_last[b] && !near; ++k) near = call.marked[k] != 0;
        if (!near) {
          negatives += call.negatives[b];
          continue;
        }
        int first, last;
        block_range(n, b, first, last);
        for (int i = first; i <= last; ++i) {
          if (update_limited_cell(g, w, i, s) && i == outlet.cell && drains) drain();
          negatives += g.depth[i] < 0.0;
        }
      }
      limiter_timed.stop();
      tp.mine().negatives_limited = negatives;
      tp.wait();
      all_negatives = tp.sum_of([](const thread_slot& t) { return t.negatives_limited; });
    }
    if (ctl.level > 0) {
      // The slots' counts were read before the fine region's first wait.
      all_negatives += local_steps::sub_cycle(g, w, outlet, s, lw, ctl, tp);
    }
    if (tp.master()) {
      if (drains) lw.outlet_volume += lw.drained;
      // Round-off of the limited faces below zero: clipped, in cell order.
      if (all_negatives != 0) report.created += overland::clip_depths_in_order(n, g.depth, area);
      report.substeps += 1;
      report.substep = std::min(report.substep, s);
      st.last_substep = s;
    }
    // The clip changes depths the next faces read.
    if (all_negatives != 0) tp.wait();
    elapsed += s;
    ctl.elapsed = elapsed;
    pending = s * g.dx;
    if (call.interrupted) break;
  }
  for (int b = b0; b < b1; ++b) {
    int first, last;
    block_range(n, b, first, last);
    add_face_volumes(g, pending, first, last);
    if (g.whole_interval && !stopped && !ctl.stop && !call.interrupted) interval_discharges(g, dt, first, last);
  }
  if (tp.master() && !stopped) report.routed = elapsed;
}

}  // namespace

void report_too_small_substep(const routing_report& r) {
  char text[400];
  std::snprintf(text, sizeof text,
                "The overland routing time step is getting really small: the flow in cell %d (depth %.4f m)\n"
                "needs a sub-step of %.3g s, less than 1/1000 of a second, after %.3f s of the step.\n"
                "Check the time step, roughness and slopes.  Program stopped.\n",
                r.cell, r.depth, r.needed, r.routed);
  print_message(summary_log, text);
  error_record.set(own_message_code);
  report_error(error_record);
}

double take_routing_report(overland_record& ov, const routing_report& r) {
  ov.ov_cleanup_total += r.created;
  if (!r.too_small) return r.outlet_volume;
  report_too_small_substep(r);
  return -1.0;
}

// One parallel region for the whole call: the team runs every sub-step's
// passes over the same fixed blocks of cells (and the fine region's over
// the fine cells), each followed by one wait of the team's own barrier
// (base/team_barrier.h), which spins a short while before it sleeps.
routing_report route_explicit_faces(const explicit_grid& g, double dt, overland_routing_state& st) {
  const int n = g.cells;
  routing_report report;
  if (n < 1 || !(dt > 0.0)) return report;
  g.qx[0] = 0.0;
  g.qy[0] = 0.0;
  overland::substep_work& w = st.work;
  w.size_explicit_for(n);
  w.raw_x[0] = 0.0;
  w.raw_y[0] = 0.0;
  local_steps::local_work& lw = st.local;
  local_steps::size_for(n, lw);
  const local_steps::call_control start = local_steps::start_call(lw, dt);
  local_steps::call_control kept = start;
  st.calls += 1;
  report.substep = dt;
  const int blocks = (n + block_cells - 1) / block_cells;
  team_call call;
  for (auto* v : {&call.near_first, &call.near_last, &call.marked, &call.negatives})
    v->assign(static_cast<std::size_t>(blocks), 0);
  if (g.whole_interval) {
    clear_face_volumes(g, 0, 0);
    if (g.cleared != nullptr) g.cleared[0] = 0.0;
  }
  explicit_team::on_team(loop_threads(n), [&](const team_pass& tp) {
    local_steps::call_control ctl = start;
    route_substeps(g, dt, st, call, tp, ctl, report);
    if (tp.master()) kept = ctl;
  }, &st.block_shares);
  if (!report.too_small) {
    st.substeps += report.substeps;
    st.cell_updates += static_cast<long long>(report.substeps) * n;
  }
  local_steps::finish_call(lw, kept, report, st);
  if (g.whole_interval && !report.too_small) interval_discharges(g, dt, 0, 0);
  return report;
}

overland::face_set face_set_of(const explicit_grid& g) {
  overland::face_set f;
  f.cells = g.cells;
  f.dx = g.dx;
  f.width = g.dx;
  f.rightcon = g.rightcon;
  f.belowcon = g.belowcon;
  f.leftcon = g.leftcon;
  f.abovecon = g.abovecon;
  f.depth = g.depth;
  f.qx = g.qx;
  f.qy = g.qy;
  return f;
}

overland::substep_outlet outlet_of(const explicit_grid& g) {
  overland::substep_outlet o;
  if (g.outlet >= 1 && g.outlet <= g.cells) {
    o.cell = g.outlet;
    o.slope = g.outlet_slope;
    o.roughness = g.roughness[g.outlet];
    o.falling = g.outlet_falling;
  }
  return o;
}

explicit_grid run_explicit_grid(const overland_view& v, const std::vector<wetland_law>& laws) {
  explicit_grid g;
  g.cells = v.grid.num_cells;
  g.dx = v.clock.gridsize;
  g.rightcon = v.grid.rightcon.data();
  g.belowcon = v.grid.belowcon.data();
  g.leftcon = v.grid.leftcon.data();
  g.abovecon = v.grid.abovecon.data();
  g.slope_x = v.overland.slope_x.data();
  g.slope_y = v.overland.slope_y.data();
  g.retention = v.overland.retention_depth.data();
  g.roughness = v.overland.roughness.data();
  g.dike_mask = v.project.dike_map_on && v.overland.dike_mask ? v.overland.dike_mask.data() : nullptr;
  if (!laws.empty()) {
    g.wetland_mask = v.overland.wetland_mask.data();
    g.wetlands = laws.data();
    g.wetland_count = static_cast<int>(laws.size()) - 1;
  }
  g.depth = v.overland.ov_depth.data();
  g.qx = v.overland.ov_qx.data();
  g.qy = v.overland.ov_qy.data();
  const std::size_t size = static_cast<std::size_t>(v.grid.num_cells) + 1;
  if (v.overland.ov_xvol && v.overland.ov_yvol && v.overland.ov_xvol.size() >= size && v.overland.ov_yvol.size() >= size) {
    g.xvol = v.overland.ov_xvol.data();
    g.yvol = v.overland.ov_yvol.data();
  }
  if (!v.channel.chan_explicit && v.grid.outlet_cell >= 1 && v.grid.outlet_cell <= v.grid.num_cells) {
    g.outlet = v.grid.outlet_cell;
    g.outlet_slope = v.clock.outlet_slope;
    g.outlet_falling = v.overland.outlet_takes_lumps != 0;
  }
  return g;
}

void start_interval_volumes(const explicit_grid& g) {
  if (g.xvol == nullptr || g.yvol == nullptr) return;
#pragma omp parallel for schedule(static) num_threads(loop_threads(g.cells))
  for (int i = 0; i <= g.cells; ++i) g.xvol[i] = g.yvol[i] = 0.0;
}

void finish_interval_discharges(const explicit_grid& g, double dt) {
  const int n = g.cells;
  const bool mean = g.xvol != nullptr && g.yvol != nullptr && dt > 0.0;
  const double dx = g.dx;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
  for (int i = 0; i <= n; ++i) {
    g.qx[i] = mean ? g.xvol[i] / dt : g.qx[i] * dx;
    g.qy[i] = mean ? g.yvol[i] / dt : g.qy[i] * dx;
  }
}

double route_overland_explicit(const overland_view& v, double dt) {
  const int n = v.grid.num_cells;
  const double dx = v.clock.gridsize;
  const bool arrays = v.overland.ov_depth && v.overland.ov_qx && v.overland.ov_qy && v.grid.rightcon && v.grid.belowcon && v.grid.leftcon && v.grid.abovecon &&
                      v.overland.slope_x && v.overland.slope_y && v.overland.retention_depth && v.overland.roughness;
  if (n < 1 || !arrays || !(dt > 0.0)) return 0.0;

  // The wetland laws, taken from the records once per call.
  const std::vector<wetland_law> laws = run_wetland_laws(v.overland);
  explicit_grid g = run_explicit_grid(v, laws);
  g.whole_interval = true;

  // The depth changes of a sub-step are not kept: the routing clears them.
  if (v.overland.ov_dh) {
    double* dh = v.overland.ov_dh.data();
    const std::size_t size = v.overland.ov_dh.size();
    if (size >= static_cast<std::size_t>(n) + 1) {
      g.cleared = dh;
      std::fill(dh + n + 1, dh + size, 0.0);
    } else {
      std::fill(dh, dh + size, 0.0);
    }
  }
  const double volume = take_routing_report(v.overland, route_explicit_faces(g, dt, v.overland.ov_routing));
  if (volume < 0.0) return -1.0;

  if (v.overland.low_spot_count > 0) {
    const bool lakes = v.project.overland_lake_map_on && v.olake.oland_lake_new;
    embankment_flow(dt, dx, v.grid.mask, v.overland.elevation.data(), g.depth, v.overland.low_spot_count, v.overland.low_spots,
                    lakes ? v.oland_lake_new.data() : nullptr, lakes ? &v.olakes : nullptr);
  }
  return v.channel.chan_explicit ? 0.0 : volume;
}
