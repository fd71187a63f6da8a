// Explicit overland routing: sub-stepped Manning flow over the cell faces.
//
// Each cell owns two faces, toward its right neighbour (x face) and toward
// its lower neighbour (y face). A sub-step runs in two parallel passes:
//  - every face from the depths at the start of the sub-step (each
//    iteration writes only its own faces), with the fastest celerity;
//  - every cell's update: the faces it shares, each scaled by the drain time
//    of its upwind cell and its own crossing time, then the cell's change.
//    Both cells of a face scale it alike, from the same inputs, so the water
//    one gives is the water the other gets.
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
#include "run/error_record.h"
#include "run/model_state.h"
#include "run/run_record.h"
#include "surface/explicit_face_blocks.h"
#include "surface/explicit_faces.h"
#include "surface/substep_loop.h"

using explicit_faces::dike_bottom;
using explicit_faces::dike_right;
using explicit_faces::face;
using overland::wetland_law;

namespace {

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
  using explicit_faces::block_cells;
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

// What each thread of the team found in one pass of a sub-step, on its own
// cache line; the team reads every thread's entry after the pass's barrier.
struct alignas(64) thread_share {
  double c_max = 0.0;  // fastest celerity of its faces
  int negatives = 0;   // depths its update left below zero
  int limited = 0;     // cells it marked for the limiter
  int negatives_limited = 0;  // depths below zero after the limiter's pass
};

// The state of one call that the team shares: written by one thread, read
// by all after a barrier.
struct team_call {
  std::vector<thread_share> share;
  // Per block of cells: the first and last block that holds one of its
  // cells' four neighbours (or the block itself), and from the update of
  // the current sub-step its marked cells and the depths it left below zero.
  std::vector<int> near_first, near_last, marked, negatives;
  double outlet_volume = 0.0;  // the outlet's drain of the current sub-step, m3
  double faces_c = 0.0;        // at a stop: the fastest face celerity, m/s
};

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

double take_routing_report(model_state& ms, const routing_report& r) {
  ms.ov_cleanup_total += r.created;
  if (!r.too_small) return r.outlet_volume;
  report_too_small_substep(r);
  return -1.0;
}

// One parallel region for the whole call: the team runs every sub-step's
// passes as work-shared loops over the same fixed blocks, each followed by
// one barrier (the faces, the update, and the limiter's pass when some cell
// needs it). Every thread takes the same decisions (the sub-step, the end
// of the call, whether the limiter runs) from the same shared numbers, so
// no thread waits on another for them. The outlet drains in the pass that
// leaves its depth, by the thread that owns it.
routing_report route_explicit_faces(const explicit_grid& g, double dt, overland_routing_state& st) {
  using explicit_faces::block_cells;
  const int n = g.cells;
  routing_report report;
  if (n < 1 || !(dt > 0.0)) return report;
  g.qx[0] = 0.0;
  g.qy[0] = 0.0;
  overland::substep_work& w = st.work;
  w.size_explicit_for(n);
  w.raw_x[0] = 0.0;
  w.raw_y[0] = 0.0;
  const overland::substep_outlet outlet = outlet_of(g);
  const double area = g.dx * g.dx;
  const int blocks = (n + block_cells - 1) / block_cells;
  const int threads = loop_threads(n);
  team_call call;
  call.share.resize(static_cast<std::size_t>(threads));
  for (auto* v : {&call.near_first, &call.near_last, &call.marked, &call.negatives})
    v->assign(static_cast<std::size_t>(blocks), 0);
  st.calls += 1;
  report.substep = dt;
  if (g.whole_interval) clear_face_volumes(g, 0, 0);
#pragma omp parallel num_threads(threads)
  {
    const int me = omp_get_thread_num();
    const int team = omp_get_num_threads();
    thread_share& mine = call.share[static_cast<std::size_t>(me)];
    double elapsed = 0.0;
    double pending = 0.0;  // the last sub-step x dx, its faces not yet in the volumes
    bool first_substep = true;
    bool stopped = false;
    while (dt - elapsed > 1e-9 * dt) {
      // The depths stay as they are until the update: every thread reads
      // the outlet's flow from them.
      const overland::outlet_flow o =
          overland::outlet_flow_at(outlet, outlet.cell >= 1 ? g.depth[outlet.cell] : 0.0, g.dx);
      double c_max = 0.0;
#pragma omp for schedule(static)
      for (int b = 0; b < blocks; ++b) {
        const int first = 1 + b * block_cells;
        const int last = std::min(n, first + block_cells - 1);
        if (first_substep && g.whole_interval) clear_face_volumes(g, first, last);
        add_face_volumes(g, pending, first, last);
        c_max = explicit_faces::faces_of_block(g, w, first, last, c_max);
        if (first_substep) near_blocks(g, b, first, last, call.near_first[b], call.near_last[b]);
      }
      pending = 0.0;
      first_substep = false;
      mine.c_max = c_max;
#pragma omp barrier
      double faces_c = 0.0;
      for (int t = 0; t < team; ++t) faces_c = std::max(faces_c, call.share[static_cast<std::size_t>(t)].c_max);
      const double stable = overland::stable_substep(std::max(faces_c, o.celerity), g.dx);
      if (stable < overland::min_substep) {
#pragma omp master
        {
          report.too_small = true;
          report.cell = o.celerity > faces_c ? outlet.cell : 0;
          report.needed = stable;
          report.routed = elapsed;
          call.faces_c = faces_c;
        }
        stopped = true;
        break;
      }
      int count = 0;
      const double s = overland::equal_substep(dt - elapsed, stable, false, count);
      const overland::face_set raw = raw_faces(g, w, o.q);
      auto drain = [&] {
        const double held = raw.depth[outlet.cell] * area;
        const double ratio = overland::face_ratio(
            overland::drain_time(held, overland::cell_outflow(raw, outlet.cell)), overland::no_limit, s);
        call.outlet_volume = overland::drain_outlet(g.depth[outlet.cell], o.q, s, ratio, area);
      };
      const bool drains = o.q > 0.0;
      int negatives = 0, limited = 0;
#pragma omp for schedule(static)
      for (int b = 0; b < blocks; ++b) {
        const int first = 1 + b * block_cells;
        const int last = std::min(n, first + block_cells - 1);
        const explicit_faces::block_update u = explicit_faces::update_block(g, w, first, last, s, raw.outlet, o.q);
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
      mine.negatives = negatives;
      mine.limited = limited;
#pragma omp barrier
      int all_limited = 0, all_negatives = 0;
      for (int t = 0; t < team; ++t) {
        all_limited += call.share[static_cast<std::size_t>(t)].limited;
        all_negatives += call.share[static_cast<std::size_t>(t)].negatives;
      }
      if (all_limited > 0) {
        // Only blocks with a marked cell among them and their neighbours
        // can change; the others keep their update and its count.
        negatives = 0;
#pragma omp for schedule(static)
        for (int b = 0; b < blocks; ++b) {
          bool near = false;
          for (int k = call.near_first[b]; k <= call.near_last[b] && !near; ++k) near = call.marked[k] != 0;
          if (!near) {
            negatives += call.negatives[b];
            continue;
          }
          const int first = 1 + b * block_cells;
          const int last = std::min(n, first + block_cells - 1);
          for (int i = first; i <= last; ++i) {
            if (update_limited_cell(g, w, i, s) && i == outlet.cell && drains) drain();
            negatives += g.depth[i] < 0.0;
          }
        }
        mine.negatives_limited = negatives;
#pragma omp barrier
        all_negatives = 0;
        for (int t = 0; t < team; ++t) all_negatives += call.share[static_cast<std::size_t>(t)].negatives_limited;
      }
#pragma omp master
      {
        if (drains) report.outlet_volume += call.outlet_volume;
        // Round-off of the limited faces below zero: clipped, in cell order.
        if (all_negatives != 0) report.created += overland::clip_negative_depths(n, g.depth, area);
        report.substeps += 1;
        report.substep = std::min(report.substep, s);
        st.last_substep = s;
      }
      // The clip changes depths the next faces read.
      if (all_negatives != 0) {
#pragma omp barrier
      }
      elapsed += s;
      pending = s * g.dx;
    }
#pragma omp for schedule(static)
    for (int b = 0; b < blocks; ++b) {
      const int first = 1 + b * block_cells;
      const int last = std::min(n, first + block_cells - 1);
      add_face_volumes(g, pending, first, last);
      if (g.whole_interval && !stopped) interval_discharges(g, dt, first, last);
    }
#pragma omp master
    report.routed = elapsed;
  }
  if (g.whole_interval && !report.too_small) interval_discharges(g, dt, 0, 0);
  if (report.too_small) {
    if (report.cell == 0) report.cell = fastest_face_cell(g, call.faces_c);
    report.depth = report.cell >= 1 ? g.depth[report.cell] : 0.0;
    return report;
  }
  st.substeps += report.substeps;
  st.cell_updates += static_cast<long long>(report.substeps) * n;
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
  }
  return o;
}

explicit_grid run_explicit_grid(model_state& ms, const std::vector<wetland_law>& laws) {
  explicit_grid g;
  g.cells = ms.num_cells;
  g.dx = ms.gridsize;
  g.rightcon = ms.rightcon.data();
  g.belowcon = ms.belowcon.data();
  g.leftcon = ms.leftcon.data();
  g.abovecon = ms.abovecon.data();
  g.slope_x = ms.slope_x.data();
  g.slope_y = ms.slope_y.data();
  g.retention = ms.retention_depth.data();
  g.roughness = ms.roughness.data();
  g.dike_mask = ms.project.dike_map_on && ms.dike_mask ? ms.dike_mask.data() : nullptr;
  if (!laws.empty()) {
    g.wetland_mask = ms.wetland_mask.data();
    g.wetlands = laws.data();
    g.wetland_count = static_cast<int>(laws.size()) - 1;
  }
  g.depth = ms.ov_depth.data();
  g.qx = ms.ov_qx.data();
  g.qy = ms.ov_qy.data();
  const std::size_t size = static_cast<std::size_t>(ms.num_cells) + 1;
  if (ms.ov_xvol && ms.ov_yvol && ms.ov_xvol.size() >= size && ms.ov_yvol.size() >= size) {
    g.xvol = ms.ov_xvol.data();
    g.yvol = ms.ov_yvol.data();
  }
  if (!ms.chan_explicit && ms.outlet_cell >= 1 && ms.outlet_cell <= ms.num_cells) {
    g.outlet = ms.outlet_cell;
    g.outlet_slope = ms.outlet_slope;
  }
  return g;
}

void start_interval_volumes(const explicit_grid& g) {
  const int n = g.cells;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
  for (int i = 0; i <= n; ++i) clear_face_volumes(g, i, i);
}

void finish_interval_discharges(const explicit_grid& g, double dt) {
  const int n = g.cells;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
  for (int i = 0; i <= n; ++i) interval_discharges(g, dt, i, i);
}

double route_overland_explicit(model_state& ms, double dt) {
  const int n = ms.num_cells;
  const double dx = ms.gridsize;
  const bool arrays = ms.ov_depth && ms.ov_qx && ms.ov_qy && ms.rightcon && ms.belowcon && ms.leftcon && ms.abovecon &&
                      ms.slope_x && ms.slope_y && ms.retention_depth && ms.roughness;
  if (n < 1 || !arrays || !(dt > 0.0)) return 0.0;

  // The wetland laws, taken from the records once per call.
  const std::vector<wetland_law> laws = run_wetland_laws(ms);
  explicit_grid g = run_explicit_grid(ms, laws);
  g.whole_interval = true;

  if (ms.ov_dh) std::fill(ms.ov_dh.data(), ms.ov_dh.data() + ms.ov_dh.size(), 0.0);
  const double volume = take_routing_report(ms, route_explicit_faces(g, dt, ms.ov_routing));
  if (volume < 0.0) return -1.0;

  if (ms.low_spot_count > 0) {
    const bool lakes = ms.project.overland_lake_map_on && ms.oland_lake_new;
    embankment_flow(dt, dx, ms.mask, ms.elevation.data(), g.depth, ms.low_spot_count, ms.low_spots,
                    lakes ? ms.oland_lake_new.data() : nullptr, lakes ? &ms.olakes : nullptr);
  }
  return ms.chan_explicit ? 0.0 : volume;
}
