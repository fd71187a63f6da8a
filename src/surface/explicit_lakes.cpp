// Explicit overland routing with overland lakes. The pass runs on one
// thread: many border faces add to the same lake's pending change.
#include "surface/explicit_lakes.h"
#include "surface/wetland_laws.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "input/mapping_tables.h"
#include "run/model_state.h"
#include "run/run_record.h"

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
// and books its depth changes (and lake volume) for dt.
double face(const explicit_grid& g, const olake_faces& L, int i, int j, double s0, int dike_bit, double dt,
            double* change) {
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
    const double q = w != nullptr ? overland::wetland_face_q(sfa, hi, hj, law_of(g, j) != nullptr, g.retention[j],
                                                             g.roughness[j], *w)
                                  : overland::plain_face_q(sfa, hi, hj, g.retention[i], g.retention[j],
                                                           g.roughness[i]);
    change[i] -= q * c;
    change[j] += q * c;
    return q;
  }
  // A border face: the cell outside the lake gives (q toward the lake > 0)
  // or receives; it never gives more than it holds.
  const bool lake_is_j = lj != 0;
  const int cell = lake_is_j ? i : j;
  const int lake = lake_is_j ? lj : li;
  const double h = g.depth[cell];
  const double surface = L.elevation[cell] + h;
  const double sf_toward_lake = settle((surface - L.lake_wse[lake]) / dx);
  double q_in = border_q(sf_toward_lake, h, g.retention[cell], g.roughness[cell], law_of(g, cell));
  const double held = std::max(0.0, h + change[cell]);
  if (q_in * c > held) q_in = held / c;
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

bool uses_olake_routing(const model_state& ms) {
  return ms.project.overland_lake_map_on && !ms.chan_lakes && ms.olakes.size() > 1 && ms.oland_lake_new;
}

void route_olake_faces(const explicit_grid& g, const olake_faces& L, double dt, double* change) {
  const int n = g.cells;
  if (n < 1) return;
  g.qx[0] = 0.0;
  g.qy[0] = 0.0;
  std::fill(change, change + n + 1, 0.0);
  for (int i = 1; i <= n; ++i) g.qx[i] = face(g, L, i, g.rightcon[i], g.slope_x[i], dike_right, dt, change);
  apply_outside_lakes(g, L, change);
  for (int i = 1; i <= n; ++i) g.qy[i] = face(g, L, i, g.belowcon[i], g.slope_y[i], dike_bottom, dt, change);
  apply_outside_lakes(g, L, change);
}

double route_overland_explicit_olakes(model_state& ms, double dt, explicit_step_state& st) {
  // The start of the call as in the sub-stepped scheme; the pass itself
  // always takes the whole interval.
  st.toggle = (st.toggle + 1) % 2;
  if (st.countdown >= 1) {
    st.reset_pending = 1;
    st.countdown -= 1;
  } else if (st.reset_pending == 1) {
    if (!ms.quiet) output_printf("Resetting time step to %4.2lf for overland flow...\n", dt);
    st.reset_pending = 0;
  }

  const int n = ms.num_cells;
  const double dx = ms.gridsize;
  const bool arrays = ms.ov_depth && ms.ov_qx && ms.ov_qy && ms.rightcon && ms.belowcon && ms.leftcon &&
                      ms.abovecon && ms.slope_x && ms.slope_y && ms.retention_depth && ms.roughness &&
                      ms.elevation && ms.oland_lake_new;
  if (n < 1 || !arrays || !(dx > 0.0)) return 0.0;

  const std::vector<wetland_law> laws = run_wetland_laws(ms);
  explicit_grid g = run_explicit_grid(ms, laws);

  const int lake_count = static_cast<int>(ms.olakes.size()) - 1;
  std::vector<double> wse(static_cast<std::size_t>(std::max(lake_count, 0)) + 1, 0.0);
  std::vector<double> gained(wse.size(), 0.0);
  for (int k = 1; k <= lake_count; ++k) wse[k] = ms.olakes[k].wse;
  olake_faces L{ms.oland_lake_new.data(), ms.elevation.data(), wse.data(), gained.data(), lake_count};
  std::vector<double> change(static_cast<std::size_t>(n) + 1, 0.0);
  if (ms.ov_dh) std::fill(ms.ov_dh.data(), ms.ov_dh.data() + ms.ov_dh.size(), 0.0);
  route_olake_faces(g, L, dt, change.data());
  for (int k = 1; k <= lake_count; ++k) ms.olakes[k].pending_change += gained[k];

  if (ms.low_spot_count > 0)
    embankment_flow(dt, dx, ms.mask, ms.elevation.data(), g.depth, ms.low_spot_count, ms.low_spots,
                    ms.oland_lake_new.data(), &ms.olakes);

  double volume = 0.0;
  const int outlet = ms.outlet_cell;
  if (!ms.chan_explicit && outlet >= 1 && outlet <= n && lake_at(L, outlet) == 0) {
    double& h = g.depth[outlet];
    // Never more than the outlet cell holds.
    volume = overland::normal_depth_drain_volume(h, ms.outlet_slope, dx, ms.roughness[outlet], dt, 1);
    if (volume > 0.0) h = volume >= h * dx * dx ? 0.0 : h - volume / (dx * dx);
  }
  for (int i = 0; i <= n; ++i) {
    g.qx[i] *= dx;
    g.qy[i] *= dx;
  }
  return volume;
}
