// The alternating-direction schemes on grids with overland lakes.
//
// Beside overland lakes both schemes take the whole interval in one pass per
// direction, on one thread: many border faces add to the same lake's
// pending volume change. Lake cells keep their depths; water crossing a
// lake's border is booked as the lake's pending change, which the lake step
// turns into a new level and extent.
#include <algorithm>
#include <vector>

#include "run/model_state.h"
#include "surface/ade_routing.h"
#include "surface/wetland_laws.h"

namespace {

enum class direction { x, y };

// What the overland-lake passes read besides the face grid.
struct lake_pass {
  const ade_grid& g;
  const int* lake_of_cell;  // overland lake of every cell, 0 none; null without lakes
  int lake_count;
  std::vector<olake_data>* lakes;  // pending changes are added here
  double dt;
};

int lake_at(const lake_pass& p, int i) {
  if (p.lake_of_cell == nullptr || i < 1) return 0;
  const int l = p.lake_of_cell[i];
  return l >= 1 && l <= p.lake_count ? l : 0;
}

double* discharges(const ade_grid& g, direction d) { return d == direction::x ? g.qx : g.qy; }
const int* upstream(const ade_grid& g, direction d) { return d == direction::x ? g.leftcon : g.abovecon; }
const int* downstream(const ade_grid& g, direction d) { return d == direction::x ? g.rightcon : g.belowcon; }

// Face discharges of direction d from the depths h; a face joining two lake
// cells carries nothing.
void lake_fluxes(const lake_pass& p, direction d, const double* h) {
  const ade_grid& g = p.g;
  double* q = discharges(g, d);
  if (d == direction::x)
    ade_flux_x(g.faces, h, g.rightcon, q);
  else
    ade_flux_y(g.faces, h, g.belowcon, q);
  q[0] = 0.0;
  const int* down = downstream(g, d);
  for (int i = 1; i <= g.faces.cells; ++i)
    if (lake_at(p, i) > 0 && lake_at(p, down[i]) > 0) q[i] = 0.0;
}

// Books on the lakes the water that crossed their borders in direction d
// with the discharges q over dt: an upstream neighbour outside the lakes
// brings q(up(i)) dt into the lake of cell i, a downstream neighbour outside
// takes q(i) dt out of it.
void exchange_with_lakes(const lake_pass& p, direction d, const double* q) {
  const ade_grid& g = p.g;
  const int* up = upstream(g, d);
  const int* down = downstream(g, d);
  for (int i = 1; i <= g.faces.cells; ++i) {
    const int lake = lake_at(p, i);
    if (lake == 0) continue;
    double& pending = (*p.lakes)[lake].pending_change;
    if (up[i] != 0 && lake_at(p, up[i]) == 0) pending += q[up[i]] * p.dt;
    if (down[i] != 0 && lake_at(p, down[i]) == 0) pending -= q[i] * p.dt;
  }
}

bool outlet_drains(const lake_pass& p) {
  const ade_grid& g = p.g;
  return g.drain_outlet && g.outlet >= 1 && g.outlet <= g.faces.cells && lake_at(p, g.outlet) == 0;
}

double outlet_q(const ade_grid& g, double h) {
  return ade::outlet_discharge(h, g.outlet_slope, g.faces.roughness[g.outlet], g.faces.dx);
}

// Volume (m3) the outlet gives up at discharge q over dt when it holds the
// depth `held`: never more than it holds.
double outlet_volume(const ade_grid& g, double held, double q, double dt) {
  return ade::drain_volume(held, q, dt, g.faces.dx);
}

// The plain scheme's pass in direction d; returns the outlet volume.
double plain_pass(const lake_pass& p, direction d) {
  const ade_grid& g = p.g;
  const int n = g.faces.cells;
  const double dx = g.faces.dx;
  const double H = p.dt / (dx * dx);
  lake_fluxes(p, d, g.depth);
  const double* q = discharges(g, d);
  const int* up = upstream(g, d);
  double out = 0.0;
  for (int i = 1; i <= n; ++i) {
    if (lake_at(p, i) > 0) {
      g.dh[i] = 0.0;
      continue;
    }
    double change = (q[up[i]] - q[i]) * H;
    if (d == direction::x && i == g.outlet && outlet_drains(p)) {
      // The outlet drains on its depth before the pass, capped by what it
      // holds after the face exchange.
      const double v = outlet_volume(g, g.depth[i] + change, outlet_q(g, g.depth[i]), p.dt);
      out += v;
      change -= v / (dx * dx);
    }
    g.dh[i] = change;
    g.depth[i] += change;
  }
  exchange_with_lakes(p, d, q);
  return out;
}

// The predictor-corrector scheme's pass in direction d; returns the outlet
// volume.
double predictor_corrector_pass(const lake_pass& p, direction d) {
  const ade_grid& g = p.g;
  const int n = g.faces.cells;
  const double dx = g.faces.dx;
  const double H = p.dt / (dx * dx);
  double* q = discharges(g, d);
  const int* up = upstream(g, d);
  const bool drains = d == direction::y && outlet_drains(p);
  // Predictor; lake cells keep their depths.
  lake_fluxes(p, d, g.depth);
  for (int i = 1; i <= n; ++i)
    g.pred_depth[i] = lake_at(p, i) > 0 ? g.depth[i] : g.depth[i] + (q[up[i]] - q[i]) * H;
  if (drains) {
    double& h = g.pred_depth[g.outlet];
    h = std::max(0.0, h - 0.5 * outlet_q(g, h) * H);
  }
  // Corrector on the predicted depths, then the mean of both discharges
  // (faces inside the lakes stay at 0 in both).
  std::copy(q + 1, q + n + 1, g.pred_flux + 1);
  lake_fluxes(p, d, g.pred_depth);
  for (int i = 1; i <= n; ++i) q[i] = 0.5 * (q[i] + g.pred_flux[i]);
  for (int i = 1; i <= n; ++i)
    if (lake_at(p, i) == 0) g.depth[i] += (q[up[i]] - q[i]) * H;
  exchange_with_lakes(p, d, q);
  if (!drains) return 0.0;
  double& h = g.depth[g.outlet];
  const double v = outlet_volume(g, h, outlet_q(g, h), p.dt);
  if (v >= h * dx * dx)
    h = 0.0;
  else
    h -= v / (dx * dx);
  return v;
}

}  // namespace

