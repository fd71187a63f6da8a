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

#include "input/mapping_tables.h"
#include "run/error_record.h"
#include "run/model_state.h"
#include "run/run_record.h"
#include "surface/explicit_face_blocks.h"
#include "surface/explicit_faces.h"
#include "surface/local_steps.h"
#include "surface/substep_loop.h"

using explicit_faces::dike_bottom;
using explicit_faces::dike_right;
using explicit_faces::face;
using overland::wetland_law;

namespace {

// Every face from the current depths into the work arrays, the depths kept
// as they were; returns the fastest celerity and, when it asks for a
// sub-step below min_substep, the cell owning that face in `fastest`.
// First adds the faces of the previous sub-step to the face volumes (m3,
// `pending` = that sub-step x dx, 0 for none).
double compute_faces(const explicit_grid& g, overland::substep_work& w, double pending, int& fastest) {
  using explicit_faces::block_cells;
  const int n = g.cells;
  const double inv_dx = 1.0 / g.dx;
  const bool volumes = pending > 0.0 && g.xvol != nullptr && g.yvol != nullptr;
  const int blocks = (n + block_cells - 1) / block_cells;
  double c_max = 0.0;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n)) reduction(max : c_max)
  for (int b = 0; b < blocks; ++b) {
    const int first = 1 + b * block_cells;
    const int last = std::min(n, first + block_cells - 1);
    if (volumes)
      for (int i = first; i <= last; ++i) {
        g.xvol[i] += g.qx[i] * pending;
        g.yvol[i] += g.qy[i] * pending;
      }
    c_max = explicit_faces::faces_of_block(g, w, first, last, c_max);
  }
  fastest = 0;
  if (c_max > 0.0 && overland::stable_substep(c_max, g.dx) < overland::min_substep) {
    for (int i = 1; i <= n && fastest == 0; ++i) {
      double c = 0.0, v;
      face(g, i, g.rightcon[i], g.slope_x[i], dike_right, inv_dx, v, c);
      face(g, i, g.belowcon[i], g.slope_y[i], dike_bottom, inv_dx, v, c);
      if (c == c_max) fastest = i;
    }
  }
  return c_max;
}

// Adds the faces of the last sub-step to the face volumes.
void add_face_volumes(const explicit_grid& g, double pending) {
  if (!(pending > 0.0) || g.xvol == nullptr || g.yvol == nullptr) return;
  const int n = g.cells;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
  for (int i = 1; i <= n; ++i) {
    g.xvol[i] += g.qx[i] * pending;
    g.yvol[i] += g.qy[i] * pending;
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

// The arrays and factor an update over the sub-step s works with.
struct update_arrays {
  const double* rx;  // faces before the limiter
  const double* ry;
  const double* h0;  // depths at the start
  const double* vx;  // crossing volumes
  const double* vy;
  double c;  // s / dx
};

update_arrays update_arrays_of(const explicit_grid& g, const overland::substep_work& w, const overland::face_set& raw,
                               double s) {
  return update_arrays{raw.qx, raw.qy, raw.depth, w.cross_volume_x.data(), w.cross_volume_y.data(), s / g.dx};
}

// Updates every cell over the sub-step s with the faces as they are, keeps
// in w.drain the drain time of every cell that may run dry within s
// (no_limit for the others), and counts in `limited` the cells that may run
// dry or own a face that may even out its surfaces within s. With no such
// cell no face is limited and the update stands. Returns the number of
// depths left below zero.
int apply_unlimited(const explicit_grid& g, overland::substep_work& w, const overland::face_set& raw, double s,
                    int& limited) {
  using explicit_faces::block_cells;
  const int n = g.cells;
  const int blocks = (n + block_cells - 1) / block_cells;
  int negatives = 0, count = 0;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n)) reduction(+ : negatives, count)
  for (int b = 0; b < blocks; ++b) {
    const int first = 1 + b * block_cells;
    const int last = std::min(n, first + block_cells - 1);
    const explicit_faces::block_update u = explicit_faces::update_block(g, w, first, last, s, raw.outlet, raw.outlet_q);
    negatives += u.negatives;
    count += u.limited;
  }
  limited = count;
  return negatives;
}

