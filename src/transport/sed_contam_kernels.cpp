#include "transport/sed_contam_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace {

constexpr double tiny = 1e-16;

bool in_lake(const sed_contam_view& v, int i) { return v.lake != nullptr && v.lake[i] != 0; }
bool fine(const sed_contam_view& v, int k) { return v.fine[k] != 0; }

void check(double x) {
  if (std::isnan(x)) std::printf("bad number");
}

mixing_layer_fines cell_mixing_fines(const sed_contam_view& v, int i) {
  if (v.soil_mass_1 == nullptr || v.diss_factor_1 == nullptr) return {};
  const double F = v.fine_fraction != nullptr ? v.fine_fraction[i] : 0.0;
  const double porosity = v.porosity != nullptr ? v.porosity[i] : 0.0;
  return mixing_layer_sorbed(v.soil_mass_1[i], v.diss_factor_1[i], F, v.mixing_cm, v.dx, porosity);
}

void pickup(const sed_contam_view& v) {
  const double part = v.part;
  for (int i = 1; i <= v.cells; ++i) {
    if (in_lake(v, i)) continue;
    double* s = v.susp[i];
    double lifted = 0.0;  // fine volume eroded from the cell
    for (int k = 1; k <= v.classes; ++k) {
      const double er = v.eroded[i][k] * part;
      s[k] += er;
      if (fine(v, k)) {
        s[0] += er;
        lifted += std::max(er, 0.0);
      }
      if (s[k] < -tiny) s[k] = 0.0;
    }
    if (s[0] < -tiny) s[0] = 0.0;
    // The fines lifted take the layer's sorbed mass by volume, never more
    // than all of it.
    const mixing_layer_fines layer = cell_mixing_fines(v, i);
    const double share = lifted > layer.solids ? layer.solids / lifted : 1.0;
    for (int k = 1; k <= v.classes; ++k) {
      if (!fine(v, k)) continue;
      const double e = layer.sorbed_per_m3 * v.eroded[i][k] * part * share;
      if (!(e > tiny)) continue;
      v.sed_mass[i] += e;
      v.soil_source[i] -= e;
      if (v.soil_mass_1 != nullptr) v.soil_mass_1[i] -= e;
      if (v.sed_mass[i] < 0.0) v.sed_mass[i] = 0.0;
      check(v.sed_mass[i]);
    }
  }
}

// The four faces of cell i: neighbour and the class volume moved from i into
// it over the step (negative: from the neighbour into i).
struct face {
  int j;
  double q;
};
void faces_of(const sed_contam_view& v, int i, int k, face (&f)[4]) {
  const double part = v.part;
  f[0] = {v.leftcon[i], v.leftcon[i] >= 1 ? v.qsx[v.leftcon[i]][k] * part : 0.0};
  f[1] = {v.rightcon[i], v.rightcon[i] >= 1 ? -v.qsx[i][k] * part : 0.0};
  f[2] = {v.abovecon[i], v.abovecon[i] >= 1 ? v.qsy[v.abovecon[i]][k] * part : 0.0};
  f[3] = {v.belowcon[i], v.belowcon[i] >= 1 ? -v.qsy[i][k] * part : 0.0};
}

int lake_no(const sed_contam_view& v, int j) {
  const int lake = in_lake(v, j) && v.lake_of != nullptr ? v.lake_of[j] : 0;
  return lake >= 1 && lake <= v.num_lakes ? lake : 0;
}

