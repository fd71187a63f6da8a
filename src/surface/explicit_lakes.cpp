// Explicit overland routing with overland lakes. The pass runs on one
// thread: many border faces add to the same lake's pending change.
#include "surface/explicit_lakes.h"
#include "surface/wetland_laws.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "input/mapping_tables.h"
#include "surface/overland_view.h"
#include "base/run_record.h"

using overland::wetland_law;

namespace {

constexpr int dike_right = 2;
constexpr int dike_bottom = 4;

// Friction slope offset and magnitude rule of the lake pass.
double settle(double sf) {
  sf += 1e-20;
  return std::fabs(sf) < 1e-20 ? 1e-20 : sf;
}

// Unit discharge between a cell outside the lakes (depth h, retention ret,
// roughness n, wetland law `law` or null) and a lake, on friction slope sf
// (positive toward the lake). The flowing depth is always the cell's.
double border_q(double sf, double h, double ret, double n, const wetland_law* law) {
  if (law == nullptr) return overland::manning_unit_q(sf, h - ret, n);
  const double b = h - law->Dw;
  if (!(b > 0.0)) return sf * h * law->Kw;
  const double m = overland::manning_unit_q(sf, b, law->nw);
  const double q0 = sf * law->Dw * law->Kw;
  if (b > law->Ds) return q0 + m;
  const double f = b / law->Ds;  // 0 < b <= Ds here
  return q0 + (1.0 - f) * b * sf * law->Ks + m * f;
}

const wetland_law* law_of(const explicit_grid& g, int cell) {
  if (g.wetland_mask == nullptr) return nullptr;
  const int w = g.wetland_mask[cell];
  return w > 0 && w <= g.wetland_count ? &g.wetlands[w] : nullptr;
}

int lake_at(const olake_faces& L, int cell) {
  if (L.lake_of_cell == nullptr) return 0;
  const int lake = L.lake_of_cell[cell];
  return lake > 0 && lake <= L.lake_count ? lake : 0;
}

// The face of cell i toward j with bed slope s0: returns its unit discharge
// and, with `change`, books its depth changes (and lake volume) for dt;
// without it only the face's kinematic celerity is raised into `celerity`.
double face(const explicit_grid& g, const olake_faces& L, int i, int j, double s0, int dike_bit, double dt,
            double* change, double& celerity) {
  if (j == 0) return 0.0;
  if (g.dike_mask != nullptr && (g.dike_mask[i] & dike_bit) != 0) return 0.0;
  const double dx = g.dx;
  const double c = dt / dx;
  const int li = lake_at(L, i);
  const int lj = lake_at(L, j);
  if (li != 0 && lj != 0) return 0.0;
  const double hi = g.depth[i];
  const double hj = g.depth[j];
  if (li == 0 && lj == 0) {
    const double sfa = settle(s0 - (hj - hi) / dx);
    const wetland_law* w = law_of(g, i);
    double q = w != nullptr ? overland::wetland_face_q(sfa, hi, hj, law_of(g, j) != nullptr, g.retention[j],
                                                       g.roughness[j], *w)
                            : overland::plain_face_q(sfa, hi, hj, g.retention[i], g.retention[j], g.roughness[i]);
    const int up = q > 0.0 ? i : j;
    if (change == nullptr) {
      celerity = std::max(celerity, overland::kinematic_celerity(q, g.depth[up] - (w ? 0.0 : g.retention[up])));
      return q;
    }
    // Never more than the upwind cell holds, nor past the level of the two
    // surfaces.
    const double held = std::max(0.0, g.depth[up] + change[up]);
    const double cap = std::min(held, overland::crossing_fraction_one_direction * std::fabs(sfa) * dx);
    if (std::fabs(q) * c > cap) q = std::copysign(cap / c, q);
    change[i] -= q * c;
    change[j] += q * c;
    return q;
  }
  // A border face: the cell outside the lake gives (q toward the lake > 0)
  // or receives; it never gives more than it holds, and the lake never gives
  // more than it holds above its lowest level.
  const bool lake_is_j = lj != 0;
  const int cell = lake_is_j ? i : j;
  const int lake = lake_is_j ? lj : li;
  const double h = g.depth[cell];
  const double surface = L.elevation[cell] + h;
  const double sf_toward_lake = settle((surface - L.lake_wse[lake]) / dx);
  double q_in = border_q(sf_toward_lake, h, g.retention[cell], g.roughness[cell], law_of(g, cell));
  if (change == nullptr) {
    celerity = std::max(celerity, overland::kinematic_celerity(q_in, h - g.retention[cell]));
    return lake_is_j ? q_in : -q_in;
  }
  const double held = std::max(0.0, h + change[cell]);
  if (q_in * c > held) q_in = held / c;
  // The lake's level stays put during the pass: what it gives must not lift
  // the cell above it.
  const double level_gap = std::fabs(L.lake_wse[lake] - surface);
  if (q_in < 0.0 && -q_in * c > level_gap) q_in = -level_gap / c;
  if (q_in < 0.0 && L.lake_budget != nullptr) {
    const double room = std::max(0.0, L.lake_budget[lake]);
    if (-q_in * dt * dx > room) q_in = -room / (dt * dx);
    L.lake_budget[lake] += q_in * dt * dx;
  } else if (L.lake_budget != nullptr) {
    L.lake_budget[lake] += q_in * dt * dx;
  }
  change[cell] -= q_in * c;
  L.lake_change[lake] += q_in * dt * dx;
  // The face's discharge is positive from i toward j.
  return lake_is_j ? q_in : -q_in;
}

void apply_outside_lakes(const explicit_grid& g, const olake_faces& L, double* change) {
  for (int i = 1; i <= g.cells; ++i) {
    if (lake_at(L, i) == 0) g.depth[i] += change[i];
    change[i] = 0.0;
  }
}

}  // namespace

