#include "transport/ov_contam_substeps.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "base/thread_count.h"

namespace {

constexpr double tiny = 1e-16;
constexpr double no_bound = std::numeric_limits<double>::infinity();

// One transport call: the grid, the cells' water lines and the work rows.
class substep_transport {
 public:
  substep_transport(const ov_transport_grid& g, const double* disp, ov_transport_work& w)
      : g_(g), disp_(disp), w_(w), area_(g.dx * g.dx) {}

  void water_lines(double dt) {
    const int n = g_.n;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
    for (int i = 1; i <= n; ++i) {
      cell_water_line line;
      if (!lake(i)) {
        const double v_end = g_.depth[i] * area_;
        const double v_start = g_.depth_start != nullptr ? g_.depth_start[i] * area_ : v_end;
        line = cell_water_over_step(v_start, v_end, face_net_in(i), dt);
      }
      w_.vol_start[static_cast<std::size_t>(i)] = line.start;
      w_.vol_slope[static_cast<std::size_t>(i)] = line.slope;
    }
  }

  // Every cell's water depth at t.
  void depths_at(double t, double* depth) const {
    for (int i = 1; i <= g_.n; ++i) depth[i] = lake(i) ? g_.depth[i] : volume(i, t) / area_;
  }

  // One sub-step of h seconds from t. Adds the mass that crossed into the
  // lakes to `to_lakes`.
  void substep(double t, double h, double* M, double& to_lakes) {
    face_fluxes(t, h, M, w_.fx.data(), w_.fy.data());
    apply(w_.fx.data(), w_.fy.data(), M);
    if (g_.lake_cell != nullptr) to_lakes += into_lakes();
  }

  // The longest sub-step from t at which no cell that holds water sends
  // more than it holds.
  double bound(double t) {
    const int n = g_.n;
    double h = no_bound;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n)) reduction(min : h)
    for (int i = 1; i <= n; ++i)
      if (!lake(i)) h = std::min(h, cell_substep_bound(volume(i, t), send(i, t)));
    return h;
  }

 private:
  bool lake(int i) const { return g_.lake_cell != nullptr && g_.lake_cell[i] != 0; }

  double volume(int i, double t) const {
    const std::size_t k = static_cast<std::size_t>(i);
    return w_.vol_start[k] + w_.vol_slope[k] * t;
  }

  double lake_conc(int i) const {
    const int l = g_.lake_of != nullptr ? g_.lake_of[i] : 0;
    return (g_.lake_conc != nullptr && l >= 1 && l <= g_.num_lakes) ? g_.lake_conc[l] : 0.0;
  }

  // Net water into cell i through its faces (m3/s).
  double face_net_in(int i) const {
    double in = 0.0;
    if (g_.rightcon[i] >= 1) in -= g_.qx[i];
    if (g_.belowcon[i] >= 1) in -= g_.qy[i];
    if (g_.leftcon[i] >= 1) in += g_.qx[g_.leftcon[i]];
    if (g_.abovecon[i] >= 1) in += g_.qy[g_.abovecon[i]];
    return in;
  }

  // The dispersive exchange (m3/s) across the face of cells a and b at t:
  // none across a lake's shore or with a dry cell.
  double exchange(int a, int b, double t) const {
    if (lake(a) || lake(b)) return 0.0;
    const double da = volume(a, t) / area_, db = volume(b, t) / area_;
    if (!(da > tiny) || !(db > tiny)) return 0.0;
    return std::min(da * disp_[a], db * disp_[b]);
  }

  // What cell i sends at t (m3/s): its outflows and its exchanges.
  double send(int i, double t) const {
    double s = 0.0;
    if (const int b = g_.rightcon[i]; b >= 1) s += std::max(g_.qx[i], 0.0) + exchange(i, b, t);
    if (const int b = g_.belowcon[i]; b >= 1) s += std::max(g_.qy[i], 0.0) + exchange(i, b, t);
    if (const int a = g_.leftcon[i]; a >= 1) s += std::max(-g_.qx[a], 0.0) + exchange(a, i, t);
    if (const int a = g_.abovecon[i]; a >= 1) s += std::max(-g_.qy[a], 0.0) + exchange(a, i, t);
    return s;
  }

  // Mass (g) across the face from a into b over h seconds at the sending
  // concentrations C, positive from a into b.
  double face_mass(int a, int b, double q, double t, double h, const double* C) const {
    const bool la = lake(a), lb = lake(b);
    if (la && lb) return 0.0;
    const double ca = la ? lake_conc(a) : C[a];
    const double cb = lb ? lake_conc(b) : C[b];
    const double advected = q >= 0.0 ? q * ca : q * cb;
    return h * (advected + exchange(a, b, t) * (ca - cb));
  }

  // The fluxes over h seconds from t, from the masses M: every cell's right
  // face into fx and its lower face into fy (g).
  void face_fluxes(double t, double h, const double* M, double* fx, double* fy) {
    const int n = g_.n;
    double* C = w_.conc.data();
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
    for (int i = 1; i <= n; ++i) C[i] = lake(i) ? 0.0 : sending_conc(M[i], volume(i, t), send(i, t), h);
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
    for (int i = 1; i <= n; ++i) {
      const int r = g_.rightcon[i], b = g_.belowcon[i];
      fx[i] = r >= 1 ? face_mass(i, r, g_.qx[i], t, h, C) : 0.0;
      fy[i] = b >= 1 ? face_mass(i, b, g_.qy[i], t, h, C) : 0.0;
    }
  }

  // M[i] += what cell i's faces brought in - what they took out; lake cells
  // keep their mass.
  void apply(const double* fx, const double* fy, double* M) const {
    const int n = g_.n;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
    for (int i = 1; i <= n; ++i) {
      if (lake(i)) continue;
      double m = M[i] - fx[i] - fy[i];
      if (const int a = g_.leftcon[i]; a >= 1) m += fx[a];
      if (const int a = g_.abovecon[i]; a >= 1) m += fy[a];
      M[i] = m;
    }
  }

  // The net mass the fluxes carried into the lake cells, also
  // added to each lake's inflow row. In cell order: the sum does not depend
  // on the threads.
  double into_lakes() const {
    double total = 0.0;
    const auto shore = [&](int a, int b, double f) {
      const bool la = lake(a), lb = lake(b);
      if (la == lb) return;
      const double into = lb ? f : -f;
      total += into;
      const int l = g_.lake_of != nullptr ? g_.lake_of[lb ? b : a] : 0;
      if (g_.lake_inflow != nullptr && l >= 1 && l <= g_.num_lakes) g_.lake_inflow[l] += into;
    };
    for (int i = 1; i <= g_.n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      if (g_.rightcon[i] >= 1) shore(i, g_.rightcon[i], w_.fx[k]);
      if (g_.belowcon[i] >= 1) shore(i, g_.belowcon[i], w_.fy[k]);
    }
    return total;
  }

  const ov_transport_grid& g_;
  const double* disp_;
  ov_transport_work& w_;
  double area_;
};

}  // namespace

