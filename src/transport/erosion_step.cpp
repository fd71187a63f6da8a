// One overland erosion and transport step: splash and flow detachment on
// every cell, then, face by face in cell order, sediment carried from the
// donor to the receiver as far as the face's capacity allows, settling in
// the receiver, the exchange with the channel lakes and the outlet.
#include <cmath>
#include <cstdio>
#include <vector>

#include "transport/erosion_kernels.h"
#include "transport/overland_sediment.h"
#include "transport/sediment_view.h"

namespace {

enum axis { x_axis = 0, y_axis = 1 };

// What the step reads of the run, gathered once.
struct step_view {
  const sediment_view& v;
  ov_sed& sed;
  int n_cells, n;
  double dt, dx;
  int outlet = 0;       // outlet cell, 0 when it is outside the watershed
  int outlet_side = -1; // the axis whose face takes the outlet, -1 none
  double outlet_q = 0.0;
  bool lakes = false;
  // The class volumes past the face being worked, for the sediment-bound
  // constituents: the face's row of ov_sed_vol_qsx or ov_sed_vol_qsy and the
  // sign of a volume that leaves the donor (negative out of the face's cell).
  bool record_faces = false;
  double* face_vol = nullptr;
  double face_sign = 0.0;

  int lake(int cell) const { return lakes && cell > 0 ? v.channel.lake_mask[static_cast<std::size_t>(cell)] : 0; }
  double head(int cell) const {
    const std::size_t c = static_cast<std::size_t>(cell);
    return v.overland.ov_depth[c] + v.overland.elevation[c];
  }
  double stage(int lake_no) const { return v.channel.lake_elev[static_cast<std::size_t>(lake_no)]; }
  double* const* vol(int cell) { return sed.vol_sed[static_cast<std::size_t>(cell)]; }
  double face_q(int cell, axis a) const {
    if (cell == outlet && a == outlet_side) return outlet_q;
    const std::size_t c = static_cast<std::size_t>(cell);
    return a == x_axis ? v.overland.ov_qx[c] : v.overland.ov_qy[c];
  }
};

double positive_or(double v, double fallback) { return v > 0.0 ? v : fallback; }

// Step 1 for cell m: the water-surface slopes and the detachment.
void slopes_and_detachment(step_view& s, int m) {
  const sediment_view& v = s.v;
  const std::size_t i = static_cast<std::size_t>(m);
  const int r = v.grid.rightcon[i], b = v.grid.belowcon[i];
  double& sx = v.sediment.ero_slope_x[i];
  double& sy = v.sediment.ero_slope_y[i];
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
  if (m == s.outlet && s.outlet_side == x_axis) sx = v.general.outslope;
  if (m == s.outlet && s.outlet_side == y_axis) sy = v.general.outslope;
  if (!detach) return;

  ov_sed& sed = s.sed;
  const double qx = s.face_q(m, x_axis), qy = s.face_q(m, y_axis);
  const double S = std::sqrt(sx * sx + sy * sy);
  const double h = v.overland.ov_depth[i];
  const erosion_cell cell{s.vol(m), sed.sed_fract[i], v.sediment.ov_sed_vol_eroded[i], s.n,
                          v.sediment.channel_cells && v.sediment.channel_cells[i] != 0};
  const double rain =
      v.project.interception_coeff_on && v.rainfall.net_rain ? v.rainfall.net_rain[i] : v.rainfall.rain_rate[i];
  rain_detachment(cell, rain, h, positive_or(sed.splash_K[i], 60.0), s.dt, s.dx);
  if (std::sqrt(qx * qx + qy * qy) > 0.0)
    flow_detachment(cell, S, h, positive_or(sed.detach_coef[i], 2e-5), positive_or(sed.detach_exp[i], 1.0),
                    positive_or(sed.detach_crit[i], 0.0), s.dt, s.dx);
}

// Books v of class c crossing the face being worked.
void record_face(step_view& s, int c, double v) {
  if (s.face_vol == nullptr) return;
  s.face_vol[c] += s.face_sign * v;
  s.face_vol[0] += s.face_sign * v;
}

// Books vol of class c leaving the donor for the receiver.
void deliver(step_view& s, int donor, int receiver, int c, double vol) {
  const sediment_view& v = s.v;
  const std::size_t k = static_cast<std::size_t>(c);
  const int lr = s.lake(receiver);
  if (lr == 0) {
    s.vol(receiver)[c][2] += vol;
  } else {
    const std::size_t l = static_cast<std::size_t>(lr);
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
  if (s.sed.ov_qsmax && s.dt > 0.0) s.sed.ov_qsmax[static_cast<std::size_t>(donor)][k] += vol / s.dt;
  record_face(s, c, vol);
}

// The donor outside the lakes gives up to C of its suspended, then of its
// loose deposit; what it lifts from the deposit counts as eroded.
void carry(step_view& s, int donor, int receiver, double C) {
  double* const* dv = s.vol(donor);
  double* eroded = s.v.sediment.ov_sed_vol_eroded[static_cast<std::size_t>(donor)];
  double sus = 0.0, dep = 0.0;
  for (int c = 1; c <= s.n; ++c) {
    sus += dv[c][2];
    dep += dv[c][3];
  }
  if (C <= 1e-16) return;
  if (C <= sus && sus > 1e-16) {
    for (int c = 1; c <= s.n; ++c) {
      const double v = dv[c][2] / sus * C;
      dv[c][2] -= v;
      deliver(s, donor, receiver, c, v);
    }
  } else if (C <= sus + dep) {
    for (int c = 1; c <= s.n; ++c) {
      double v = dv[c][2];
      dv[c][2] = 0.0;
      if (dep != 0.0) {
        const double lifted = dv[c][3] / dep * (C - sus);
        dv[c][3] -= lifted;
        eroded[c] += lifted;
        eroded[0] += lifted;
        v += lifted;
      }
      deliver(s, donor, receiver, c, v);
    }
  } else {
    for (int c = 1; c <= s.n; ++c) {
      const double lifted = dv[c][3];
      const double v = dv[c][2] + lifted;
      dv[c][2] = dv[c][3] = 0.0;
      eroded[c] += lifted;
      eroded[0] += lifted;
      deliver(s, donor, receiver, c, v);
    }
  }
}

// A lake donor releases its suspended fines with the face's water.
void release_from_lake(step_view& s, int donor, int receiver, double Q) {
  const sediment_view& v = s.v;
  const std::size_t l = static_cast<std::size_t>(s.lake(donor));
  if (v.clock.step_counter == 0 || v.sediment.SS_conc_vol_lake.rows() <= l) return;
  const bool booked = v.sediment.SS_vol_lake_to_overland.rows() > l;
  for (int slot = 1; slot <= v.sediment.num_fine_classes; ++slot) {
    const std::size_t f = static_cast<std::size_t>(slot);
    if (v.sediment.SS_conc_vol_lake.cols() <= f) break;
    const int c = s.sed.sed_class[f];
    const double vol = std::fabs(v.sediment.SS_conc_vol_lake[l][f] * Q * s.dt);
    s.vol(receiver)[c][2] += vol;
    record_face(s, c, vol);
    if (booked && v.sediment.SS_vol_lake_to_overland.cols() > f) v.sediment.SS_vol_lake_to_overland[l][f] += vol;
    if (v.sediment.sed_vol_overland_to_lake.rows() > l &&
        v.sediment.sed_vol_overland_to_lake.cols() > static_cast<std::size_t>(c))
      v.sediment.sed_vol_overland_to_lake[l][static_cast<std::size_t>(c)] -= vol;
    if (v.sediment.sed_to_lakes_total.size() > static_cast<std::size_t>(c))
      v.sediment.sed_to_lakes_total[static_cast<std::size_t>(c)] -= vol;
    if (s.sed.ov_qsmax && s.dt > 0.0)
      s.sed.ov_qsmax[static_cast<std::size_t>(donor)][static_cast<std::size_t>(c)] += vol / s.dt;
  }
}

// Part of the receiver's suspended sediment settles onto its surface.
void settle(step_view& s, int receiver, axis a) {
  const sediment_view& v = s.v;
  const std::size_t i = static_cast<std::size_t>(receiver);
  const double h = v.overland.ov_depth[i];
  const double q = std::fabs(a == x_axis ? v.overland.ov_qx[i] : v.overland.ov_qy[i]);
  const double u = h > 1e-16 ? q / (h * s.dx) : 0.0;
  double* const* slots = s.vol(receiver);
  double* deposited = v.sediment.ov_sed_vol_deposited[i];
  for (int c = 1; c <= s.n; ++c) {
    const std::size_t k = static_cast<std::size_t>(c);
    const double F = h > 1e-16 && u > 1e-16 ? 1.0 - std::exp(-s.dx * v.sediment.settling_velocity[k] / (u * h)) : 1.0;
    v.sediment.settle_fraction[k] = F;
    const double moved = F * slots[c][2];
    slots[c][2] -= moved;
    slots[c][3] += moved;
    deposited[k] += moved;
    deposited[0] += moved;
  }
}

// Everything that crossed the outlet face leaves the watershed.
void book_outlet(step_view& s) {
  double* const* out = s.vol(0);
  double* const* at = s.vol(s.outlet);
  for (int c = 1; c <= s.n; ++c) {
    const double o = out[c][2] + out[c][3];
    at[c][4] += o;
    at[0][4] += o;
    if (s.v.constituents.outlet_sed_volume.size() > static_cast<std::size_t>(c)) {
      s.v.outlet_sed_volume[static_cast<std::size_t>(c)] += o;
      s.v.outlet_sed_volume[0] += o;
    }
    s.sed.step_totals[0] += o;
    out[c][2] = out[c][3] = 0.0;
  }
}

// Step 2 for one face of cell m.
void transport_face(step_view& s, int m, axis a) {
  const sediment_view& v = s.v;
  const std::size_t i = static_cast<std::size_t>(m);
  const int neighbour = a == x_axis ? v.grid.rightcon[i] : v.grid.belowcon[i];
  const bool outlet_face = m == s.outlet && a == s.outlet_side;
  if (neighbour == 0 && !outlet_face) return;
  const double Q = s.face_q(m, a);
  const int donor = Q >= 0.0 ? m : neighbour;
  const int receiver = Q >= 0.0 ? neighbour : m;
  const std::size_t d = static_cast<std::size_t>(donor);
  s.face_vol = nullptr;
  if (s.record_faces && neighbour != 0) {
    s.face_vol = (a == x_axis ? v.ov_sed_vol_qsx : v.ov_sed_vol_qsy)[i];
    s.face_sign = donor == m ? -1.0 : 1.0;
  }
  if (s.lake(donor) == 0) {
    ov_sed& sed = s.sed;
    const capacity_inputs in{v.sediment.sed_options.erosion_method, sed.tc_coeff[d], sed.tc_exp[d], sed.tc_crit[d],
                             sed.sed_K[d], s.vol(donor), sed.sed_fract[d], sed.spec_grav.data(),
                             sed.part_diam.data(), s.n};
    const double slope = a == x_axis ? v.sediment.ero_slope_x[i] : v.sediment.ero_slope_y[i];
    const double C =
        ov_transport_capacity(in, std::fabs(slope), v.overland.ov_depth[d], std::fabs(Q) / s.dx, s.dt, s.dx);
    (a == x_axis ? sed.qsx : sed.qsy)[d] = C;
    carry(s, donor, receiver, std::fabs(C));
    if (receiver != 0 && (a == x_axis || s.lake(receiver) == 0)) settle(s, receiver, a);
  } else if (s.lake(receiver) == 0) {
    release_from_lake(s, donor, receiver, Q);
  }
  if (outlet_face) book_outlet(s);
}

void grow(std::vector<double>& v, std::size_t size) {
  if (v.size() < size) v.resize(size, 0.0);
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
         v.rainfall.rain_rate.size() > N;
}

// Step 4: a class volume that is not a number is reported and left.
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
  if (!record_ready(v, sed, cells, n)) return;
  const std::size_t N = static_cast<std::size_t>(cells);
  grow(v.sediment.ero_slope_x, N + 1);
  grow(v.sediment.ero_slope_y, N + 1);
  grow(v.sediment.settle_fraction, static_cast<std::size_t>(n) + 1);

  step_view s{v, sed, cells, n, dt, v.clock.gridsize};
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
  // Cell 0 stands for the outside of the grid; the outlet face empties it.
  for (int c = 0; c <= n; ++c) s.vol(0)[c][2] = s.vol(0)[c][3] = 0.0;
  if (sed.ov_qsmax)
    for (std::size_t j = 0; j <= N; ++j)
      for (int c = 0; c <= n; ++c) sed.ov_qsmax[j][static_cast<std::size_t>(c)] = 0.0;

  // Each cell's slopes and detachment touch only that cell.
#pragma omp parallel for schedule(static) if (cells >= 1024)
  for (int m = 1; m <= cells; ++m) slopes_and_detachment(s, m);

  // Transport runs in cell order: what a face brings a cell can leave by
  // the cell's next face in the same step.
  for (int m = 1; m <= cells; ++m) {
    transport_face(s, m, x_axis);
    transport_face(s, m, y_axis);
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
