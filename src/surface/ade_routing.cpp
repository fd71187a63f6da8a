// The alternating-direction overland schemes. The passes of a sub-step run
// in a fixed order (the sweep order); within a pass every cell loop is
// parallel and each iteration writes only its own cell, so the depths do not
// depend on the thread count.
#include "surface/ade_routing.h"
#include "surface/wetland_laws.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "input/mapping_tables.h"
#include "run/error_record.h"
#include "run/model_state.h"
#include "surface/explicit_routing.h"
#include "surface/overland_step.h"

ade_step_state& ade_routing_state() {
  static ade_step_state state;
  return state;
}

namespace {

// Shortest sub-step the plain scheme accepts, s.
constexpr double min_substep = 0.001;

enum class direction { x, y };

void copy_cells(const double* from, double* to, int n) {
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 1; i <= n; ++i) to[i] = from[i];
}

void zero_cells(double* a, int n) {
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 1; i <= n; ++i) a[i] = 0.0;
}

// Face discharges of direction d from the depths h.
void fluxes(const ade_grid& g, direction d, const double* h) {
  if (d == direction::x)
    ade_flux_x(g.faces, h, g.rightcon, g.qx);
  else
    ade_flux_y(g.faces, h, g.belowcon, g.qy);
}

double* discharges(const ade_grid& g, direction d) { return d == direction::x ? g.qx : g.qy; }
const int* upstream(const ade_grid& g, direction d) { return d == direction::x ? g.leftcon : g.abovecon; }

// out(i) := base(i) + (q(up(i)) - q(i)) h_factor for cells 1..n.
void divergence_update(int n, const double* base, double* out, const double* q, const int* up, double h_factor) {
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 1; i <= n; ++i) out[i] = base[i] + (q[up[i]] - q[i]) * h_factor;
}

bool outlet_ok(const ade_grid& g) { return g.drain_outlet && g.outlet >= 1 && g.outlet <= g.faces.cells; }

// Drains the outlet at discharge q for t seconds, never below empty;
// returns the volume drained.
double drain(const ade_grid& g, double q, double t) {
  double& h = g.depth[g.outlet];
  const double dx = g.faces.dx;
  const double v = ade::drain_volume(h, q, t, dx);
  if (!(v > 0.0)) return 0.0;
  if (v >= h * dx * dx)
    h = 0.0;
  else
    h -= v / (dx * dx);
  return v;
}

double outlet_q(const ade_grid& g, double h) {
  return ade::outlet_discharge(h, g.outlet_slope, g.faces.roughness[g.outlet], g.faces.dx);
}

void report_small_step() {
  print_message(summary_log,
                "The ADE overland routing time step is getting really small\n"
                "less than 1/100 of a second\n"
                "Reduce the model time step by a factor of 2 and try again.\n"
                "Program stopped.\n");
  error_record.set(own_message_code);
  report_error(error_record);
}

}  // namespace

int ade_depth_update(int n, double* depth, double* dh, double* pass_start, const double* q, const int* up, double dx,
                     double tau) {
  const double h_factor = tau / (dx * dx);
  int flag = 0;
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells) reduction(max : flag)
  for (int i = 1; i <= n; ++i) {
    const double change = (q[up[i]] - q[i]) * h_factor;
    if (dh != nullptr) dh[i] = change;
    depth[i] += change;
    int f = 0;
    if (depth[i] < 0.0) {
      if (tau < min_substep || depth[i] <= -1e-5)
        f = 2;
      else
        depth[i] = 0.0;
    }
    if (f == 0 && pass_start[i] > 0.01 && tau > 0.1 && std::fabs(change) > 0.5 * pass_start[i]) f = 1;
    pass_start[i] = depth[i];
    flag = std::max(flag, f);
  }
  return flag;
}

double ade_route_plain(const ade_grid& g, double dt, int toggle, ade_step_state& st) {
  const int n = g.faces.cells;
  if (n < 1 || !(dt > 0.0)) return 0.0;
  st.calls += 1;
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  if (st.step_start.size() < size) st.step_start.assign(size, 0.0);
  if (st.pass_start.size() < size) st.pass_start.assign(size, 0.0);
  double* step_start = st.step_start.data();
  double* pass_start = st.pass_start.data();

  double tau = dt;
  if (st.calls > 1 && st.last_substep > 0.0) {
    tau = dt > st.last_substep + 0.001 ? st.last_substep : dt;
    if (st.stability == 1)
      tau *= 0.5;
    else if (2.0 * tau < dt + 1e-16)
      tau *= 2.0;
  }

  const direction first = toggle == 2 ? direction::y : direction::x;
  const direction order[2] = {first, first == direction::x ? direction::y : direction::x};
  g.qx[0] = 0.0;
  g.qy[0] = 0.0;
  copy_cells(g.depth, step_start, n);

  for (;;) {  // an interval that emptied a cell past zero restarts here
    if (tau < min_substep) return -1.0;
    st.stability = 0;
    copy_cells(step_start, g.depth, n);
    copy_cells(step_start, pass_start, n);
    zero_cells(g.xvol, n);
    zero_cells(g.yvol, n);
    double out = 0.0;
    double left = dt;
    bool restart = false;
    while (left > 1e-16) {
      if (st.stability == 1) tau *= 0.5;
      st.last_substep = tau;
      left -= tau;
      if (0.5 * tau > left) {  // a short remainder joins this sub-step
        tau += left;
        left = 0.0;
      }
      st.stability = 0;
      for (direction d : order) {
        fluxes(g, d, g.depth);
        double* q = discharges(g, d);
        const int f = ade_depth_update(n, g.depth, g.dh, pass_start, q, upstream(g, d), g.faces.dx, tau);
        if (f == 2) {
          tau *= 0.5;
          restart = true;
          break;
        }
        st.stability = std::max(st.stability, f);
        double* vol = d == direction::x ? g.xvol : g.yvol;
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
        for (int i = 1; i <= n; ++i) vol[i] += q[i] * tau;
      }
      if (restart) break;
      if (outlet_ok(g)) out += drain(g, outlet_q(g, g.depth[g.outlet]), tau);
    }
    if (!restart) return out;
  }
}