double route_ade_overland_lakes(model_state& ms, double dt) {
  const int n = ms.num_cells;
  if (n < 1 || !(dt > 0.0) || !(ms.gridsize > 0.0)) return 0.0;
  if (ms.project.overtype != 2 && ms.project.overtype != 3) return 0.0;
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  auto sized = [size](const auto& a) { return a && a.size() >= size; };
  const bool arrays = sized(ms.ov_depth) && sized(ms.ov_qx) && sized(ms.ov_qy) && sized(ms.ov_dh) &&
                      sized(ms.ov_pred_depth) && sized(ms.ov_pred_flux) && sized(ms.elevation) &&
                      sized(ms.retention_depth) && sized(ms.roughness) && sized(ms.rightcon) && sized(ms.leftcon) &&
                      sized(ms.belowcon) && sized(ms.abovecon);
  if (!arrays) return 0.0;

  // Without a lake map or lake records the passes see no lake cells.
  const bool lakes = ms.olakes.size() > 1 && sized(ms.oland_lake_new);
  const int lake_count = lakes ? static_cast<int>(ms.olakes.size()) - 1 : 0;
  std::vector<double> wse(static_cast<std::size_t>(lake_count) + 1, 0.0);
  for (int k = 1; k <= lake_count; ++k) wse[k] = ms.olakes[k].wse;

  const std::vector<overland::wetland_law> laws = run_wetland_laws(ms);
  ade_grid g = run_ade_grid(ms, laws);
  if (lakes) {
    g.faces.lake_of_cell = ms.oland_lake_new.data();
    g.faces.lake_wse = wse.data();
    g.faces.lake_count = lake_count;
  }
  g.qx[0] = 0.0;
  g.qy[0] = 0.0;

  const lake_pass p{g, lakes ? ms.oland_lake_new.data() : nullptr, lake_count, &ms.olakes, dt};
  // Both schemes: y then x for toggle 1, x then y for toggle 2.
  const direction first = ms.ade_sweep == 2 ? direction::x : direction::y;
  const direction order[2] = {first, first == direction::x ? direction::y : direction::x};
  double out = 0.0;
  for (direction d : order) out += ms.project.overtype == 2 ? plain_pass(p, d) : predictor_corrector_pass(p, d);
  return ms.chan_explicit ? 0.0 : out;
}
