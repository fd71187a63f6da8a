#include "surface/local_steps.h"

#include <algorithm>
#include <cmath>

#include "surface/explicit_faces.h"
#include "surface/explicit_routing.h"
#include "surface/overland_kernels.h"
#include "surface/substep_loop.h"

namespace local_steps {
namespace {

using explicit_faces::dike_bottom;
using explicit_faces::dike_right;
using overland::no_limit;

// The celerity whose Courant sub-step is the crossing time of a flat face of
// unit discharge q and friction slope sf on cells of side dx.
double flat_rate(double q, double sf, double dx) {
  const double cross = overland::crossing_time(q * dx, sf * dx, dx * dx, overland::crossing_fraction_all_faces);
  return cross > 0.0 && cross != no_limit ? overland::courant_fraction * dx / cross : 0.0;
}

template <class T>
void size_to(std::vector<T>& v, std::size_t size, T value) {
  if (v.size() < size) v.assign(size, value);
}

// The celerity the face of cell i toward j asks the sub-step to follow, as
// the scheme's face loop finds it, and for a face flatter than flat_slope
// (which the scheme caps at its crossing time instead) the rate of that
// crossing time: such a face moves less water the longer the sub-step, so
// it keeps the sub-step the scheme alone would give it.
double face_need(const explicit_grid& g, int i, int j, double s0, int dike_bit, double q, double inv_dx) {
  if (q == 0.0) return 0.0;
  explicit_faces::face_flow f;
  if (g.wetland_mask != nullptr && g.wetland_mask[i] > 0) {
    f = explicit_faces::face_discharge(g, i, j, s0, dike_bit, inv_dx);
  } else {
    // The plain face's friction slope and flowing depth, as face_discharge
    // finds them; q is its discharge.
    f.q = q;
    f.sf = overland::friction_slope(s0, g.depth[i], g.depth[j], inv_dx);
    f.b = f.sf < 0.0 ? g.depth[j] - g.retention[j] : g.depth[i] - g.retention[i];
  }
  const double c = explicit_faces::face_celerity(f, g.dx);
  return std::fabs(f.sf) >= overland::flat_slope ? c : c + flat_rate(f.q, f.sf, g.dx);
}

// Every cell's need into lw.need and, in lw.fine, the least level at which
// it steps finely (0: none up to max_level) against the fastest celerity c;
// fine_at[m] receives the cells fine at level m.
void find_needs(const explicit_grid& g, const overland::substep_work& w, const overland::substep_outlet& outlet,
                double q_out, double c_out, double c, local_work& lw, int* fine_at) {
  const int n = g.cells;
  const double* raw_x = w.raw_x.data();
  const double* raw_y = w.raw_y.data();
  const double inv_dx = 1.0 / g.dx;
  double* own_x = lw.fx.data();
  double* own_y = lw.fy.data();
  unsigned char* level = lw.fine.data();
  // A cell is fine at level m when its need exceeds c / 2^m (exact).
  double below[max_level + 1];
  for (int m = 0; m <= max_level; ++m) below[m] = std::ldexp(c, -m);
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
  for (int i = 1; i <= n; ++i) {
    own_x[i] = face_need(g, i, g.rightcon[i], g.slope_x[i], dike_right, raw_x[i], inv_dx);
    own_y[i] = face_need(g, i, g.belowcon[i], g.slope_y[i], dike_bottom, raw_y[i], inv_dx);
  }
  own_x[0] = own_y[0] = 0.0;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
  for (int i = 1; i <= n; ++i) {
    double v = std::max(std::max(own_x[i], own_y[i]), std::max(own_x[g.leftcon[i]], own_y[g.abovecon[i]]));
    if (i == outlet.cell) v = std::max(v, c_out);
    // A cell that would run dry within a longer sub-step gives less the
    // longer it is: its drain time counts as a need.
    double out = 0.0;
    overland::add_outflow(out, raw_x, g.leftcon, i);
    overland::add_outflow(out, raw_y, g.abovecon, i);
    out *= g.dx;
    if (i == outlet.cell) out += q_out;
    const double held = g.depth[i] * g.dx * g.dx;
    if (out > 0.0 && held > 0.0) v = std::max(v, overland::courant_fraction * g.dx * out / held);
    int m = 0;
    if (v > below[max_level]) {
      m = 1;
      while (!(v > below[m])) ++m;
    }
    level[i] = static_cast<unsigned char>(m);
  }
  for (int m = 0; m <= max_level; ++m) fine_at[m] = 0;
  for (int i = 1; i <= n; ++i) fine_at[level[i]] += 1;
  // Cumulative: a cell fine at level m is fine at every deeper level.
  fine_at[0] = 0;
  for (int m = 2; m <= max_level; ++m) fine_at[m] += fine_at[m - 1];
}

// Turns the levels in lw.fine into the fine region of level k: the marks
// and the list of fine cells in cell order.
void mark_region(int n, int k, local_work& lw) {
  lw.cells.clear();
  unsigned char* fine = lw.fine.data();
  fine[0] = 0;
  for (int i = 1; i <= n; ++i) {
    const bool f = fine[i] != 0 && fine[i] <= k;
    fine[i] = f ? 1 : 0;
    if (f) lw.cells.push_back(i);
  }
}

// Over the grid's sub-step S: restarts the fine cells from their depths at
// the start and sub-cycles them, their faces with coarse cells bringing or
// taking the volumes the grid's update gave them.
void sub_cycle(const explicit_grid& g, const overland::substep_work& w, const overland::substep_outlet& outlet,
               double S, local_work& lw) {
  const int m = static_cast<int>(lw.cells.size());
  const double dx = g.dx;
  const double inv_dx = 1.0 / dx;
  const double area = dx * dx;
  const double* h0 = w.start_depth.data();
  const std::size_t size = static_cast<std::size_t>(m);
  for (auto* v : {&lw.source, &lw.reserve, &lw.vx, &lw.vy, &lw.sum_x, &lw.sum_y})
    if (v->size() < size) v->resize(size);
  const int* cell = lw.cells.data();
  const unsigned char* fine = lw.fine.data();
  double* depth = g.depth;
  double* fx = lw.fx.data();
  double* fy = lw.fy.data();
  double* drain = lw.drain.data();
  const double c = S / dx;
  const int o = outlet.cell >= 1 && fine[outlet.cell] != 0 ? outlet.cell : 0;

  each_fine(m, [&](int k) {
    const int i = cell[k];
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
    lw.source[k] = (in - out) * c;
    lw.reserve[k] = out * c * area;
    lw.sum_x[k] = lw.sum_y[k] = 0.0;
    return 0.0;
  });

  double t = 0.0;
  while (S - t > 1e-9 * S) {
    // The fine faces from the current depths; a face toward a coarse cell
    // is carried by the source.
    double c_max = each_fine(m, [&](int k) {
      const int i = cell[k];
      const int r = g.rightcon[i], b = g.belowcon[i];
      double c_k = 0.0;
      lw.vx[k] = lw.vy[k] = no_limit;
      fx[i] = fine[r] != 0 ? explicit_faces::face(g, i, r, g.slope_x[i], dike_right, inv_dx, lw.vx[k], c_k) : 0.0;
      fy[i] = fine[b] != 0 ? explicit_faces::face(g, i, b, g.slope_y[i], dike_bottom, inv_dx, lw.vy[k], c_k) : 0.0;
      return c_k;
    });
    const overland::outlet_flow of = overland::outlet_flow_at(outlet, o != 0 ? depth[o] : 0.0, dx);
    const double q_out = o != 0 ? of.q : 0.0;
    if (q_out > 0.0) c_max = std::max(c_max, of.celerity);
    const double stable = overland::stable_substep(c_max, dx);
    const double left = S - t;
    // A flat face keeps the sub-step the scheme alone would give it, as long
    // as the other faces allow.
    const double c_flat = each_fine(m, [&](int k) {
      const int i = cell[k];
      double c_k = 0.0;
      if (lw.vx[k] != no_limit && lw.vx[k] > 0.0)
        c_k = std::max(c_k, overland::courant_fraction * dx * std::fabs(fx[i] * dx) / lw.vx[k]);
      if (lw.vy[k] != no_limit && lw.vy[k] > 0.0)
        c_k = std::max(c_k, overland::courant_fraction * dx * std::fabs(fy[i] * dx) / lw.vy[k]);
      return c_k;
    });
    const double step = std::min(stable, std::max(overland::stable_substep(std::max(c_max, c_flat), dx), lw.floor));
    if (stable < overland::min_substep && !lw.stop) {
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
      lw.stop_routed = lw.elapsed + t;
      // The run stops; the faces with coarse cells still bring their water.
      for (int k = 0; k < m; ++k) depth[cell[k]] += lw.source[k] * (left / S);
      break;
    }
    int count = 0;
    const double s = overland::equal_substep(left, step, false, count);
    // Drain times: what a cell holds beyond what its faces with coarse cells
    // will still take over the rest of S, against its fine outflow.
    each_fine(m, [&](int k) {
      const int i = cell[k];
      const int l = g.leftcon[i], a = g.abovecon[i];
      double out = 0.0;
      out += fx[i] > 0.0 ? fx[i] : 0.0;
      out += fine[l] != 0 && fx[l] < 0.0 ? -fx[l] : 0.0;
      out += fy[i] > 0.0 ? fy[i] : 0.0;
      out += fine[a] != 0 && fy[a] < 0.0 ? -fy[a] : 0.0;
      out *= dx;
      if (i == o) out += q_out;
      const double held = std::max(0.0, depth[i] * area - lw.reserve[k] * (left / S));
      drain[i] = overland::drain_time_within(held, out, s);
      return 0.0;
    });
    // Limit the fine faces by their upwind cell's drain time and their own
    // crossing time.
    each_fine(m, [&](int k) {
      const int i = cell[k];
      if (fx[i] != 0.0) {
        const int up = fx[i] > 0.0 ? i : g.rightcon[i];
        fx[i] *= overland::face_ratio(drain[up], overland::crossing_time_within(lw.vx[k], fx[i] * dx, s), s);
      }
      if (fy[i] != 0.0) {
        const int up = fy[i] > 0.0 ? i : g.belowcon[i];
        fy[i] *= overland::face_ratio(drain[up], overland::crossing_time_within(lw.vy[k], fy[i] * dx, s), s);
      }
      return 0.0;
    });
    const double share = s / S;
    const double cs = s / dx;
    each_fine(m, [&](int k) {
      const int i = cell[k];
      const int l = g.leftcon[i], a = g.abovecon[i];
      const double fl = fine[l] != 0 ? fx[l] : 0.0;
      const double fa = fine[a] != 0 ? fy[a] : 0.0;
      depth[i] += ((fl - fx[i]) + (fa - fy[i])) * cs + lw.source[k] * share;
      lw.sum_x[k] += fx[i] * s;
      lw.sum_y[k] += fy[i] * s;
      return 0.0;
    });
    if (q_out > 0.0) {
      const double ratio = overland::face_ratio(drain[o], no_limit, s);
      lw.outlet_volume += overland::drain_outlet(depth[o], q_out, s, ratio, area);
    }
    t += s;
    lw.fine_updates += m;
    lw.shortest = std::min(lw.shortest, s);
  }
  // The fine faces' mean over S, so that the face volumes of the interval
  // take what they carried.
  each_fine(m, [&](int k) {
    const int i = cell[k];
    if (fine[g.rightcon[i]] != 0) g.qx[i] = lw.sum_x[k] / S;
    if (fine[g.belowcon[i]] != 0) g.qy[i] = lw.sum_y[k] / S;
    return 0.0;
  });
}

}  // namespace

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
            double c_max, int& fastest, local_work& lw) {
  double c = c_max;
  double c_out = 0.0;
  lw.outlet_q = 0.0;
  lw.level = 0;
  if (outlet.cell >= 1) {
    const overland::outlet_flow of = overland::outlet_flow_at(outlet, g.depth[outlet.cell], g.dx);
    lw.outlet_q = of.q;
    c_out = of.celerity;
    if (c_out > c) {
      c = c_out;
      fastest = outlet.cell;
    }
  }
  if (lw.stop) {
    // A fine sub-step was too short: the loop stops at this cell.
    fastest = lw.stop_cell;
    return no_limit;
  }
  if (!(c > 0.0) || overland::stable_substep(c, g.dx) < overland::min_substep) return c;
  if (lw.probe > 0) {
    lw.probe -= 1;
    return c;
  }
  const int n = g.cells;
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  size_to(lw.fine, size, static_cast<unsigned char>(0));
  size_to(lw.fx, size, 0.0);
  size_to(lw.fy, size, 0.0);
  size_to(lw.drain, size, no_limit);
  int fine_at[max_level + 1];
  find_needs(g, w, outlet, lw.outlet_q, c_out, c, lw, fine_at);
  const double span = lw.span - lw.elapsed;
  const int k = cheapest_level(n, fine_at, std::min(lw.levels, max_level), span / overland::stable_substep(c, g.dx));
  if (k == 0) {
    lw.probe = probe_interval;
    return c;
  }
  mark_region(n, k, lw);
  lw.level = k;
  lw.floor = overland::stable_substep(c, g.dx);
  return std::ldexp(c, -k);
}

void finish_substep(const explicit_grid& g, const overland::substep_work& w, const overland::substep_outlet& outlet,
                    double s, overland::substep_result& r, local_work& lw) {
  const bool fine_outlet = lw.level > 0 && outlet.cell >= 1 && lw.fine[outlet.cell] != 0;
  if (lw.level > 0) {
    sub_cycle(g, w, outlet, s, lw);
    r.negatives = -1;  // the loop counts them
  }
  if (outlet.cell >= 1 && !fine_outlet) {
    const double q_out = lw.outlet_q;
    const double area = g.dx * g.dx;
    if (q_out > 0.0) lw.outlet_volume += overland::drain_outlet(g.depth[outlet.cell], q_out, s, r.outlet_ratio, area);
    if (g.depth[outlet.cell] < 0.0) r.negatives = -1;
  }
  lw.elapsed += s;
}

void start_call(local_work& lw, double dt) {
  lw.span = dt;
  lw.outlet_volume = 0.0;
  lw.fine_updates = 0;
  lw.elapsed = 0.0;
  lw.shortest = no_limit;
  lw.stop = false;
  lw.stop_cell = 0;
}

void finish_call(local_work& lw, routing_report& report, overland_routing_state& st) {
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