// Updates over the sub-step s, from the depths at its start, the cells
// whose faces the limiter changes, with their own faces and those of their
// left and upper neighbours, each scaled by face_ratio of its upwind cell's
// drain time (w.drain) and its crossing time; the limited faces go to qx and
// qy. A face changes only when its upwind cell or its own crossing time
// limits it, that is when one of its two cells is marked (w.limited_mark),
// so a cell is redone when it or one of its four neighbours is marked; every
// other cell keeps the update apply_unlimited gave it, which is the same
// value (its faces' ratios are exactly 1). Returns the number of depths
// left below zero.
int apply_limited(const explicit_grid& g, overland::substep_work& w, const overland::face_set& raw, double s) {
  const int n = g.cells;
  const update_arrays u = update_arrays_of(g, w, raw, s);
  const double* drain = w.drain.data();
  const int* mark = w.limited_mark.data();
  auto limited = [&](double q, int up, double volume) {
    if (q == 0.0) return q;
    return q * overland::face_ratio(drain[up], overland::crossing_time_within(volume, q * g.dx, s), s);
  };
  int negatives = 0;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n)) reduction(+ : negatives)
  for (int i = 1; i <= n; ++i) {
    const int l = g.leftcon[i];
    const int a = g.abovecon[i];
    if ((mark[i] | mark[l] | mark[a] | mark[g.rightcon[i]] | mark[g.belowcon[i]]) != 0) {
      const double fx = limited(u.rx[i], u.rx[i] > 0.0 ? i : g.rightcon[i], u.vx[i]);
      const double fy = limited(u.ry[i], u.ry[i] > 0.0 ? i : g.belowcon[i], u.vy[i]);
      const double fl = limited(u.rx[l], u.rx[l] > 0.0 ? l : i, u.vx[l]);
      const double fa = limited(u.ry[a], u.ry[a] > 0.0 ? a : i, u.vy[a]);
      g.qx[i] = fx;
      g.qy[i] = fy;
      g.depth[i] = u.h0[i] + ((fl - fx) + (fa - fy)) * u.c;
    }
    negatives += g.depth[i] < 0.0;
  }
  return negatives;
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

double take_routing_report(model_state& ms, const routing_report& r) {
  ms.ov_cleanup_total += r.created;
  if (!r.too_small) return r.outlet_volume;
  report_too_small_substep(r);
  return -1.0;
}

routing_report route_explicit_faces(const explicit_grid& g, double dt, overland_routing_state& st) {
  const int n = g.cells;
  if (n < 1 || !(dt > 0.0)) return routing_report{};
  g.qx[0] = 0.0;
  g.qy[0] = 0.0;
  overland::substep_work& w = st.work;
  w.size_explicit_for(n);
  w.raw_x[0] = 0.0;
  w.raw_y[0] = 0.0;
  const overland::substep_outlet outlet = outlet_of(g);
  double pending = 0.0;  // the last sub-step x dx, its faces not yet in the volumes
  // The outlet drains in the local sub-steps (fine or not), so the loop
  // gets none.
  local_steps::local_work& local = st.local;
  local_steps::start_call(local, dt);
  routing_report report = overland::substep_loop(
      dt, n, g.dx, g.depth, overland::substep_outlet{}, st,
      [&](int& fastest) {
        const double c = compute_faces(g, w, pending, fastest);
        pending = 0.0;
        return local_steps::plan(g, w, outlet, c, fastest, local);
      },
      [&](double s, double) {
        const double outlet_q = local.outlet_q;
        const overland::face_set raw = raw_faces(g, w, outlet_q);
        overland::substep_result r;
        int limited = 0;
        r.negatives = apply_unlimited(g, w, raw, s, limited);
        if (limited > 0) r.negatives = apply_limited(g, w, raw, s);
        if (outlet.cell >= 1) {
          const double held = raw.depth[outlet.cell] * g.dx * g.dx;
          r.outlet_ratio = overland::face_ratio(overland::drain_time(held, overland::cell_outflow(raw, outlet.cell)),
                                                overland::no_limit, s);
        }
        local_steps::finish_substep(g, w, outlet, s, r, local);
        pending = s * g.dx;
        return r;
      });
  local_steps::finish_call(local, report, st);
  add_face_volumes(g, pending);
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

double route_overland_explicit(model_state& ms, double dt) {
  const int n = ms.num_cells;
  const double dx = ms.gridsize;
  const bool arrays = ms.ov_depth && ms.ov_qx && ms.ov_qy && ms.rightcon && ms.belowcon && ms.leftcon && ms.abovecon &&
                      ms.slope_x && ms.slope_y && ms.retention_depth && ms.roughness;
  if (n < 1 || !arrays || !(dt > 0.0)) return 0.0;

  // The wetland laws, taken from the records once per call.
  const std::vector<wetland_law> laws = run_wetland_laws(ms);
  explicit_grid g = run_explicit_grid(ms, laws);
  start_interval_volumes(g);

  if (ms.ov_dh) std::fill(ms.ov_dh.data(), ms.ov_dh.data() + ms.ov_dh.size(), 0.0);
  const double volume = take_routing_report(ms, route_explicit_faces(g, dt, ms.ov_routing));
  if (volume < 0.0) return -1.0;

  if (ms.low_spot_count > 0) {
    const bool lakes = ms.project.overland_lake_map_on && ms.oland_lake_new;
    embankment_flow(dt, dx, ms.mask, ms.elevation.data(), g.depth, ms.low_spot_count, ms.low_spots,
                    lakes ? ms.oland_lake_new.data() : nullptr, lakes ? &ms.olakes : nullptr);
  }
  finish_interval_discharges(g, dt);
  return ms.chan_explicit ? 0.0 : volume;
}
