// The sub-stepped explicit overland scheme beside the channel lakes.
//
// A sub-step computes every face from the depths at its start (parallel,
// each iteration writing only its own faces), books the border volumes to
// the lakes on one thread in cell order, then gives every cell outside the
// lakes the change of its own faces and of those its left and upper
// neighbours own. The results do not depend on the thread count.
#include <algorithm>
#include <cmath>
#include <vector>

#include "input/mapping_tables.h"
#include "surface/overland_view.h"
#include "base/run_record.h"
#include "surface/chan_lake_routing.h"
#include "surface/wetland_laws.h"

using overland::wetland_law;

namespace {

constexpr int dike_right = 2;
constexpr int dike_bottom = 4;

// Magnitude rule of the friction slope: below 1e-20 it becomes +1e-20.
inline double settle(double sf) { return std::fabs(sf) < 1e-20 ? 1e-20 : sf; }

inline int lake_at(const chan_lake_view& v, int cell) {
  const int l = v.lake_of_cell[cell];
  return l >= 1 && l <= v.count ? l : 0;
}

inline const wetland_law* law_of(const explicit_grid& g, int cell) {
  if (g.wetland_mask == nullptr) return nullptr;
  const int w = g.wetland_mask[cell];
  return w >= 1 && w <= g.wetland_count ? &g.wetlands[w] : nullptr;
}

// Unit discharge (m2/s) from cell c outside the lakes toward a lake of level
// e (negative: from the lake onto the cell). A plain cell flows with its
// depth above its retention depth toward the lake and with the lake's depth
// over its ground from the lake; a wetland cell follows its own law on its
// own depth both ways. A flowing depth at or below 0 carries nothing.
double border_q(const explicit_grid& g, const double* z, int c, double e) {
  const double h = g.depth[c];
  const double sf = settle((z[c] + h - e) / g.dx + 1e-20);
  const wetland_law* w = law_of(g, c);
  if (w == nullptr) {
    const double b = sf > 0.0 ? h - g.retention[c] : e - z[c];
    return overland::manning_unit_q(sf, b, g.roughness[c]);
  }
  const double b = h - w->Dw;
  if (!(b > 0.0)) return sf * std::max(h, 0.0) * w->Kw;
  const double q0 = sf * w->Dw * w->Kw;
  const double m = overland::manning_unit_q(sf, b, w->nw);
  if (b > w->Ds) return q0 + m;
  const double f = b / w->Ds;  // 0 < b <= Ds here
  return q0 + (1.0 - f) * b * sf * w->Ks + m * f;
}

// The face of cell i toward j with bed slope s0, over the depths of the
// sub-step's start. Faces inside the lakes and faces closed by a dike carry
// nothing.
double face_q(const explicit_grid& g, const double* z, const chan_lake_view& v, int i, int j, double s0,
              int dike_bit) {
  if (j == 0) return 0.0;
  if (g.dike_mask != nullptr && (g.dike_mask[i] & dike_bit) != 0) return 0.0;
  const int li = lake_at(v, i);
  const int lj = lake_at(v, j);
  if (li != 0 && lj != 0) return 0.0;
  if (lj != 0) return border_q(g, z, i, v.elev[lj]);
  if (li != 0) return -border_q(g, z, j, v.elev[li]);
  const double hi = g.depth[i];
  const double hj = g.depth[j];
  const double sf = settle(s0 - (hj - hi) / g.dx + 1e-20);
  if (const wetland_law* w = law_of(g, i))
    return overland::wetland_face_q(sf, hi, hj, law_of(g, j) != nullptr, g.retention[j], g.roughness[j], *w);
  if (hi < g.retention[i]) return 0.0;
  return overland::plain_face_q(sf, hi, hj, g.retention[i], g.retention[j], g.roughness[i]);
}

// All faces from the current depths; returns the fastest kinematic
// celerity. A lake side offers the depth of its level over the ground.
double compute_faces(const explicit_grid& g, const double* z, const chan_lake_view& v) {
  const int n = g.cells;
  double c_max = 0.0;
  auto flowing_depth = [&](int u) {
    const int l = lake_at(v, u);
    return l != 0 ? v.elev[l] - z[u] : g.depth[u] - g.retention[u];
  };
#pragma omp parallel for schedule(static) num_threads(loop_threads(n)) reduction(max : c_max)
  for (int i = 1; i <= n; ++i) {
    const int r = g.rightcon[i], b = g.belowcon[i];
    g.qx[i] = face_q(g, z, v, i, r, g.slope_x[i], dike_right);
    g.qy[i] = face_q(g, z, v, i, b, g.slope_y[i], dike_bottom);
    if (g.qx[i] != 0.0) c_max = std::max(c_max, overland::kinematic_celerity(g.qx[i], flowing_depth(g.qx[i] > 0.0 ? i : r)));
    if (g.qy[i] != 0.0) c_max = std::max(c_max, overland::kinematic_celerity(g.qy[i], flowing_depth(g.qy[i] > 0.0 ? i : b)));
  }
  return c_max;
}

// The drain time of every lake cell becomes its lake's: the lake's volume
// over all the water its border faces take from it (one thread).
void lake_drain_times(const explicit_grid& g, const chan_lake_view& v, double* drain) {
  std::vector<double> out(static_cast<std::size_t>(v.count) + 1, 0.0);
  auto one = [&](int i, int j, double q) {
    if (j == 0 || q == 0.0) return;
    const int li = lake_at(v, i), lj = lake_at(v, j);
    if ((li != 0) == (lj != 0)) return;
    if (li != 0 && q > 0.0) out[li] += q * g.dx;
    if (lj != 0 && q < 0.0) out[lj] -= q * g.dx;
  };
  for (int i = 1; i <= g.cells; ++i) {
    one(i, g.rightcon[i], g.qx[i]);
    one(i, g.belowcon[i], g.qy[i]);
  }
  for (int i = 1; i <= g.cells; ++i) {
    const int l = lake_at(v, i);
    if (l != 0) drain[i] = overland::drain_time(v.volume[l], out[l]);
  }
}

// Books the border volumes of the sub-step to the lakes (one thread).
void exchange(const explicit_grid& g, const chan_lake_view& v, double s) {
  const double c = s * g.dx;
  auto one = [&](int i, int j, double q) {
    if (j == 0 || q == 0.0) return;
    const int li = lake_at(v, i), lj = lake_at(v, j);
    if ((li != 0) == (lj != 0)) return;
    const int l = lj != 0 ? lj : li;
    const double m = (lj != 0 ? q : -q) * c;  // into the lake when positive
    v.volume[l] += m;
    if (m > 0.0)
      v.in_dv[l] += m;
    else
      v.out_dv[l] -= m;
  };
  for (int i = 1; i <= g.cells; ++i) {
    one(i, g.rightcon[i], g.qx[i]);
    one(i, g.belowcon[i], g.qy[i]);
  }
}

void apply_faces(const explicit_grid& g, const chan_lake_view& v, double s) {
  const int n = g.cells;
  const double c = s / g.dx;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
  for (int i = 1; i <= n; ++i) {
    if (lake_at(v, i) != 0) continue;
    const double in_x = g.qx[g.leftcon[i]] - g.qx[i];
    const double in_y = g.qy[g.abovecon[i]] - g.qy[i];
    g.depth[i] += (in_x + in_y) * c;
  }
  if (g.xvol != nullptr && g.yvol != nullptr) {
    const double vol = s * g.dx;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
    for (int i = 1; i <= n; ++i) {
      g.xvol[i] += g.qx[i] * vol;
      g.yvol[i] += g.qy[i] * vol;
    }
  }
}

}  // namespace

