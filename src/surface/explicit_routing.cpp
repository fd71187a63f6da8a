// Explicit overland routing: sub-stepped Manning flow over the cell faces.
//
// Each cell owns two faces, toward its right neighbour (x face, discharge in
// qx) and toward its lower neighbour (y face, qy). A sub-step runs in two
// parallel passes: the first computes every face from the depths at the
// start of the sub-step (each iteration writes only its own faces), the
// second gives every cell the change of its own faces and of the faces its
// left and upper neighbours own. No iteration writes another cell's entry,
// so the depths do not depend on the thread count.
#include "surface/explicit_routing.h"
#include "surface/wetland_laws.h"

#include <algorithm>
#include <cmath>

#include "input/mapping_tables.h"
#include "run/model_state.h"
#include "run/run_record.h"

using overland::wetland_law;

explicit_step_state& explicit_routing_state() {
  static explicit_step_state state;
  return state;
}

namespace {

// Dike side bits of the faces a cell owns.
constexpr int dike_right = 2;
constexpr int dike_bottom = 4;

// Unit discharge of the face of cell i toward its neighbour j, with bed
// slope s0 toward j, over a sub-step of s seconds. Counts a failed
// stability test in `fails`. A face without neighbour or closed by a dike on
// cell i's side carries nothing; so does the face of a plain cell below its
// retention depth, which is not tested either.
inline double face_discharge(const explicit_grid& g, int i, int j, double s0, int dike_bit, double inv_dx,
                             double s_over_dx, int& fails) {
  if (j == 0) return 0.0;
  if (g.dike_mask != nullptr && (g.dike_mask[i] & dike_bit) != 0) return 0.0;
  const double hi = g.depth[i];
  const double hj = g.depth[j];
  const double sf = overland::friction_slope(s0, hi, hj, inv_dx);
  const int w = g.wetland_mask != nullptr ? g.wetland_mask[i] : 0;
  double q;
  if (w > 0 && w <= g.wetland_count) {
    q = overland::wetland_face_q(sf, hi, hj, g.wetland_mask[j] > 0, g.retention[j], g.roughness[j], g.wetlands[w]);
  } else {
    if (hi < g.retention[i]) return 0.0;
    q = overland::plain_face_q(sf, hi, hj, g.retention[i], g.retention[j], g.roughness[i]);
  }
  if (overland::face_fails(q, s_over_dx, hi)) ++fails;
  return q;
}

// First pass of a sub-step: every face from the current depths. Returns the
// number of failing faces.
int compute_faces(const explicit_grid& g, double s) {
  const int n = g.cells;
  const double inv_dx = 1.0 / g.dx;
  const double s_over_dx = s / g.dx;
  int fails = 0;
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells) reduction(+ : fails)
  for (int i = 1; i <= n; ++i) {
    g.qx[i] = face_discharge(g, i, g.rightcon[i], g.slope_x[i], dike_right, inv_dx, s_over_dx, fails);
    g.qy[i] = face_discharge(g, i, g.belowcon[i], g.slope_y[i], dike_bottom, inv_dx, s_over_dx, fails);
  }
  return fails;
}

// Second pass: each cell loses what its own faces carry away and gains what
// the faces of its left and upper neighbours bring (entry 0 carries 0).
void apply_faces(const explicit_grid& g, double s) {
  const int n = g.cells;
  const double c = s / g.dx;
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 1; i <= n; ++i) {
    const double in_x = g.qx[g.leftcon[i]] - g.qx[i];
    const double in_y = g.qy[g.abovecon[i]] - g.qy[i];
    g.depth[i] += (in_x + in_y) * c;
  }
}

void copy_cells(const double* from, double* to, int n) {
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 1; i <= n; ++i) to[i] = from[i];
}

}  // namespace

bool divide_substep(double& s, int& divisions, bool& too_small, explicit_step_state& st, bool quiet) {
  if (s <= 0.005) {
    too_small = true;
    return false;
  }
  if (divisions >= 5) {
    too_small = true;
    if (!quiet) output_printf(" *Time step to small to divide, continuing with current time step\n");
    return false;
  }
  s /= 3.0;
  if (!quiet) output_printf(" *Changing overland time step to %4.2lf seconds...\n", s);
  st.kept_substep = s;
  st.countdown = 4;
  divisions += 1;
  return true;
}

explicit_call_report route_explicit_faces(const explicit_grid& g, double dt, explicit_step_state& st, bool quiet) {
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

  const int n = g.cells;
  if (n < 1) return report;
  g.qx[0] = 0.0;
  g.qy[0] = 0.0;
  if (st.saved_depths.size() < static_cast<std::size_t>(n) + 1)
    st.saved_depths.assign(static_cast<std::size_t>(n) + 1, 0.0);
  double* saved = st.saved_depths.data();
  copy_cells(g.depth, saved, n);

  int divisions = 0;
  bool too_small = false;
  for (;;) {
    double elapsed = 0.0;
    int substeps = 0;
    bool restart = false;
    do {
      // The last sub-step takes only what is left of dt.
      const double step = std::max(0.0, std::min(s, dt - elapsed));
      const int fails = compute_faces(g, step);
      if (fails > 0 && !too_small && divide_substep(s, divisions, too_small, st, quiet)) {
        restart = true;
        break;
      }
      apply_faces(g, step);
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
  return g;
}

double route_overland_explicit(model_state& ms, double dt, explicit_step_state& state) {
  const int n = ms.num_cells;
  const double dx = ms.gridsize;
  const bool arrays = ms.ov_depth && ms.ov_qx && ms.ov_qy && ms.rightcon && ms.belowcon && ms.leftcon && ms.abovecon &&
                      ms.slope_x && ms.slope_y && ms.retention_depth && ms.roughness;
  if (n < 1 || !arrays) return 0.0;

  // The wetland laws, taken from the records once per call.
  const std::vector<wetland_law> laws = run_wetland_laws(ms);
  explicit_grid g = run_explicit_grid(ms, laws);

  if (ms.ov_dh) std::fill(ms.ov_dh.data(), ms.ov_dh.data() + ms.ov_dh.size(), 0.0);
  route_explicit_faces(g, dt, state, ms.quiet != 0);

  if (ms.low_spot_count > 0) {
    const bool lakes = ms.project.overland_lake_map_on && ms.oland_lake_new;
    embankment_flow(dt, dx, ms.mask, ms.elevation.data(), g.depth, ms.low_spot_count, ms.low_spots,
                    lakes ? ms.oland_lake_new.data() : nullptr, lakes ? &ms.olakes : nullptr);
  }

  double volume = 0.0;
  const int outlet = ms.outlet_cell;
  if (!ms.chan_explicit && outlet >= 1 && outlet <= n) {
    double& h = g.depth[outlet];
    volume = overland::normal_depth_drain_volume(h, ms.outlet_slope, dx, ms.roughness[outlet], dt, 1);
    if (volume > 0.0) {
      if (volume >= h * dx * dx)
        h = 0.0;  // the cell gives up all it holds
      else
        h -= volume / (dx * dx);
    }
  }

  // Unit discharges to m3/s.
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 0; i <= n; ++i) {
    g.qx[i] *= dx;
    g.qy[i] *= dx;
  }
  return volume;
}
