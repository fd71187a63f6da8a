// One overland erosion and transport interval, in equal sub-steps short
// enough that the water of no cell is carried through it more than once:
// in each sub-step splash and flow detachment on every cell, then every
// face carries from its donor to its receiver what the flow can carry over
// the sub-step, each donor giving its faces together no more than it holds
// (suspended first, then loose deposit), the exchange with the channel
// lakes and the outlet, and last the suspension of every cell settles by
// each class's fall velocity over the cell's depth (a dry cell settles all
// of it). All faces of a sub-step are worked from the same state, so the
// result does not depend on the order of the cells or on the thread count.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "base/thread_count.h"
#include "transport/erosion_kernels.h"
#include "transport/overland_sediment.h"
#include "transport/sediment_view.h"

namespace {

enum axis { x_axis = 0, y_axis = 1 };

// Most sub-steps one interval takes; the residence time of the water bounds
// the sub-step far above this on any grid that holds its water.
constexpr int most_substeps = 4096;

// What the step reads of the run, gathered once.
struct step_view {
  const sediment_view& v;
  ov_sed& sed;
  erosion_work& w;
  int n_cells, n;
  double dt, dx;
  double tau = 0.0;     // the sub-step, s
  int outlet = 0;       // outlet cell, 0 when it is outside the watershed
  int outlet_side = -1; // the axis whose face takes the outlet, -1 none
  double outlet_q = 0.0;
  bool lakes = false;
  // The class volumes past each face, for the sediment-bound constituents
  // (ov_sed_vol_qsx and ov_sed_vol_qsy; negative out of the face's cell).
  bool record_faces = false;

