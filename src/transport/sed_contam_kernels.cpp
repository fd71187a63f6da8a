#include "transport/sed_contam_kernels.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double tiny = 1e-16;

bool in_lake(const sed_contam_view& v, int i) { return v.lake != nullptr && v.lake[i] != 0; }
bool fine(const sed_contam_view& v, int k) { return v.fine[k] != 0; }

void check(double x) {
  if (std::isnan(x)) std::printf("bad number");
}

// Sorbed mass per m3 of fine sediment in the cell's mixing layer; nothing
// when the layer holds no fines or no solids.
double sorbed_per_volume(const sed_contam_view& v, int i) {
  if (v.soil_mass_1 == nullptr || v.diss_factor_1 == nullptr) return 0.0;
  const double F = v.fine_fraction != nullptr ? v.fine_fraction[i] : 0.0;
  const double porosity = v.porosity != nullptr ? v.porosity[i] : 0.0;
  const double solids = F * (v.mixing_cm * v.dx * v.dx / 100.0) * (1.0 - porosity);
  if (!(solids > tiny)) return 0.0;
  const double z = v.soil_mass_1[i] / solids * (1.0 - v.diss_factor_1[i]);
  return z > 0.0 ? z : 0.0;
}

void pickup(const sed_contam_view& v) {
  for (int i = 1; i <= v.cells; ++i) {
    if (in_lake(v, i)) continue;
    double* s = v.susp[i];
    for (int k = 1; k <= v.classes; ++k) {
      s[k] += v.eroded[i][k];
      if (fine(v, k)) s[0] += v.eroded[i][k];
      if (s[k] < -tiny) s[k] = 0.0;
    }
    if (s[0] < -tiny) s[0] = 0.0;
    const double z = sorbed_per_volume(v, i);
    for (int k = 1; k <= v.classes; ++k) {
      if (!fine(v, k)) continue;
      const double e = z * v.eroded[i][k];
      if (!(e > tiny)) continue;
      v.sed_mass[i] += e;
      v.soil_source[i] -= e;
      if (v.sed_mass[i] < 0.0) v.sed_mass[i] = 0.0;
      check(v.sed_mass[i]);
    }
  }
}

// One face of cell i with neighbour j; q the class volume moved from i into j.
void move_face(const sed_contam_view& v, int i, int j, int k, double q) {
  const int lake = in_lake(v, j) && v.lake_of != nullptr ? v.lake_of[j] : 0;
  double c;
  if (q > 0.0)
    c = v.conc[i][k];
  else if (lake >= 1)
    c = v.lake_sed_conc != nullptr && lake <= v.num_lakes ? v.lake_sed_conc[lake][k] : 0.0;
  else
    c = v.conc[j][k];
  v.sed_mass[i] -= c * q;
  check(v.sed_mass[i]);
  v.susp[i][k] -= q;
  v.susp[i][0] -= q;
  if (lake >= 1 && v.lake_source != nullptr && lake <= v.num_lakes) v.lake_source[lake] += c * q;
}

void movement(const sed_contam_view& v) {
  for (int i = 1; i <= v.cells; ++i) {
    if (in_lake(v, i)) continue;
    for (int k = 1; k <= v.classes; ++k) {
      if (!fine(v, k)) continue;
      if (const int j = v.leftcon[i]; j >= 1) move_face(v, i, j, k, v.qsx[j][k]);
      if (const int j = v.rightcon[i]; j >= 1) move_face(v, i, j, k, -v.qsx[i][k]);
      if (const int j = v.abovecon[i]; j >= 1) move_face(v, i, j, k, v.qsy[j][k]);
      if (const int j = v.belowcon[i]; j >= 1) move_face(v, i, j, k, -v.qsy[i][k]);
    }
  }
}

void deposition(const sed_contam_view& v) {
  for (int i = 1; i <= v.cells; ++i) {
    if (in_lake(v, i)) continue;
    for (int k = 1; k <= v.classes; ++k) {
      if (!fine(v, k)) continue;
      const double d = v.conc[i][k] * v.deposited[i][k];
      v.soil_source[i] += d;
      v.sed_mass[i] -= d;
      check(v.sed_mass[i]);
      if (v.sed_mass[i] < 0.0) v.sed_mass[i] = 0.0;
      v.susp[i][k] -= v.deposited[i][k];
      v.susp[i][0] -= v.deposited[i][k];
      if (v.susp[i][k] < 0.0) v.susp[i][k] = 0.0;
    }
  }
}

void outlet(const sed_contam_view& v) {
  const int o = v.outlet;
  if (o < 1 || o > v.cells || v.outlet_volume == nullptr) return;
  for (int k = 1; k <= v.classes; ++k) {
    if (!fine(v, k)) continue;
    const double e = v.conc[o][k] * v.outlet_volume[k];
    v.out[o] += e;
    v.sed_mass[o] -= e;
  }
}

// A dry cell has no water to dissolve into: its whole mass is sorbed to its
// fine suspension, shared by volume, so that it settles and moves with it.
void dry_cell_sorbed(const sed_contam_view& v, double* const* S, int i) {
  double fines = 0.0;
  for (int k = 1; k <= v.classes; ++k)
    if (fine(v, k)) fines += S[i][k];
  if (!(fines > tiny)) return;
  double* f = v.frac[i];
  double* c = v.conc[i];
  f[0] = c[0] = 0.0;
  for (int k = 1; k <= v.classes; ++k) {
    const bool sorbs = fine(v, k) && S[i][k] > tiny;
    f[k] = sorbs ? S[i][k] / fines : 0.0;
    c[k] = sorbs ? v.sed_mass[i] / fines : 0.0;
    f[0] += f[k];
    c[0] += c[k];
  }
  v.diss_frac[i] = 0.0;
}

}  // namespace

void partition_ov_contam(const sed_contam_view& v, double* const* S) {
  const double kd = v.partition_coef / 1000000.0;
  for (int i = 1; i <= v.cells; ++i) {
    if (in_lake(v, i)) continue;
    double* sc = v.ov_sed_conc[i];
    sc[0] = 0.0;
    if (!(v.depth[i] > tiny)) {
      dry_cell_sorbed(v, S, i);
      continue;
    }
    const double V = v.dx * v.depth[i] * v.dx;
    double T = 0.0;
    for (int k = 1; k <= v.classes; ++k) {
      sc[k] = v.particle_density[k] * S[i][k] / V;
      if (!fine(v, k)) continue;
      sc[0] += sc[k];
      T += kd * sc[k];
    }
    double* f = v.frac[i];
    double* c = v.conc[i];
    f[0] = c[0] = 0.0;
    for (int k = 1; k <= v.classes; ++k) {
      const double K = fine(v, k) ? kd : 0.0;
      f[k] = K * sc[k] / (T + 1.0);
      f[0] += f[k];
      c[k] = S[i][k] > tiny ? f[k] * v.sed_mass[i] / S[i][k] : 0.0;
      c[0] += c[k];
      if (std::isnan(c[k]) || std::isnan(f[k])) std::printf("bad number");
    }
    v.diss_frac[i] = 1.0 - f[0];
  }
}

void update_soil_sed_contam(const sed_contam_view& v) {
  pickup(v);
  partition_ov_contam(v, v.susp);
  movement(v);
  partition_ov_contam(v, v.susp);
  deposition(v);
  outlet(v);
}
