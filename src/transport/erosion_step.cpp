// One overland erosion and transport step: splash and flow detachment on
// every cell, then, face by face in cell order, sediment carried from the
// donor to the receiver as far as the face's capacity allows, settling in
// the receiver, the exchange with the channel lakes and the outlet.
#include <cmath>
#include <cstdio>
#include <vector>

#include "run/model_state.h"
#include "transport/erosion_kernels.h"
#include "transport/transport_steps.h"

namespace {

enum axis { x_axis = 0, y_axis = 1 };

// What the step reads of the run, gathered once.
struct step_view {
  model_state& ms;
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

  int lake(int cell) const { return lakes && cell > 0 ? ms.lake_mask[static_cast<std::size_t>(cell)] : 0; }
  double head(int cell) const {
    const std::size_t c = static_cast<std::size_t>(cell);
    return ms.ov_depth[c] + ms.elevation[c];
  }
  double stage(int lake_no) const { return ms.lake_elev[static_cast<std::size_t>(lake_no)]; }
  double* const* vol(int cell) { return sed.vol_sed[static_cast<std::size_t>(cell)]; }
  double face_q(int cell, axis a) const {
    if (cell == outlet && a == outlet_side) return outlet_q;
    const std::size_t c = static_cast<std::size_t>(cell);
    return a == x_axis ? ms.ov_qx[c] : ms.ov_qy[c];
  }
};

double positive_or(double v, double fallback) { return v > 0.0 ? v : fallback; }

// Step 1 for cell m: the water-surface slopes and the detachment.
void slopes_and_detachment(step_view& s, int m) {
  model_state& ms = s.ms;
  const std::size_t i = static_cast<std::size_t>(m);
  const int r = ms.rightcon[i], b = ms.belowcon[i];
  double& sx = ms.ero_slope_x[i];
  double& sy = ms.ero_slope_y[i];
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
  if (m == s.outlet && s.outlet_side == x_axis) sx = ms.general.outslope;
  if (m == s.outlet && s.outlet_side == y_axis) sy = ms.general.outslope;
  if (!detach) return;

  ov_sed& sed = s.sed;
  const double qx = s.face_q(m, x_axis), qy = s.face_q(m, y_axis);
  const double S = std::sqrt(sx * sx + sy * sy);
  const double h = ms.ov_depth[i];
  const erosion_cell cell{s.vol(m), sed.sed_fract[i], ms.ov_sed_vol_eroded[i], s.n,
                          ms.channel_cells && ms.channel_cells[i] != 0};
  const double rain = ms.project.interception_coeff_on && ms.net_rain ? ms.net_rain[i] : ms.rain_rate[i];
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

// Books v of class c leaving the donor for the receiver.
void deliver(step_view& s, int donor, int receiver, int c, double v) {
  model_state& ms = s.ms;
  const std::size_t k = static_cast<std::size_t>(c);
  const int lr = s.lake(receiver);
  if (lr == 0) {
    s.vol(receiver)[c][2] += v;
  } else {
    const std::size_t l = static_cast<std::size_t>(lr);
    if (ms.sed_vol_overland_to_lake.rows() > l && ms.sed_vol_overland_to_lake.cols() > k)
      ms.sed_vol_overland_to_lake[l][k] += v;
    if (ms.sed_to_lakes_total.size() > k) ms.sed_to_lakes_total[k] += v;
    if (ms.sand[k] != 0) {
      s.vol(receiver)[c][3] += v;
      if (ms.lake_bank_sand_total.size() > l) {
        ms.lake_bank_sand_total[l] += v;
        ms.lake_bank_sand_total[0] += v;
      }
    }
  }
  if (s.sed.ov_qsmax && s.dt > 0.0) s.sed.ov_qsmax[static_cast<std::size_t>(donor)][k] += v / s.dt;
  record_face(s, c, v);
}

// The donor outside the lakes gives up to C of its suspended, then of its
// loose deposit; what it lifts from the deposit counts as eroded.
void carry(step_view& s, int donor, int receiver, double C) {
  double* const* dv = s.vol(donor);
  double* eroded = s.ms.ov_sed_vol_eroded[static_cast<std::size_t>(donor)];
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
  model_state& ms = s.ms;
  const std::size_t l = static_cast<std::size_t>(s.lake(donor));
  if (ms.step_counter == 0 || ms.SS_conc_vol_lake.rows() <= l) return;
  const bool booked = ms.SS_vol_lake_to_overland.rows() > l;
  for (int slot = 1; slot <= ms.num_fine_classes; ++slot) {
    const std::size_t f = static_cast<std::size_t>(slot);
    if (ms.SS_conc_vol_lake.cols() <= f) break;
    const int c = s.sed.sed_class[f];
    const double v = std::fabs(ms.SS_conc_vol_lake[l][f] * Q * s.dt);
    s.vol(receiver)[c][2] += v;
    record_face(s, c, v);
    if (booked && ms.SS_vol_lake_to_overland.cols() > f) ms.SS_vol_lake_to_overland[l][f] += v;
    if (ms.sed_vol_overland_to_lake.rows() > l && ms.sed_vol_overland_to_lake.cols() > static_cast<std::size_t>(c))
      ms.sed_vol_overland_to_lake[l][static_cast<std::size_t>(c)] -= v;
    if (ms.sed_to_lakes_total.size() > static_cast<std::size_t>(c)) ms.sed_to_lakes_total[static_cast<std::size_t>(c)] -= v;
    if (s.sed.ov_qsmax && s.dt > 0.0) s.sed.ov_qsmax[static_cast<std::size_t>(donor)][static_cast<std::size_t>(c)] += v / s.dt;
  }
}

// Part of the receiver's suspended sediment settles onto its surface.
void settle(step_view& s, int receiver, axis a) {
  model_state& ms = s.ms;
  const std::size_t i = static_cast<std::size_t>(receiver);
  const double h = ms.ov_depth[i];
  const double q = std::fabs(a == x_axis ? ms.ov_qx[i] : ms.ov_qy[i]);
  const double u = h > 1e-16 ? q / (h * s.dx) : 0.0;
  double* const* v = s.vol(receiver);
  double* deposited = ms.ov_sed_vol_deposited[i];
  for (int c = 1; c <= s.n; ++c) {
    const std::size_t k = static_cast<std::size_t>(c);
    const double F = h > 1e-16 && u > 1e-16 ? 1.0 - std::exp(-s.dx * ms.settling_velocity[k] / (u * h)) : 1.0;
    ms.settle_fraction[k] = F;
    const double moved = F * v[c][2];
    v[c][2] -= moved;
    v[c][3] += moved;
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
    if (s.ms.outlet_sed_volume.size() > static_cast<std::size_t>(c)) {
      s.ms.outlet_sed_volume[static_cast<std::size_t>(c)] += o;
      s.ms.outlet_sed_volume[0] += o;
    }
    s.sed.step_totals[0] += o;
    out[c][2] = out[c][3] = 0.0;
  }
}

// Step 2 for one face of cell m.
void transport_face(step_view& s, int m, axis a) {
  model_state& ms = s.ms;
  const std::size_t i = static_cast<std::size_t>(m);
  const int neighbour = a == x_axis ? ms.rightcon[i] : ms.belowcon[i];
  const bool outlet_face = m == s.outlet && a == s.outlet_side;
  if (neighbour == 0 && !outlet_face) return;
  const double Q = s.face_q(m, a);
  const int donor = Q >= 0.0 ? m : neighbour;
  const int receiver = Q >= 0.0 ? neighbour : m;
  const std::size_t d = static_cast<std::size_t>(donor);
  s.face_vol = nullptr;
  if (s.record_faces && neighbour != 0) {
    s.face_vol = (a == x_axis ? ms.ov_sed_vol_qsx : ms.ov_sed_vol_qsy)[i];
    s.face_sign = donor == m ? -1.0 : 1.0;
  }
  if (s.lake(donor) == 0) {
    ov_sed& sed = s.sed;
    const capacity_inputs in{ms.sed_options.erosion_method, sed.tc_coeff[d], sed.tc_exp[d], sed.tc_crit[d],
                             sed.sed_K[d], s.vol(donor), sed.sed_fract[d], sed.spec_grav.data(),
                             sed.part_diam.data(), s.n};
    const double slope = a == x_axis ? ms.ero_slope_x[i] : ms.ero_slope_y[i];
    const double C = ov_transport_capacity(in, std::fabs(slope), ms.ov_depth[d], std::fabs(Q) / s.dx, s.dt, s.dx);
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

bool record_ready(const model_state& ms, const ov_sed& sed, int cells, int n) {
  const std::size_t N = static_cast<std::size_t>(cells), C = static_cast<std::size_t>(n);
  return n > 0 && cells > 0 && sed.vol_sed.dim1() > N && sed.vol_sed.dim2() > C && sed.vol_sed.dim3() > 4 &&
         sed.sed_fract.dim1() > N && sed.sed_fract.dim2() > C && sed.sed_fract.dim3() > 2 && sed.qsx.size() > N &&
         sed.qsy.size() > N && sed.sed_K.size() > N && ms.ov_sed_vol_eroded.rows() > N &&
         ms.ov_sed_vol_eroded.cols() > C && ms.ov_sed_vol_deposited.rows() > N && ms.ov_sed_vol_deposited.cols() > C &&
         ms.settling_velocity.size() > C && ms.sand.size() > C && sed.sed_class.size() > C &&
         ms.ov_depth.size() > N && ms.ov_qx.size() > N && ms.ov_qy.size() > N && ms.elevation.size() > N &&
         ms.rain_rate.size() > N;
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

void erosion_sediment_step(model_state& ms, double dt) {
  ov_sed* sp = ms.ov_sediment.get();
  if (sp == nullptr || ms.sed_mode != 1) return;
  ov_sed& sed = *sp;
  const int cells = ms.num_cells, n = ms.sed_options.num_sed_classes;
  sed.step_totals[0] = 0.0;
  if (!record_ready(ms, sed, cells, n)) return;
  const std::size_t N = static_cast<std::size_t>(cells);
  grow(ms.ero_slope_x, N + 1);
  grow(ms.ero_slope_y, N + 1);
  grow(ms.settle_fraction, static_cast<std::size_t>(n) + 1);

  step_view s{ms, sed, cells, n, dt, ms.gridsize};
  s.lakes = ms.chan_lakes_on && ms.lake_mask.size() > N;
  s.record_faces = ms.ov_sed_vol_qsx.rows() > N && ms.ov_sed_vol_qsx.cols() > static_cast<std::size_t>(n) &&
                   ms.ov_sed_vol_qsy.rows() > N && ms.ov_sed_vol_qsy.cols() > static_cast<std::size_t>(n);
  if (ms.outlet_cell >= 1 && ms.outlet_cell <= cells && !ms.chan_explicit) {
    s.outlet = ms.outlet_cell;
    const std::size_t o = static_cast<std::size_t>(s.outlet);
    s.outlet_side = ms.rightcon[o] == 0 ? x_axis : ms.belowcon[o] == 0 ? y_axis : -1;
    s.outlet_q = ms.outlet_discharge;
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
        const double v = sed.vol_sed[j][c][2];
        sed.ov_qsconc[j][static_cast<std::size_t>(c)] = v;
        sum += v;
      }
      sed.ov_qsconc[j][0] = sum;
    }
  }
  check_numbers(s);
}
