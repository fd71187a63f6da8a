// Explicit overland routing: sub-stepped Manning flow over the cell faces.
//
// Each cell owns two faces, toward its right neighbour (x face, discharge in
// qx) and toward its lower neighbour (y face, qy). A sub-step runs in four
// parallel passes: every face from the depths at the start of the sub-step
// (each iteration writes only its own faces), the drain time of every cell,
// the limit of every face by its upwind cell's drain time, and the update
// that gives every cell the change of its own faces and of the faces its
// left and upper neighbours own. No iteration writes another cell's entry,
// so the depths do not depend on the thread count.
#include "surface/explicit_routing.h"
#include "surface/wetland_laws.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "input/mapping_tables.h"
#include "run/error_record.h"
#include "run/model_state.h"
#include "run/run_record.h"
#include "surface/substep_loop.h"

using overland::wetland_law;

namespace {

// Dike side bits of the faces a cell owns.
constexpr int dike_right = 2;
constexpr int dike_bottom = 4;

// Unit discharge of the face of cell i toward its neighbour j, with bed
// slope s0 toward j. A face without neighbour or closed by a dike on cell
// i's side carries nothing; so does the face of a plain cell below its
// retention depth. `cross` receives the face's crossing time (s) and
// `celerity` its kinematic celerity (m/s).
inline double face_discharge(const explicit_grid& g, int i, int j, double s0, int dike_bit, double inv_dx,
                             double& cross, double& celerity) {
  cross = overland::no_limit;
  celerity = 0.0;
  if (j == 0) return 0.0;
  if (g.dike_mask != nullptr && (g.dike_mask[i] & dike_bit) != 0) return 0.0;
  const double hi = g.depth[i];
  const double hj = g.depth[j];
  const double sf = overland::friction_slope(s0, hi, hj, inv_dx);
  const int w = g.wetland_mask != nullptr ? g.wetland_mask[i] : 0;
  double q, b;
  if (w > 0 && w <= g.wetland_count) {
    q = overland::wetland_face_q(sf, hi, hj, g.wetland_mask[j] > 0, g.retention[j], g.roughness[j], g.wetlands[w]);
    b = sf >= 0.0 ? hi : hj;
  } else {
    if (hi < g.retention[i]) return 0.0;
    q = overland::plain_face_q(sf, hi, hj, g.retention[i], g.retention[j], g.roughness[i]);
    b = sf < 0.0 ? hj - g.retention[j] : hi - g.retention[i];
  }
  if (q == 0.0) return 0.0;
  const double dx = g.dx;
  cross = overland::crossing_time(q * dx, sf * dx, dx * dx, overland::crossing_fraction_all_faces);
  celerity = overland::face_celerity(overland::kinematic_celerity(q, b), cross, sf, dx, overland::stable_share_all_faces);
  // A face steep enough to size the sub-step needs no cap.
  if (std::fabs(sf) >= overland::flat_slope) cross = overland::no_limit;
  return q;
}

// Every face from the current depths; returns the fastest celerity and the
// cell owning that face.
double compute_faces(const explicit_grid& g, overland::substep_work& w, int& fastest) {
  const int n = g.cells;
  const double inv_dx = 1.0 / g.dx;
  double* cx = w.cross_x.data();
  double* cy = w.cross_y.data();
  double c_max = 0.0;
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells) reduction(max : c_max)
  for (int i = 1; i <= n; ++i) {
    double c1, c2;
    g.qx[i] = face_discharge(g, i, g.rightcon[i], g.slope_x[i], dike_right, inv_dx, cx[i], c1);
    g.qy[i] = face_discharge(g, i, g.belowcon[i], g.slope_y[i], dike_bottom, inv_dx, cy[i], c2);
    c_max = std::max(c_max, std::max(c1, c2));
  }
  fastest = 0;
  if (c_max > 0.0 && overland::stable_substep(c_max, g.dx) < overland::min_substep) {
    for (int i = 1; i <= n && fastest == 0; ++i) {
      double c1, c2, t;
      face_discharge(g, i, g.rightcon[i], g.slope_x[i], dike_right, inv_dx, t, c1);
      face_discharge(g, i, g.belowcon[i], g.slope_y[i], dike_bottom, inv_dx, t, c2);
      if (std::max(c1, c2) == c_max) fastest = i;
    }
  }
  return c_max;
}

// Each cell loses what its own faces carry away and gains what the faces of
// its left and upper neighbours bring (entry 0 carries 0); the face volumes
// of the sub-step go to xvol and yvol.
void apply_faces(const explicit_grid& g, double s) {
  const int n = g.cells;
  const double c = s / g.dx;
  const double v = s * g.dx;
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 1; i <= n; ++i) {
    const double in_x = g.qx[g.leftcon[i]] - g.qx[i];
    const double in_y = g.qy[g.abovecon[i]] - g.qy[i];
    g.depth[i] += (in_x + in_y) * c;
    if (g.xvol != nullptr) g.xvol[i] += g.qx[i] * v;
    if (g.yvol != nullptr) g.yvol[i] += g.qy[i] * v;
  }
}

}  // namespace

void report_too_small_substep(const routing_report& r) {
  char text[400];
  std::snprintf(text, sizeof text,
                "The overland routing time step is getting really small: the flow in cell %d (depth %.4f m)\n"
                "needs a sub-step of %.3g s, less than 1/1000 of a second, after %.3f s of the step.\n"
                "Check the time step, roughness and slopes.  Program stopped.\n",
                r.cell, r.depth, r.needed, r.routed);
  print_message(summary_log, text);
  error_record.set(own_message_code);
  report_error(error_record);
}

double take_routing_report(model_state& ms, const routing_report& r) {
  ms.ov_cleanup_total += r.created;
  if (!r.too_small) return r.outlet_volume;
  report_too_small_substep(r);
  return -1.0;
}