  int lake(int cell) const { return lakes && cell > 0 ? v.channel.lake_mask[static_cast<std::size_t>(cell)] : 0; }
  double head(int cell) const {
    const std::size_t c = static_cast<std::size_t>(cell);
    return v.overland.ov_depth[c] + v.overland.elevation[c];
  }
  double stage(int lake_no) const { return v.channel.lake_elev[static_cast<std::size_t>(lake_no)]; }
  double* const* vol(int cell) { return sed.vol_sed[static_cast<std::size_t>(cell)]; }
  int neighbour(int m, axis a) const {
    const std::size_t i = static_cast<std::size_t>(m);
    return a == x_axis ? v.grid.rightcon[i] : v.grid.belowcon[i];
  }
  bool outlet_face(int m, axis a) const { return m == outlet && a == outlet_side; }
  bool has_face(int m, axis a) const { return neighbour(m, a) != 0 || outlet_face(m, a); }
  double face_q(int m, axis a) const {
    if (outlet_face(m, a)) return outlet_q;
    const std::size_t c = static_cast<std::size_t>(m);
    return a == x_axis ? v.overland.ov_qx[c] : v.overland.ov_qy[c];
  }
  // The interval's discharge of a face, as the step took it.
  double q(int m, axis a) const { return (a == x_axis ? w.q_x : w.q_y)[static_cast<std::size_t>(m)]; }
  double demand(int m, axis a) const { return (a == x_axis ? w.demand_x : w.demand_y)[static_cast<std::size_t>(m)]; }
  int donor(int m, axis a) const { return q(m, a) >= 0.0 ? m : neighbour(m, a); }
  int receiver(int m, axis a) const { return q(m, a) >= 0.0 ? neighbour(m, a) : m; }
  // Volume of class c the face carries in the sub-step from a donor outside
  // the lakes: the face's share of what its donor gives.
  double carried(int m, axis a, int c) {
    const double d = demand(m, a);
    if (!(d > 0.0)) return 0.0;
    const int from = donor(m, a);
    const double asked = w.asked[static_cast<std::size_t>(from)];
    return asked > 0.0 ? w.given_row(from)[c] * (d / asked) : 0.0;
  }
};

double positive_or(double v, double fallback) { return v > 0.0 ? v : fallback; }

// The water-surface slopes of cell m; false when a lake borders it, which
// then detaches nothing.
bool set_slopes(step_view& s, int m) {
  const std::size_t i = static_cast<std::size_t>(m);
  const int r = s.neighbour(m, x_axis), b = s.neighbour(m, y_axis);
  double& sx = s.w.slope_x[i];
  double& sy = s.w.slope_y[i];
  const double sx_plain = r != 0 ? (s.head(m) - s.head(r)) / s.dx : 0.0;
  const double sy_plain = b != 0 ? (s.head(m) - s.head(b)) / s.dx : 0.0;
  bool detach = true;
  const int lm = s.lake(m), lr = s.lake(r), lb = s.lake(b);
  // Each face beside a lake takes the lake's stage for the lake side, on
  // both axes: a face whose slope were left from an earlier step would carry
  // the water of the face into or out of the lake but none of its sediment.
  if (lm > 0) {
    sx = r != 0 && lr == 0 ? (s.stage(lm) - s.head(r)) / s.dx : 0.0;
    sy = b != 0 && lb == 0 ? (s.stage(lm) - s.head(b)) / s.dx : 0.0;
    detach = false;
  } else if (lr > 0) {
    sx = (s.head(m) - s.stage(lr)) / s.dx;
    sy = lb > 0 ? (s.head(m) - s.stage(lb)) / s.dx : sy_plain;
    detach = false;
  } else if (lb > 0) {
    sx = sx_plain;
    sy = (s.head(m) - s.stage(lb)) / s.dx;
    detach = false;
  } else {
    sx = sx_plain;
    sy = sy_plain;
  }
  if (s.outlet_face(m, x_axis)) sx = s.v.general.outslope;
  if (s.outlet_face(m, y_axis)) sy = s.v.general.outslope;
  return detach;
}

// Splash and flow detachment of cell m over the sub-step.
void detach(step_view& s, int m) {
  const sediment_view& v = s.v;
  const std::size_t i = static_cast<std::size_t>(m);
  ov_sed& sed = s.sed;
  const double sx = s.w.slope_x[i], sy = s.w.slope_y[i];
  const double qx = s.face_q(m, x_axis), qy = s.face_q(m, y_axis);
  const double S = std::sqrt(sx * sx + sy * sy);
  const double h = v.overland.ov_depth[i];
  const erosion_cell cell{s.vol(m), sed.sed_fract[i], v.sediment.ov_sed_vol_eroded[i], s.n,
                          v.sediment.channel_cells && v.sediment.channel_cells[i] != 0};
  const double rain =
      v.project.interception_coeff_on && v.rainfall.net_rain ? v.rainfall.net_rain[i] : v.rainfall.rain_rate[i];
  rain_detachment(cell, rain, h, positive_or(sed.splash_K[i], 60.0), s.tau, s.dx);
  if (std::sqrt(qx * qx + qy * qy) > 0.0)
    flow_detachment(cell, S, h, positive_or(sed.detach_coef[i], 2e-5), positive_or(sed.detach_exp[i], 1.0),
                    positive_or(sed.detach_crit[i], 0.0), s.tau, s.dx);
}

// What the flow of face (m, a) can carry over `seconds` from its donor
// outside the lakes; 0 for a face without one.
double face_capacity(step_view& s, int m, axis a, double seconds) {
  if (!s.has_face(m, a)) return 0.0;
  const int d = s.donor(m, a);
  if (d == 0 || s.lake(d) != 0) return 0.0;
  const sediment_view& v = s.v;
  ov_sed& sed = s.sed;
  const std::size_t k = static_cast<std::size_t>(d);
  const capacity_inputs in{v.sediment.sed_options.erosion_method, sed.tc_coeff[k], sed.tc_exp[k], sed.tc_crit[k],
                           sed.sed_K[k], s.vol(d), sed.sed_fract[k], sed.spec_grav.data(),
                           sed.part_diam.data(), s.n};
  const double slope = (a == x_axis ? s.w.slope_x : s.w.slope_y)[static_cast<std::size_t>(m)];
  return std::fabs(
      ov_transport_capacity(in, std::fabs(slope), v.overland.ov_depth[k], std::fabs(s.q(m, a)) / s.dx, seconds, s.dx));
}

// The capacity of the sub-step of every face. Engelund-Hansen reads (and
// writes) its donor's suspended class shares, so it is taken per sub-step
// and cell by cell; the other methods scale the interval's capacity.
void set_demands(step_view& s, bool per_substep) {
  const int cells = s.n_cells;
  erosion_work& w = s.w;
  if (per_substep) {
    for (int m = 1; m <= cells; ++m) {
      const std::size_t i = static_cast<std::size_t>(m);
      w.demand_x[i] = face_capacity(s, m, x_axis, s.tau);
      w.demand_y[i] = face_capacity(s, m, y_axis, s.tau);
    }
    return;
  }
  const double share = s.tau / s.dt;
#pragma omp parallel for schedule(static) num_threads(loop_threads(cells))
  for (int m = 1; m <= cells; ++m) {
    const std::size_t i = static_cast<std::size_t>(m);
    w.demand_x[i] = w.cap_x[i] * share;
    w.demand_y[i] = w.cap_y[i] * share;
  }
}

// The donor d gives what its outgoing faces ask, no more than it holds:
// suspended sediment first, then loose deposit, which counts as eroded.
void give(step_view& s, int d) {
  const std::size_t i = static_cast<std::size_t>(d);
  erosion_work& w = s.w;
  double* given = w.given_row(d);
  for (int c = 0; c <= s.n; ++c) given[c] = 0.0;
  double asked = 0.0;
  if (s.lake(d) == 0) {
    if (s.q(d, x_axis) >= 0.0) asked += w.demand_x[i];
    if (s.q(d, y_axis) >= 0.0) asked += w.demand_y[i];
    if (const int l = s.v.grid.leftcon[i]; l != 0 && s.q(l, x_axis) < 0.0) asked += w.demand_x[static_cast<std::size_t>(l)];
    if (const int a = s.v.grid.abovecon[i]; a != 0 && s.q(a, y_axis) < 0.0)
      asked += w.demand_y[static_cast<std::size_t>(a)];
  }
  w.asked[i] = asked;
  if (!(asked > 1e-16)) return;
  double* const* dv = s.vol(d);
  double* eroded = s.v.sediment.ov_sed_vol_eroded[i];
  double sus = 0.0, dep = 0.0;
  for (int c = 1; c <= s.n; ++c) {
    sus += dv[c][2];
    dep += dv[c][3];
  }
  if (asked <= sus) {
    for (int c = 1; c <= s.n; ++c) {
      const double v = dv[c][2] / sus * asked;
      dv[c][2] -= v;
      given[c] = v;
    }
  } else {
    // All the suspension, and of the deposit what is still asked (all of it
    // when the donor holds less than is asked).
    const double lift = dep > 0.0 ? std::min(1.0, (asked - sus) / dep) : 0.0;
    for (int c = 1; c <= s.n; ++c) {
      const double lifted = lift >= 1.0 ? dv[c][3] : dv[c][3] * lift;
      given[c] = dv[c][2] + lifted;
      dv[c][2] = 0.0;
      dv[c][3] -= lifted;
      eroded[c] += lifted;
      eroded[0] += lifted;
    }
  }
  double total = 0.0;
  for (int c = 1; c <= s.n; ++c) total += given[c];
  given[0] = total;
  if (s.sed.ov_qsmax && s.dt > 0.0)
    for (int c = 1; c <= s.n; ++c) s.sed.ov_qsmax[i][static_cast<std::size_t>(c)] += given[c] / s.dt;
}

// Cell r outside the lakes takes into suspension what its incoming faces
// carry from donors outside the lakes.
void receive(step_view& s, int r) {
  if (s.lake(r) != 0) return;
  const std::size_t i = static_cast<std::size_t>(r);
  double* const* rv = s.vol(r);
  auto take = [&](int m, axis a) {
    const int d = s.donor(m, a);
    if (d == 0 || s.lake(d) != 0 || !(s.demand(m, a) > 0.0)) return;
    for (int c = 1; c <= s.n; ++c) rv[c][2] += s.carried(m, a, c);
  };
  if (s.neighbour(r, x_axis) != 0 && s.q(r, x_axis) < 0.0) take(r, x_axis);
  if (s.neighbour(r, y_axis) != 0 && s.q(r, y_axis) < 0.0) take(r, y_axis);
  if (const int l = s.v.grid.leftcon[i]; l != 0 && s.q(l, x_axis) >= 0.0) take(l, x_axis);
  if (const int a = s.v.grid.abovecon[i]; a != 0 && s.q(a, y_axis) >= 0.0) take(a, y_axis);
}

// The class volumes past face (m, a) for the sediment-bound constituents.
void record_face(step_view& s, int m, axis a, int c, double v) {
  if (!s.record_faces || s.neighbour(m, a) == 0) return;
  const std::size_t i = static_cast<std::size_t>(m);
  double* row = (a == x_axis ? s.v.ov_sed_vol_qsx : s.v.ov_sed_vol_qsy)[i];
  const double signed_v = s.donor(m, a) == m ? -v : v;
  row[c] += signed_v;
  row[0] += signed_v;
}

// A lake cell takes v of class c: the lake's account, and for a sand class
// the cell's deposit.
void into_lake(step_view& s, int receiver, int c, double vol) {
  const sediment_view& v = s.v;
  const std::size_t k = static_cast<std::size_t>(c);
  const std::size_t l = static_cast<std::size_t>(s.lake(receiver));
  if (v.sediment.sed_vol_overland_to_lake.rows() > l && v.sediment.sed_vol_overland_to_lake.cols() > k)
    v.sediment.sed_vol_overland_to_lake[l][k] += vol;
  if (v.sediment.sed_to_lakes_total.size() > k) v.sediment.sed_to_lakes_total[k] += vol;
  if (v.sediment.sand[k] != 0) {
    s.vol(receiver)[c][3] += vol;
    if (v.sediment.lake_bank_sand_total.size() > l) {
      v.sediment.lake_bank_sand_total[l] += vol;
      v.sediment.lake_bank_sand_total[0] += vol;
    }
  }
}

// A lake donor releases its suspended fines with the face's water.
void release_from_lake(step_view& s, int m, axis a) {
  const sediment_view& v = s.v;
  const int donor = s.donor(m, a), receiver = s.receiver(m, a);
  const std::size_t l = static_cast<std::size_t>(s.lake(donor));
  if (v.clock.step_counter == 0 || v.sediment.SS_conc_vol_lake.rows() <= l) return;
  const bool booked = v.sediment.SS_vol_lake_to_overland.rows() > l;
  for (int slot = 1; slot <= v.sediment.num_fine_classes; ++slot) {
    const std::size_t f = static_cast<std::size_t>(slot);
    if (v.sediment.SS_conc_vol_lake.cols() <= f) break;
    const int c = s.sed.sed_class[f];
    const std::size_t k = static_cast<std::size_t>(c);
    const double vol = std::fabs(v.sediment.SS_conc_vol_lake[l][f] * s.q(m, a) * s.tau);
    s.vol(receiver)[c][2] += vol;
    record_face(s, m, a, c, vol);
    if (booked && v.sediment.SS_vol_lake_to_overland.cols() > f) v.sediment.SS_vol_lake_to_overland[l][f] += vol;
    if (v.sediment.sed_vol_overland_to_lake.rows() > l && v.sediment.sed_vol_overland_to_lake.cols() > k)
      v.sediment.sed_vol_overland_to_lake[l][k] -= vol;
    if (v.sediment.sed_to_lakes_total.size() > k) v.sediment.sed_to_lakes_total[k] -= vol;
    if (s.sed.ov_qsmax && s.dt > 0.0) s.sed.ov_qsmax[static_cast<std::size_t>(donor)][k] += vol / s.dt;
  }
}

// Everything the outlet face carried leaves the watershed.
void book_outlet(step_view& s) {
  double* const* at = s.vol(s.outlet);
  for (int c = 1; c <= s.n; ++c) {
    const double o = s.carried(s.outlet, static_cast<axis>(s.outlet_side), c);
    at[c][4] += o;
    at[0][4] += o;
    if (s.v.constituents.outlet_sed_volume.size() > static_cast<std::size_t>(c)) {
      s.v.outlet_sed_volume[static_cast<std::size_t>(c)] += o;
      s.v.outlet_sed_volume[0] += o;
    }
    s.sed.step_totals[0] += o;
  }
}

// The faces that touch a lake, and the outlet, cell by cell in order.
void lakes_and_outlet(step_view& s) {
  if (s.lakes)
    for (int m = 1; m <= s.n_cells; ++m)
      for (axis a : {x_axis, y_axis}) {
        const int nb = s.neighbour(m, a);
        if (nb == 0 || (s.lake(m) == 0 && s.lake(nb) == 0)) continue;
        const int donor = s.donor(m, a), receiver = s.receiver(m, a);
        if (s.lake(donor) == 0) {
          for (int c = 1; c <= s.n; ++c) {
            const double v = s.carried(m, a, c);
            into_lake(s, receiver, c, v);
            record_face(s, m, a, c, v);
          }
        } else if (s.lake(receiver) == 0) {
          release_from_lake(s, m, a);
        }
      }
  if (s.outlet != 0 && s.outlet_side >= 0) book_outlet(s);
}

// Part of each cell's suspension settles onto its surface.
void settle(step_view& s, int m) {
  const sediment_view& v = s.v;
  const std::size_t i = static_cast<std::size_t>(m);
  const double h = v.overland.ov_depth[i];
  double* const* slots = s.vol(m);
  double* deposited = v.sediment.ov_sed_vol_deposited[i];
  for (int c = 1; c <= s.n; ++c) {
    if (!(slots[c][2] > 0.0)) continue;
    const std::size_t k = static_cast<std::size_t>(c);
    const double F = settled_share(v.sediment.settling_velocity[k], h, s.tau);
    const double moved = F >= 1.0 ? slots[c][2] : F * slots[c][2];
    slots[c][2] -= moved;
    slots[c][3] += moved;
    deposited[k] += moved;
    deposited[0] += moved;
  }
}

// Longest sub-step: no longer than the time in which a cell outside the
// lakes would give its water away through its outgoing faces, nor than the
// time the fastest-falling class takes to settle through the depth of a
// flowing cell (but a second: what falls through the water faster settles
// within any sub-step). Deposit that the flow cannot carry is picked up
// again by the next sub-step's detachment only up to what the sub-step
// detaches, so these bounds also keep the loose deposit that a sub-step
// leaves behind small.
constexpr double shortest_settling_bound = 1.0;  // s

double longest_substep(step_view& s) {
  const int cells = s.n_cells;
  const double area = s.dx * s.dx;
  double fastest = 0.0;
  for (int c = 1; c <= s.n; ++c) fastest = std::max(fastest, s.v.sediment.settling_velocity[static_cast<std::size_t>(c)]);
  double shortest = std::numeric_limits<double>::infinity();
#pragma omp parallel for schedule(static) reduction(min : shortest) num_threads(loop_threads(cells))
  for (int m = 1; m <= cells; ++m) {
    if (s.lake(m) != 0) continue;
    const std::size_t i = static_cast<std::size_t>(m);
    double out = 0.0;
    if (s.has_face(m, x_axis) && s.q(m, x_axis) > 0.0) out += s.q(m, x_axis);
    if (s.has_face(m, y_axis) && s.q(m, y_axis) > 0.0) out += s.q(m, y_axis);
    if (const int l = s.v.grid.leftcon[i]; l != 0 && s.q(l, x_axis) < 0.0) out -= s.q(l, x_axis);
    if (const int a = s.v.grid.abovecon[i]; a != 0 && s.q(a, y_axis) < 0.0) out -= s.q(a, y_axis);
    const double h = s.v.overland.ov_depth[i];
    const double held = h * area;
    if (!(out > 0.0) || !(held > 1e-16)) continue;
    shortest = std::min(shortest, held / out);
    if (fastest > 0.0) shortest = std::min(shortest, std::max(h / fastest, shortest_settling_bound));
  }
  return shortest;
}

bool record_ready(const sediment_view& v, const ov_sed& sed, int cells, int n) {
  const std::size_t N = static_cast<std::size_t>(cells), C = static_cast<std::size_t>(n);
  return n > 0 && cells > 0 && sed.vol_sed.dim1() > N && sed.vol_sed.dim2() > C && sed.vol_sed.dim3() > 4 &&
         sed.sed_fract.dim1() > N && sed.sed_fract.dim2() > C && sed.sed_fract.dim3() > 2 && sed.qsx.size() > N &&
         sed.qsy.size() > N && sed.sed_K.size() > N && v.sediment.ov_sed_vol_eroded.rows() > N &&
         v.sediment.ov_sed_vol_eroded.cols() > C && v.sediment.ov_sed_vol_deposited.rows() > N &&
         v.sediment.ov_sed_vol_deposited.cols() > C && v.sediment.settling_velocity.size() > C &&
         v.sediment.sand.size() > C && sed.sed_class.size() > C && v.overland.ov_depth.size() > N &&
         v.overland.ov_qx.size() > N && v.overland.ov_qy.size() > N && v.overland.elevation.size() > N &&
         v.rainfall.rain_rate.size() > N && v.grid.leftcon.size() > N && v.grid.abovecon.size() > N;
}

// A class volume that is not a number is reported and left.
void check_numbers(step_view& s) {
  for (int j = 1; j <= s.n_cells; ++j) {
    double* const* v = s.vol(j);
    for (int c = 1; c <= s.n; ++c) {
      if (std::isnan(v[c][2])) std::printf("PT 3 suspended soil particle %2d=Nan at grid %d\n", c, j);
      if (std::isnan(v[c][1])) std::printf("PT 3 eroded soil particle %2d=Nan at grid %d\n", c, j);
      if (std::isnan(v[c][3])) std::printf("PT 3 deposited soil particle %2d=Nan at grid %d\n", c, j);
    }
  }
  std::fflush(stdout);
}

}  // namespace