routing_report route_chan_lake_faces(const explicit_grid& g, const double* z, const chan_lake_view& v, double dt,
                                     overland_routing_state& st) {
  for (int l = 1; l <= v.count; ++l) v.in_dv[l] = v.out_dv[l] = 0.0;
  const int n = g.cells;
  if (n < 1 || !(dt > 0.0)) return routing_report{};
  g.qx[0] = 0.0;
  g.qy[0] = 0.0;
  overland::substep_work& w = st.work;
  w.size_for(n);
  overland::face_set f = face_set_of(g);
  overland::substep_outlet outlet = outlet_of(g);
  if (outlet.cell != 0 && lake_at(v, outlet.cell) != 0) outlet = overland::substep_outlet{};
  f.outlet = outlet.cell;
  return overland::substep_loop(
      dt, n, g.dx, g.depth, outlet, st, [&](int&) { return compute_faces(g, z, v); },
      [&](double s, double outlet_q) {
        f.outlet_q = outlet_q;
        overland::cell_drain_times(f, w.drain.data());
        lake_drain_times(g, v, w.drain.data());
        const double ratio = overland::limit_faces(f, w.drain.data(), s);
        exchange(g, v, s);
        apply_faces(g, v, s);
        return overland::substep_result{ratio};
      });
}

double route_overland_explicit_chan_lakes(const overland_view& v, double dt) {
  const int n = v.grid.num_cells;
  const double dx = v.clock.gridsize;
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  auto sized = [size](const auto& a) { return a && a.size() >= size; };
  const bool arrays = sized(v.overland.ov_depth) && sized(v.overland.ov_qx) && sized(v.overland.ov_qy) && sized(v.grid.rightcon) &&
                      sized(v.grid.belowcon) && sized(v.grid.leftcon) && sized(v.grid.abovecon) && sized(v.overland.slope_x) &&
                      sized(v.overland.slope_y) && sized(v.overland.retention_depth) && sized(v.overland.roughness) && sized(v.overland.elevation);
  if (n < 1 || !arrays || !(dx > 0.0)) return 0.0;
  chan_lake_view lakes;
  if (!chan_lake_view_of(v, lakes)) return -1.0;

  const std::vector<wetland_law> laws = run_wetland_laws(v.overland);
  explicit_grid g = run_explicit_grid(v, laws);
  start_interval_volumes(g);

  if (v.overland.ov_dh) std::fill(v.overland.ov_dh.data(), v.overland.ov_dh.data() + v.overland.ov_dh.size(), 0.0);
  const double volume = take_routing_report(v.overland, route_chan_lake_faces(g, v.overland.elevation.data(), lakes, dt, v.overland.ov_routing));
  if (volume < 0.0) return -1.0;

  if (v.overland.low_spot_count > 0)
    embankment_flow(dt, dx, v.grid.mask, v.overland.elevation.data(), g.depth, v.overland.low_spot_count, v.overland.low_spots);
  finish_interval_discharges(g, dt);
  return v.channel.chan_explicit ? 0.0 : volume;
}
