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
#include "run/model_state.h"
#include "run/run_record.h"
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

// Stability test of the face of cell i toward j carrying q. The cell tested
// is the one the face drains: cell i, or the cell outside the lake on a
// lake border. `d` receives the tested cell's depth change (positive: loss)
// and `after` its depth after it. A face that carries nothing passes.
bool face_fails(const explicit_grid& g, const chan_lake_view& v, int i, int j, double q, double s_over_dx, double& d,
                double& after) {
  if (j == 0 || q == 0.0) return false;
  const bool lake_owner = lake_at(v, i) != 0;
  const int tested = lake_owner ? j : i;
  d = (lake_owner ? -q : q) * s_over_dx;
  after = g.depth[tested] - d;
  return overland::face_fails(lake_owner ? -q : q, s_over_dx, g.depth[tested]);
}

// All faces from the current depths. Returns the failing faces of the x and
// y directions.
void compute_faces(const explicit_grid& g, const double* z, const chan_lake_view& v, double s, int& fails_x,
                   int& fails_y) {
  const int n = g.cells;
  const double s_over_dx = s / g.dx;
  int fx = 0, fy = 0;
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells) reduction(+ : fx, fy)
  for (int i = 1; i <= n; ++i) {
    double d, after;
    const int r = g.rightcon[i], b = g.belowcon[i];
    g.qx[i] = face_q(g, z, v, i, r, g.slope_x[i], dike_right);
    g.qy[i] = face_q(g, z, v, i, b, g.slope_y[i], dike_bottom);
    if (face_fails(g, v, i, r, g.qx[i], s_over_dx, d, after)) ++fx;
    if (face_fails(g, v, i, b, g.qy[i], s_over_dx, d, after)) ++fy;
  }
  fails_x = fx;
  fails_y = fy;
}

// The two lines of every failing face of one direction, in cell order.
void print_failures(const explicit_grid& g, const chan_lake_view& v, double s, bool x) {
  const double s_over_dx = s / g.dx;
  const char* tag = x ? "x" : "y";
  for (int i = 1; i <= g.cells; ++i) {
    const int j = x ? g.rightcon[i] : g.belowcon[i];
    const double q = x ? g.qx[i] : g.qy[i];
    double d = 0.0, after = 0.0;
    if (!face_fails(g, v, i, j, q, s_over_dx, d, after)) continue;
    const double u = std::fabs(q) * s_over_dx;
    if (u > 0.06) {
      output_printf("  ]%s:_U_%2.4lf H%2.4lf Q:%4.2lf dt:%4.2lf j:%d\n", tag, u, d, q, s, i);
      output_printf("    -> Cell Exceded Celerity Check\n");
    } else {
      output_printf("  ]%s: h+dh < 0.00   (h+dh=%lf)  j:%d\n", tag, after, i);
      output_printf("    -> Outflow Exceeded Water Depth\n");
    }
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
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 1; i <= n; ++i) {
    if (lake_at(v, i) != 0) continue;
    const double in_x = g.qx[g.leftcon[i]] - g.qx[i];
    const double in_y = g.qy[g.abovecon[i]] - g.qy[i];
    g.depth[i] += (in_x + in_y) * c;
  }
}

void copy_cells(const double* from, double* to, int n) {
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 1; i <= n; ++i) to[i] = from[i];
}

// Starts an attempt: discharges and exchange volumes cleared, lake volumes
// as saved.
void start_attempt(const explicit_grid& g, const chan_lake_view& v, const std::vector<double>& saved_volume) {
#pragma omp parallel for schedule(static) if (g.cells >= parallel_min_cells)
  for (int i = 0; i <= g.cells; ++i) g.qx[i] = g.qy[i] = 0.0;
  for (int l = 1; l <= v.count; ++l) {
    v.volume[l] = saved_volume[l];
    v.in_dv[l] = v.out_dv[l] = 0.0;
  }
}

}  // namespace

