#include "transport/ov_contam_kernels.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr double tiny = 1e-16;

bool skipped(cell_flags skip, int i) { return skip != nullptr && skip[i] != 0; }

}  // namespace

double limit_transfer_ratio(double dt, double L, double a) {
  if (dt - L < -0.5 && L > 0.0) return a * dt / L;
  return a;
}

void add_precip_load(int n, double dx, double dt, double conc, const double* rain, const double* contam_depth,
                     cell_flags skip, double* ov_mass, double* ov_conc, double* cell_precip_mass) {
  const double area = dx * dx;
  for (int i = 1; i <= n; ++i) {
    if (skipped(skip, i)) continue;
    const double r = rain[i] / 3600000.0;  // mm/h to m/s
    const double d = r * dt + contam_depth[i];
    const double m = r * conc * area * dt;
    ov_mass[i] += m;
    if (d > tiny) ov_conc[i] = ov_mass[i] / (d * area);
    cell_precip_mass[i] += m;
  }
}

void infil_constituent_mass(int n, cell_flags skip, const double* ov_depth, const double* infil_volume,
                            double* ov_mass, const double* ov_conc, double* cell_infil_mass,
                            double* cell_soil_infil_mass, double* pool_soil_infil, double& carried_dry) {
  for (int i = 1; i <= n; ++i) {
    double m = 0.0;
    if (skipped(skip, i)) {
      cell_infil_mass[i] = 0.0;
    } else if (ov_mass[i] > tiny && ov_depth[i] < tiny && infil_volume[i] > tiny) {
      // The water has gone into the soil with all it carried.
      m = ov_mass[i];
      ov_mass[i] = 0.0;
      if (cell_soil_infil_mass != nullptr) cell_soil_infil_mass[i] += m;
      carried_dry += m;
    } else {
      m = ov_conc[i] * infil_volume[i];
      cell_infil_mass[i] += m;
    }
    if (pool_soil_infil != nullptr) pool_soil_infil[i] += m;
  }
}

double mixing_layer_conc(double soil_mass_1, double diss_factor_1, double water_depth, double dx) {
  const double volume = water_depth * dx * dx;
  if (!(volume > tiny)) return 0.0;
  return soil_mass_1 * diss_factor_1 / volume;
}

double land_exchange_no_soil(double max_conc, double conc, double k, double dx, double dt, double land_mass) {
  double e = (max_conc - conc) * k * dx * dx * dt;
  if (e <= 0.0) return 0.0;
  return std::min(e, land_mass);
}

double land_exchange_soil(double soil_conc, double conc, double k, double dx, double dt, double soil_mass_1,
                          double ov_mass) {
  double e = (soil_conc - conc) * k * dx * dx * dt;
  if (e > 0.0) return std::min(e, std::max(soil_mass_1, 0.0));
  if (ov_mass + e < 0.0) e = -std::max(ov_mass, 0.0);
  return e;
}

double limited_decay(double accumulated, double conc, double k, double depth, double depth_last, double dx,
                     double dt) {
  const double area = dx * dx;
  const double d = accumulated + conc * k * (depth_last + depth) * 0.5 * area * dt;
  return std::min(d, std::min(depth, depth_last) * area * conc);
}

double apply_gain(double& acc, double dt, double L, double& M) {
  const double a = limit_transfer_ratio(dt, L, acc);
  if (M + a < 0.0) {
    const double applied = -M;
    M = 0.0;
    acc = 0.0;
    return applied;
  }
  M += a;
  acc -= a;
  return a;
}

double apply_loss(double& acc, double dt, double L, double& M) {
  const double a = limit_transfer_ratio(dt, L, acc);
  if (M - a < 0.0) {
    const double applied = M;
    M = 0.0;
    acc = 0.0;
    return applied;
  }
  M -= a;
  acc -= a;
  return a;
}

void ov_transport_work::size_for(int n) {
  const std::size_t size = static_cast<std::size_t>(std::max(n, 0)) + 1;
  for (std::vector<double>* v : {&pred_conc, &pred_mass, &fd, &fa, &fd_old, &fa_old, &rate, &no_disp})
    if (v->size() != size) v->assign(size, 0.0);
}