routing_report route_explicit_faces(const explicit_grid& g, double dt, overland_routing_state& st) {
  const int n = g.cells;
  if (n < 1 || !(dt > 0.0)) return routing_report{};
  g.qx[0] = 0.0;
  g.qy[0] = 0.0;
  overland::substep_work& w = st.work;
  w.size_for(n);
  overland::face_set f = face_set_of(g);
  f.cross_x = w.cross_x.data();
  f.cross_y = w.cross_y.data();
  const overland::substep_outlet outlet = outlet_of(g);
  f.outlet = outlet.cell;
  return overland::substep_loop(
      dt, n, g.dx, g.depth, outlet, st, [&](int& fastest) { return compute_faces(g, w, fastest); },
      [&](double s, double outlet_q) {
        f.outlet_q = outlet_q;
        overland::cell_drain_times(f, w.drain.data());
        const double ratio = overland::limit_faces(f, w.drain.data(), s);
        apply_faces(g, s);
        return ratio;
      });
}

overland::face_set face_set_of(const explicit_grid& g) {
  overland::face_set f;
  f.cells = g.cells;
  f.dx = g.dx;
  f.width = g.dx;
  f.rightcon = g.rightcon;
  f.belowcon = g.belowcon;
  f.leftcon = g.leftcon;
  f.abovecon = g.abovecon;
  f.depth = g.depth;
  f.qx = g.qx;
  f.qy = g.qy;
  return f;
}

overland::substep_outlet outlet_of(const explicit_grid& g) {
  overland::substep_outlet o;
  if (g.outlet >= 1 && g.outlet <= g.cells) {
    o.cell = g.outlet;
    o.slope = g.outlet_slope;
    o.roughness = g.roughness[g.outlet];
  }
  return o;
}

explicit_grid run_explicit_grid(model_state& ms, const std::vector<wetland_law>& laws) {
  explicit_grid g;
  g.cells = ms.num_cells;
  g.dx = ms.gridsize;
  g.rightcon = ms.rightcon.data();
  g.belowcon = ms.belowcon.data();
  g.leftcon = ms.leftcon.data();
  g.abovecon = ms.abovecon.data();
  g.slope_x = ms.slope_x.data();
  g.slope_y = ms.slope_y.data();
  g.retention = ms.retention_depth.data();
  g.roughness = ms.roughness.data();
  g.dike_mask = ms.project.dike_map_on && ms.dike_mask ? ms.dike_mask.data() : nullptr;
  if (!laws.empty()) {
    g.wetland_mask = ms.wetland_mask.data();
    g.wetlands = laws.data();
    g.wetland_count = static_cast<int>(laws.size()) - 1;
  }
  g.depth = ms.ov_depth.data();
  g.qx = ms.ov_qx.data();
  g.qy = ms.ov_qy.data();
  const std::size_t size = static_cast<std::size_t>(ms.num_cells) + 1;
  if (ms.ov_xvol && ms.ov_yvol && ms.ov_xvol.size() >= size && ms.ov_yvol.size() >= size) {
    g.xvol = ms.ov_xvol.data();
    g.yvol = ms.ov_yvol.data();
  }
  if (!ms.chan_explicit && ms.outlet_cell >= 1 && ms.outlet_cell <= ms.num_cells) {
    g.outlet = ms.outlet_cell;
    g.outlet_slope = ms.outlet_slope;
  }
  return g;
}

void start_interval_volumes(const explicit_grid& g) {
  if (g.xvol == nullptr || g.yvol == nullptr) return;
#pragma omp parallel for schedule(static) if (g.cells >= parallel_min_cells)
  for (int i = 0; i <= g.cells; ++i) g.xvol[i] = g.yvol[i] = 0.0;
}

void finish_interval_discharges(const explicit_grid& g, double dt) {
  const int n = g.cells;
  const bool mean = g.xvol != nullptr && g.yvol != nullptr && dt > 0.0;
  const double dx = g.dx;
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 0; i <= n; ++i) {
    g.qx[i] = mean ? g.xvol[i] / dt : g.qx[i] * dx;
    g.qy[i] = mean ? g.yvol[i] / dt : g.qy[i] * dx;
  }
}

double route_overland_explicit(model_state& ms, double dt) {
  const int n = ms.num_cells;
  const double dx = ms.gridsize;
  const bool arrays = ms.ov_depth && ms.ov_qx && ms.ov_qy && ms.rightcon && ms.belowcon && ms.leftcon && ms.abovecon &&
                      ms.slope_x && ms.slope_y && ms.retention_depth && ms.roughness;
  if (n < 1 || !arrays || !(dt > 0.0)) return 0.0;

  // The wetland laws, taken from the records once per call.
  const std::vector<wetland_law> laws = run_wetland_laws(ms);
  explicit_grid g = run_explicit_grid(ms, laws);
  start_interval_volumes(g);

  if (ms.ov_dh) std::fill(ms.ov_dh.data(), ms.ov_dh.data() + ms.ov_dh.size(), 0.0);
  const double volume = take_routing_report(ms, route_explicit_faces(g, dt, ms.ov_routing));
  if (volume < 0.0) return -1.0;

  if (ms.low_spot_count > 0) {
    const bool lakes = ms.project.overland_lake_map_on && ms.oland_lake_new;
    embankment_flow(dt, dx, ms.mask, ms.elevation.data(), g.depth, ms.low_spot_count, ms.low_spots,
                    lakes ? ms.oland_lake_new.data() : nullptr, lakes ? &ms.olakes : nullptr);
  }
  finish_interval_discharges(g, dt);
  return ms.chan_explicit ? 0.0 : volume;
}