// Class k's sorbed mass over the step. Each cell outside the lakes sends its
// faces, its deposit and the outlet the mass of all the class's sediment that
// passed through it (what it held and lifted and what its faces brought) at
// one concentration, so it never sends more than it held and received.
// Cells are worked donors first, so a cell has received what its upstream
// faces bring before it sends; where faces of the step form a loop, the cell
// that closes it sends at the concentration of what it has received so far
// and what arrives later stays in it. Every face's mass is booked once, on
// both sides; nothing is cut.
void carry_class(const sed_contam_view& v, int k, sed_carry_work& w) {
  const double part = v.part;
  const int n = v.cells;
  const std::size_t N1 = static_cast<std::size_t>(n) + 1;
  std::vector<double>& held = w.held;
  std::vector<double>& through = w.through;
  std::vector<int>& pending = w.pending;
  std::vector<int>& ready = w.ready;
  std::vector<unsigned char>& done = w.done;
  held.assign(N1, 0.0);
  through.assign(N1, 0.0);
  pending.assign(N1, 0);
  ready.clear();
  done.assign(N1, 0);
  face f[4];
  for (int i = 1; i <= n; ++i) {
    if (in_lake(v, i)) continue;
    const std::size_t a = static_cast<std::size_t>(i);
    held[a] = v.conc[i][k] * v.susp[i][k];
    v.sed_mass[i] -= held[a];
    through[a] = v.susp[i][k];
    faces_of(v, i, k, f);
    for (const face& e : f) {
      if (e.j < 1 || !(e.q < 0.0)) continue;
      through[a] -= e.q;
      v.susp[i][k] -= e.q;
      v.susp[i][0] -= e.q;
      if (const int lake = lake_no(v, e.j); lake >= 1) {
        const double m = (v.lake_sed_conc != nullptr ? v.lake_sed_conc[lake][k] : 0.0) * -e.q;
        held[a] += m;
        if (v.lake_source != nullptr) v.lake_source[lake] -= m;
      } else if (!in_lake(v, e.j)) {
        ++pending[a];
      }
    }
    if (pending[a] == 0) ready.push_back(i);
  }
  const auto send = [&](int i) {
    const std::size_t a = static_cast<std::size_t>(i);
    done[a] = 1;
    faces_of(v, i, k, f);
    const double outlet = i == v.outlet && v.outlet_volume != nullptr ? v.outlet_volume[k] * part : 0.0;
    const double dep = v.deposited[i][k] * part;
    double leaving = dep + outlet;
    for (const face& e : f)
      if (e.j >= 1 && e.q > 0.0) leaving += e.q;
    const double volume = std::max(through[a], leaving);
    const double c = volume > tiny ? held[a] / volume : 0.0;
    for (const face& e : f) {
      if (e.j < 1 || !(e.q > 0.0)) continue;
      const double m = c * e.q;
      held[a] -= m;
      v.susp[i][k] -= e.q;
      v.susp[i][0] -= e.q;
      if (const int lake = lake_no(v, e.j); lake >= 1) {
        if (v.lake_source != nullptr) v.lake_source[lake] += m;
      } else if (!in_lake(v, e.j)) {
        const std::size_t b = static_cast<std::size_t>(e.j);
        held[b] += m;
        if (--pending[b] == 0 && !done[b]) ready.push_back(e.j);
      }
    }
    const double d = c * dep;
    held[a] -= d;
    v.soil_source[i] += d;
    if (v.soil_mass_1 != nullptr) v.soil_mass_1[i] += d;
    v.susp[i][k] -= dep;
    v.susp[i][0] -= dep;
    if (outlet > 0.0) {
      const double o = c * outlet;
      held[a] -= o;
      v.out[i] += o;
    }
  };
  const auto drain = [&] {
    while (!ready.empty()) {
      const int i = ready.back();
      ready.pop_back();
      if (!done[static_cast<std::size_t>(i)]) send(i);
    }
  };
  for (int next = 1; next <= n; ++next) {
    drain();
    if (!done[static_cast<std::size_t>(next)] && !in_lake(v, next)) send(next);
  }
  drain();
  for (int i = 1; i <= n; ++i)
    if (!in_lake(v, i)) v.sed_mass[i] += held[static_cast<std::size_t>(i)];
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

mixing_layer_fines mixing_layer_sorbed(double held, double diss_factor, double fine_fraction, double mixing_cm,
                                       double dx, double porosity) {
  mixing_layer_fines r;
  r.solids = fine_fraction * (mixing_cm * dx * dx / 100.0) * (1.0 - porosity);
  if (!(r.solids > tiny)) return {};
  r.sorbed_per_m3 = std::max(held / r.solids * (1.0 - diss_factor), 0.0);
  return r;
}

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
  sed_carry_work own;
  sed_carry_work& w = v.work != nullptr ? *v.work : own;
  pickup(v);
  partition_ov_contam(v, v.susp);
  for (int k = 1; k <= v.classes; ++k)
    if (fine(v, k)) carry_class(v, k, w);
  partition_ov_contam(v, v.susp);
}