namespace {

// One sweep direction: the previous neighbour a, the next neighbour b and
// the discharge of the face (a, i), positive from a into i.
struct sweep_dir {
  const int* prev;
  const int* next;
  const double* q;
};

bool is_lake(const ov_transport_grid& g, int i) { return g.lake_cell != nullptr && g.lake_cell[i] != 0; }

double lake_conc_of(const ov_transport_grid& g, int i) {
  const int l = g.lake_of != nullptr ? g.lake_of[i] : 0;
  return (g.lake_conc != nullptr && l >= 1 && l <= g.num_lakes) ? g.lake_conc[l] : 0.0;
}

// Dispersive and advective fluxes into every cell through its face with the
// previous neighbour, from the concentrations C.
void face_fluxes(const ov_transport_grid& g, const sweep_dir& s, const double* C, const double* disp, double* fd,
                 double* fa) {
  for (int i = 1; i <= g.n; ++i) {
    fd[i] = fa[i] = 0.0;
    const int a = s.prev[i];
    if (a < 1) continue;
    const bool lake_i = is_lake(g, i), lake_a = is_lake(g, a);
    if (lake_i && lake_a) continue;
    const double q = s.q[a];
    if (lake_i || lake_a) {
      // Water leaving the lake carries the lake's concentration, water
      // entering it the other cell's; no dispersion across the shore.
      if (q >= 0.0)
        fa[i] = q * (lake_a ? lake_conc_of(g, a) : C[a]);
      else
        fa[i] = q * (lake_i ? lake_conc_of(g, i) : C[i]);
      continue;
    }
    if (g.depth[i] > tiny && g.depth[a] > tiny) {
      const double K = std::min(g.depth[i] * disp[i], g.depth[a] * disp[a]);
      fd[i] = K * (C[a] - C[i]);
    }
    fa[i] = q >= 0.0 ? q * C[a] : q * C[i];
  }
}

// One sweep; adds the mass cut from negative cells and the net mass that
// crossed into the lake cells to `r`.
void sweep(const ov_transport_grid& g, const sweep_dir& s, double dt, double* C, double* M, const double* disp,
           const double* R, ov_transport_work& w, ov_transport_result& r) {
  const double area = g.dx * g.dx;
  double* fd = w.fd_old.data();
  double* fa = w.fa_old.data();
  face_fluxes(g, s, C, disp, fd, fa);
  const auto net = [&](const double* d, const double* ad, int i) {
    const int b = s.next[i];
    const double out_d = b >= 1 ? d[b] : 0.0, out_a = b >= 1 ? ad[b] : 0.0;
    return (d[i] - out_d + ad[i] - out_a + 0.5 * R[i]) * dt + M[i];
  };
  double* Cp = w.pred_conc.data();
  double* Mp = w.pred_mass.data();
  for (int i = 1; i <= g.n; ++i) {
    Cp[i] = C[i];
    Mp[i] = M[i];
    if (is_lake(g, i)) continue;
    Mp[i] = net(fd, fa, i);
    Cp[i] = (g.depth[i] < tiny || Mp[i] < 0.0) ? 0.0 : Mp[i] / (g.depth[i] * area);
  }
  double* nd = w.fd.data();
  double* na = w.fa.data();
  face_fluxes(g, s, Cp, disp, nd, na);
  for (int i = 1; i <= g.n; ++i) {
    nd[i] = 0.5 * (nd[i] + fd[i]);
    na[i] = 0.5 * (na[i] + fa[i]);
  }
  // The averaged advective flux across a shore enters or leaves the lake:
  // the overland counts it whether or not the run keeps the lakes' masses.
  if (g.lake_cell != nullptr)
    for (int i = 1; i <= g.n; ++i) {
      const int a = s.prev[i];
      if (a < 1) continue;
      const bool lake_i = is_lake(g, i), lake_a = is_lake(g, a);
      if (lake_i == lake_a) continue;
      const double into_lake = (lake_i ? na[i] : -na[i]) * dt;
      r.to_lakes += into_lake;
      const int l = g.lake_of != nullptr ? g.lake_of[lake_i ? i : a] : 0;
      if (g.lake_inflow != nullptr && l >= 1 && l <= g.num_lakes) g.lake_inflow[l] += into_lake;
    }
  // The corrector reads M of the start of the sweep: new masses go to the
  // predictor storage first.
  for (int i = 1; i <= g.n; ++i) Mp[i] = is_lake(g, i) ? M[i] : net(nd, na, i);
  for (int i = 1; i <= g.n; ++i) {
    if (is_lake(g, i)) continue;
    double m = Mp[i];
    double c = g.depth[i] < tiny ? 0.0 : m / (g.depth[i] * area);
    if (m < 0.0) {
      r.cut -= m;
      m = c = 0.0;
    }
    M[i] = m;
    C[i] = c;
  }
}

}  // namespace

ov_transport_result ov_constituent_transport(const ov_transport_grid& g, double dt, int sweep_order, double* conc,
                                             double* mass, const double* disp, const double* rate,
                                             ov_transport_work& work) {
  work.size_for(g.n);
  const sweep_dir rows{g.abovecon, g.belowcon, g.qy};
  const sweep_dir cols{g.leftcon, g.rightcon, g.qx};
  const sweep_dir& first = sweep_order == 2 ? cols : rows;
  const sweep_dir& second = sweep_order == 2 ? rows : cols;
  ov_transport_result r;
  sweep(g, first, dt, conc, mass, disp, rate, work, r);
  sweep(g, second, dt, conc, mass, disp, rate, work, r);
  return r;
}