explicit_call_report route_chan_lake_faces(const explicit_grid& g, const double* z, const chan_lake_view& v,
                                           double dt, explicit_step_state& st, bool quiet) {
  explicit_call_report report;
  st.toggle = (st.toggle + 1) % 2;
  double s;
  if (st.countdown >= 1) {
    s = st.kept_substep;
    st.reset_pending = 1;
    st.countdown -= 1;
  } else {
    s = dt;
    if (st.reset_pending == 1) {
      if (!quiet) output_printf("Resetting time step to %4.2lf for overland flow...\n", dt);
      st.reset_pending = 0;
    }
  }
  for (int l = 1; l <= v.count; ++l) v.in_dv[l] = v.out_dv[l] = 0.0;
  const int n = g.cells;
  if (n < 1) return report;
  g.qx[0] = 0.0;
  g.qy[0] = 0.0;
  if (st.saved_depths.size() < static_cast<std::size_t>(n) + 1)
    st.saved_depths.assign(static_cast<std::size_t>(n) + 1, 0.0);
  double* saved = st.saved_depths.data();
  copy_cells(g.depth, saved, n);
  const std::vector<double> saved_volume(v.volume, v.volume + v.count + 1);
  const bool y_first = st.toggle == 1;

  int divisions = 0;
  bool too_small = false;
  for (;;) {
    start_attempt(g, v, saved_volume);
    double elapsed = 0.0;
    int substeps = 0;
    bool restart = false;
    do {
      const double step = std::max(0.0, std::min(s, dt - elapsed));  // the last takes what is left
      int fails[2];
      compute_faces(g, z, v, step, fails[0], fails[1]);
      for (int k = 0; k < 2 && !restart; ++k) {
        const bool x = (k == 0) != y_first;
        const int f = fails[x ? 0 : 1];
        if (f == 0) continue;
        if (!quiet) print_failures(g, v, step, x);
        if (too_small) continue;
        if (divide_substep(s, divisions, too_small, st, quiet)) restart = true;
      }
      if (restart) break;
      exchange(g, v, step);
      apply_faces(g, v, step);
      elapsed += step;
      substeps += 1;
    } while (dt - elapsed > 1e-4);

    if (!restart) {
      report.substeps = substeps;
      report.routed = elapsed;
      break;
    }
    copy_cells(saved, g.depth, n);
  }
  report.divisions = divisions;
  report.substep = s;
  return report;
}

double route_overland_explicit_chan_lakes(model_state& ms, double dt, explicit_step_state& state) {
  const int n = ms.num_cells;
  const double dx = ms.gridsize;
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  auto sized = [size](const auto& a) { return a && a.size() >= size; };
  const bool arrays = sized(ms.ov_depth) && sized(ms.ov_qx) && sized(ms.ov_qy) && sized(ms.rightcon) &&
                      sized(ms.belowcon) && sized(ms.leftcon) && sized(ms.abovecon) && sized(ms.slope_x) &&
                      sized(ms.slope_y) && sized(ms.retention_depth) && sized(ms.roughness) && sized(ms.elevation);
  if (n < 1 || !arrays || !(dx > 0.0)) return 0.0;
  chan_lake_view v;
  if (!chan_lake_view_of(ms, v)) return -1.0;

  const std::vector<wetland_law> laws = run_wetland_laws(ms);
  explicit_grid g = run_explicit_grid(ms, laws);

  if (ms.ov_dh) std::fill(ms.ov_dh.data(), ms.ov_dh.data() + ms.ov_dh.size(), 0.0);
  route_chan_lake_faces(g, ms.elevation.data(), v, dt, state, ms.quiet != 0);

  if (ms.low_spot_count > 0)
    embankment_flow(dt, dx, ms.mask, ms.elevation.data(), g.depth, ms.low_spot_count, ms.low_spots);

  double volume = 0.0;
  const int outlet = ms.outlet_cell;
  if (!ms.chan_explicit && outlet >= 1 && outlet <= n && lake_at(v, outlet) == 0) {
    double& h = g.depth[outlet];
    // Never more than the outlet cell holds.
    volume = overland::normal_depth_drain_volume(h, ms.outlet_slope, dx, ms.roughness[outlet], dt, 1);
    if (volume > 0.0) h = volume >= h * dx * dx ? 0.0 : h - volume / (dx * dx);
  }
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 0; i <= n; ++i) {
    g.qx[i] *= dx;
    g.qy[i] *= dx;
  }
  return volume;
}