void ov_transport_work::size_for(int n) {
  const std::size_t size = static_cast<std::size_t>(std::max(n, 0)) + 1;
  for (std::vector<double>* v :
       {&vol_start, &vol_slope, &conc, &fx, &fy, &no_disp, &depth_now})
    if (v->size() != size) v->assign(size, 0.0);
}

cell_water_line cell_water_over_step(double volume_start, double volume_end, double face_net_in, double dt) {
  cell_water_line line;
  line.slope = face_net_in;
  const double rest = dt > 0.0 ? volume_end - volume_start - face_net_in * dt : 0.0;
  line.start = volume_start + std::max(rest, 0.0);
  return line;
}

double sending_conc(double mass, double volume, double send, double h) {
  const double over = std::max(volume, h * send);
  return over > 0.0 ? mass / over : 0.0;
}

double cell_substep_bound(double volume, double send) {
  if (!(send > 0.0) || !(volume > tiny)) return no_bound;
  return volume / send;
}

ov_transport_result ov_constituent_transport(const ov_transport_grid& g, double dt, int /*sweep_order*/,
                                             double* conc, double* mass, const double* disp, const double* rate,
                                             ov_transport_work& work, const ov_substep_exchange& exchange) {
  ov_transport_result r;
  if (g.n < 1 || !(dt > 0.0)) return r;
  work.size_for(g.n);
  const auto lake = [&](int i) { return g.lake_cell != nullptr && g.lake_cell[i] != 0; };
  // The sources enter at the start; a sink the mass cannot meet stops at 0.
  if (rate != nullptr)
    for (int i = 1; i <= g.n; ++i) {
      if (lake(i)) continue;
      const double m = mass[i] + rate[i] * dt;
      if (m < 0.0) r.cut -= m;
      mass[i] = std::max(m, 0.0);
    }
  substep_transport s(g, disp != nullptr ? disp : work.no_disp.data(), work);
  s.water_lines(dt);
  const double floor = dt / ov_transport_max_substeps;
  double t = 0.0;
  while (dt - t > 1e-9 * dt) {
    double h = std::min(std::max(s.bound(t), floor), dt - t);
    // A remainder of rounding joins this sub-step.
    if (dt - t - h < 1e-9 * dt) h = dt - t;
    if (exchange) {
      s.depths_at(t, work.depth_now.data());
      exchange(h / dt, work.depth_now.data(), mass);
    }
    s.substep(t, h, mass, r.to_lakes);
    t += h;
    ++r.substeps;
  }
  const double area = g.dx * g.dx;
  for (int i = 1; i <= g.n; ++i)
    if (!lake(i)) conc[i] = g.depth[i] < tiny ? 0.0 : mass[i] / (g.depth[i] * area);
  return r;
}