void route_olake_faces(const explicit_grid& g, const olake_faces& L, double dt, double* change) {
  const int n = g.cells;
  if (n < 1) return;
  g.qx[0] = 0.0;
  g.qy[0] = 0.0;
  double c = 0.0;
  std::fill(change, change + n + 1, 0.0);
  for (int i = 1; i <= n; ++i) g.qx[i] = face(g, L, i, g.rightcon[i], g.slope_x[i], dike_right, dt, change, c);
  apply_outside_lakes(g, L, change);
  for (int i = 1; i <= n; ++i) g.qy[i] = face(g, L, i, g.belowcon[i], g.slope_y[i], dike_bottom, dt, change, c);
  apply_outside_lakes(g, L, change);
  if (g.xvol != nullptr && g.yvol != nullptr)
    for (int i = 1; i <= n; ++i) {
      g.xvol[i] += g.qx[i] * dt * g.dx;
      g.yvol[i] += g.qy[i] * dt * g.dx;
    }
}

double olake_face_celerity(const explicit_grid& g, const olake_faces& L) {
  double c = 0.0;
  for (int i = 1; i <= g.cells; ++i) {
    face(g, L, i, g.rightcon[i], g.slope_x[i], dike_right, 0.0, nullptr, c);
    face(g, L, i, g.belowcon[i], g.slope_y[i], dike_bottom, 0.0, nullptr, c);
  }
  return c;
}

double route_overland_explicit_olakes(const overland_view& v, double dt) {
  const int n = v.grid.num_cells;
  const double dx = v.clock.gridsize;
  const bool arrays = v.overland.ov_depth && v.overland.ov_qx && v.overland.ov_qy && v.grid.rightcon && v.grid.belowcon && v.grid.leftcon &&
                      v.grid.abovecon && v.overland.slope_x && v.overland.slope_y && v.overland.retention_depth && v.overland.roughness &&
                      v.overland.elevation && v.olake.oland_lake_new;
  if (n < 1 || !arrays || !(dx > 0.0) || !(dt > 0.0)) return 0.0;

  const std::vector<wetland_law> laws = run_wetland_laws(v.overland);
  explicit_grid g = run_explicit_grid(v, laws);
  start_interval_volumes(g);

  const int lake_count = static_cast<int>(v.olake.olakes.size()) - 1;
  std::vector<double> wse(static_cast<std::size_t>(std::max(lake_count, 0)) + 1, 0.0);
  std::vector<double> gained(wse.size(), 0.0);
  std::vector<double> budget(wse.size(), 0.0);
  for (int k = 1; k <= lake_count; ++k) {
    const olake_data& lake = v.olake.olakes[k];
    wse[k] = lake.wse;
    budget[k] = olake_water_above_lowest(lake, dx * dx);
  }
  olake_faces L{v.oland_lake_new.data(), v.overland.elevation.data(), wse.data(), gained.data(), lake_count, budget.data()};
  std::vector<double> change(static_cast<std::size_t>(n) + 1, 0.0);
  if (v.overland.ov_dh) std::fill(v.overland.ov_dh.data(), v.overland.ov_dh.data() + v.overland.ov_dh.size(), 0.0);

  // Sub-steps of the Courant length of the fastest face, the outlet drained
  // in each (never more than it holds).
  overland::substep_outlet outlet = outlet_of(g);
  if (outlet.cell != 0 && lake_at(L, outlet.cell) != 0) outlet = overland::substep_outlet{};
  const double volume = take_routing_report(v.overland, overland::substep_loop(
      dt, n, dx, g.depth, outlet, v.overland.ov_routing, [&](int&) { return olake_face_celerity(g, L); },
      [&](double s, double) {
        route_olake_faces(g, L, s, change.data());
        return overland::substep_result{};
      }));
  if (volume < 0.0) return -1.0;
  for (int k = 1; k <= lake_count; ++k) v.olakes[k].pending_change += gained[k];

  if (v.overland.low_spot_count > 0)
    embankment_flow(dt, dx, v.grid.mask, v.overland.elevation.data(), g.depth, v.overland.low_spot_count, v.overland.low_spots,
                    v.oland_lake_new.data(), &v.olakes);
  finish_interval_discharges(g, dt);
  return v.channel.chan_explicit ? 0.0 : volume;
}

double olake_water_above_lowest(const olake_data& lake, double cell_area) {
  const double held = (lake.wse - lake.min_wse) * lake.cell_count * cell_area + lake.pending_change;
  return held > 0.0 ? held : 0.0;
}