void erosion_sediment_step(const sediment_view& v, double dt) {
  ov_sed* sp = v.sediment.ov_sediment.get();
  if (sp == nullptr || v.sediment.sed_mode != 1) return;
  ov_sed& sed = *sp;
  const int cells = v.grid.num_cells, n = v.sediment.sed_options.num_sed_classes;
  sed.step_totals[0] = 0.0;
  if (!record_ready(v, sed, cells, n) || !(dt > 0.0)) return;
  const std::size_t N = static_cast<std::size_t>(cells);
  erosion_work& w = v.sediment.ero_work;
  w.size_for(N, static_cast<std::size_t>(n));

  step_view s{v, sed, w, cells, n, dt, v.clock.gridsize};
  s.lakes = v.channel.chan_lakes_on && v.channel.lake_mask.size() > N;
  s.record_faces =
      v.constituents.ov_sed_vol_qsx.rows() > N && v.constituents.ov_sed_vol_qsx.cols() > static_cast<std::size_t>(n) &&
      v.constituents.ov_sed_vol_qsy.rows() > N && v.constituents.ov_sed_vol_qsy.cols() > static_cast<std::size_t>(n);
  if (v.grid.outlet_cell >= 1 && v.grid.outlet_cell <= cells && !v.channel.chan_explicit) {
    s.outlet = v.grid.outlet_cell;
    const std::size_t o = static_cast<std::size_t>(s.outlet);
    s.outlet_side = v.grid.rightcon[o] == 0 ? x_axis : v.grid.belowcon[o] == 0 ? y_axis : -1;
    s.outlet_q = v.overland.outlet_discharge;
  }
  // Cell 0 stands for the outside of the grid and holds nothing.
  for (int c = 0; c <= n; ++c) s.vol(0)[c][2] = s.vol(0)[c][3] = 0.0;
  if (sed.ov_qsmax)
    for (std::size_t j = 0; j <= N; ++j)
      for (int c = 0; c <= n; ++c) sed.ov_qsmax[j][static_cast<std::size_t>(c)] = 0.0;

  // The slopes, discharges and (but for Engelund-Hansen) capacities of the
  // interval: each cell writes its own faces.
  std::vector<unsigned char>& detaches = v.sediment.ero_detaches;
  if (detaches.size() < N + 1) detaches.resize(N + 1, 0);
  const bool per_substep = v.sediment.sed_options.erosion_method == 1;
#pragma omp parallel for schedule(static) num_threads(loop_threads(cells))
  for (int m = 1; m <= cells; ++m) {
    const std::size_t i = static_cast<std::size_t>(m);
    detaches[i] = set_slopes(s, m) ? 1 : 0;
    w.q_x[i] = s.has_face(m, x_axis) ? s.face_q(m, x_axis) : 0.0;
    w.q_y[i] = s.has_face(m, y_axis) ? s.face_q(m, y_axis) : 0.0;
  }
  if (!per_substep) {
#pragma omp parallel for schedule(static) num_threads(loop_threads(cells))
    for (int m = 1; m <= cells; ++m) {
      const std::size_t i = static_cast<std::size_t>(m);
      w.cap_x[i] = face_capacity(s, m, x_axis, dt);
      w.cap_y[i] = face_capacity(s, m, y_axis, dt);
    }
    // The capacity last computed for each donor's face.
    for (int m = 1; m <= cells; ++m)
      for (axis a : {x_axis, y_axis}) {
        const int d = s.donor(m, a);
        if (s.has_face(m, a) && d != 0 && s.lake(d) == 0)
          (a == x_axis ? sed.qsx : sed.qsy)[static_cast<std::size_t>(d)] =
              (a == x_axis ? w.cap_x : w.cap_y)[static_cast<std::size_t>(m)];
      }
  }

  const int substeps = erosion_substeps(dt, longest_substep(s), most_substeps);
  s.tau = dt / substeps;
  for (int step = 0; step < substeps; ++step) {
#pragma omp parallel for schedule(static) num_threads(loop_threads(cells))
    for (int m = 1; m <= cells; ++m)
      if (detaches[static_cast<std::size_t>(m)]) detach(s, m);
    set_demands(s, per_substep);
#pragma omp parallel for schedule(static) num_threads(loop_threads(cells))
    for (int m = 1; m <= cells; ++m) give(s, m);
#pragma omp parallel for schedule(static) num_threads(loop_threads(cells))
    for (int m = 1; m <= cells; ++m) {
      receive(s, m);
      if (s.record_faces && !s.lakes)
        for (axis a : {x_axis, y_axis})
          for (int c = 1; c <= n; ++c) record_face(s, m, a, c, s.carried(m, a, c));
    }
    if (s.record_faces && s.lakes)
      for (int m = 1; m <= cells; ++m)
        for (axis a : {x_axis, y_axis})
          if (s.lake(m) == 0 && s.lake(s.neighbour(m, a)) == 0)
            for (int c = 1; c <= n; ++c) record_face(s, m, a, c, s.carried(m, a, c));
    lakes_and_outlet(s);
#pragma omp parallel for schedule(static) num_threads(loop_threads(cells))
    for (int m = 1; m <= cells; ++m) settle(s, m);
  }

  for (std::size_t j = 1; j <= N; ++j) {
    if (sed.ov_qsmax) {
      double sum = 0.0;
      for (int c = 1; c <= n; ++c) sum += sed.ov_qsmax[j][static_cast<std::size_t>(c)];
      sed.ov_qsmax[j][0] = sum;
    }
    if (sed.ov_qsconc) {
      double sum = 0.0;
      for (int c = 1; c <= n; ++c) {
        const double held = sed.vol_sed[j][c][2];
        sed.ov_qsconc[j][static_cast<std::size_t>(c)] = held;
        sum += held;
      }
      sed.ov_qsconc[j][0] = sum;
    }
  }
  check_numbers(s);
}