double ade_route_predictor_corrector(const ade_grid& g, double dt, int toggle) {
  const int n = g.faces.cells;
  if (n < 1 || !(dt > 0.0)) return 0.0;
  const double dx = g.faces.dx;
  const double h_factor = dt / (dx * dx);
  const direction first = toggle == 2 ? direction::x : direction::y;
  const direction order[2] = {first, first == direction::x ? direction::y : direction::x};
  g.qx[0] = 0.0;
  g.qy[0] = 0.0;
  double out = 0.0;
  for (direction d : order) {
    double* q = discharges(g, d);
    const int* up = upstream(g, d);
    const bool drains = d == direction::y && outlet_ok(g);
    // Predictor.
    fluxes(g, d, g.depth);
    divergence_update(n, g.depth, g.pred_depth, q, up, h_factor);
    if (drains) {
      double& p = g.pred_depth[g.outlet];
      p = std::max(0.0, p - 0.5 * outlet_q(g, p) * h_factor);
    }
    // Corrector on the predicted depths, then the mean of both discharges.
    copy_cells(q, g.pred_flux, n);
    fluxes(g, d, g.pred_depth);
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
    for (int i = 1; i <= n; ++i) q[i] = 0.5 * (q[i] + g.pred_flux[i]);
    divergence_update(n, g.depth, g.depth, q, up, h_factor);
    if (drains) out = drain(g, 0.5 * outlet_q(g, g.depth[g.outlet]), dt);
  }
  return out;
}

ade_grid run_ade_grid(model_state& ms, const std::vector<overland::wetland_law>& laws) {
  const std::size_t size = static_cast<std::size_t>(ms.num_cells) + 1;
  auto sized = [size](const auto& a) { return a && a.size() >= size; };
  ade_grid g;
  ade_face_grid& f = g.faces;
  f.cells = ms.num_cells;
  f.dx = ms.gridsize;
  f.elevation = ms.elevation.data();
  f.retention = ms.retention_depth.data();
  f.roughness = ms.roughness.data();
  f.dike_mask = ms.project.dike_map_on && sized(ms.dike_mask) ? ms.dike_mask.data() : nullptr;
  if (!laws.empty() && sized(ms.wetland_mask)) {
    f.wetland_mask = ms.wetland_mask.data();
    f.wetlands = laws.data();
    f.wetland_count = static_cast<int>(laws.size()) - 1;
  }
  g.rightcon = ms.rightcon.data();
  g.belowcon = ms.belowcon.data();
  g.leftcon = ms.leftcon.data();
  g.abovecon = ms.abovecon.data();
  g.depth = ms.ov_depth.data();
  g.dh = ms.ov_dh.data();
  g.qx = ms.ov_qx.data();
  g.qy = ms.ov_qy.data();
  g.xvol = ms.ov_xvol.data();
  g.yvol = ms.ov_yvol.data();
  g.pred_depth = ms.ov_pred_depth.data();
  g.pred_flux = ms.ov_pred_flux.data();
  g.outlet = ms.outlet_cell;
  g.outlet_slope = ms.outlet_slope;
  g.drain_outlet = !ms.chan_explicit;
  return g;
}

double route_overland_ade(model_state& ms, double dt) {
  const int n = ms.num_cells;
  if (n < 1 || !(dt > 0.0)) return 0.0;
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  auto sized = [size](const auto& a) { return a && a.size() >= size; };
  const bool arrays = sized(ms.ov_depth) && sized(ms.ov_qx) && sized(ms.ov_qy) && sized(ms.ov_dh) &&
                      sized(ms.ov_xvol) && sized(ms.ov_yvol) && sized(ms.ov_pred_depth) && sized(ms.ov_pred_flux) &&
                      sized(ms.elevation) && sized(ms.retention_depth) && sized(ms.roughness) && sized(ms.rightcon) &&
                      sized(ms.leftcon) && sized(ms.belowcon) && sized(ms.abovecon);
  if (!arrays) return 0.0;  // a grid without its overland arrays has nothing to route

  double volume = 0.0;
  if (ms.project.overland_lake_map_on) {
    volume = route_ade_overland_lakes(ms, dt);
  } else if (ms.chan_lakes) {
    volume = route_ade_channel_lakes(ms, dt);
  } else if (ms.project.overtype == 2 || ms.project.overtype == 3) {
    const std::vector<overland::wetland_law> laws = run_wetland_laws(ms);
    ade_grid g = run_ade_grid(ms, laws);
    const int toggle = ms.ade_sweep == 2 ? 2 : 1;
    if (ms.project.overtype == 2) {
      volume = ade_route_plain(g, dt, toggle, ade_routing_state());
      if (volume < 0.0) {
        report_small_step();
        return -1.0;
      }
    } else {
      volume = ade_route_predictor_corrector(g, dt, toggle);
    }
  }

  if (ms.low_spot_count > 0) {
    const bool lakes = ms.project.overland_lake_map_on && ms.oland_lake_new;
    embankment_flow(dt, ms.gridsize, ms.mask, ms.elevation.data(), ms.ov_depth.data(), ms.low_spot_count,
                    ms.low_spots, lakes ? ms.oland_lake_new.data() : nullptr, lakes ? &ms.olakes : nullptr);
  }
  return ms.chan_explicit ? 0.0 : volume;
}
