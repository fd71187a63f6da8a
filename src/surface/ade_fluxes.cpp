// Face-discharge passes of the alternating-direction schemes. Each
// iteration writes only its own cell's face, so the passes run in parallel
// with results independent of the thread count.
#include "surface/ade_fluxes.h"

#include <algorithm>

#include "surface/explicit_routing.h"
#include "surface/substep_control.h"

namespace {

// Lake number of cell i, 0 outside the lakes (or for an unknown number).
inline int lake_of(const ade_face_grid& g, int i) {
  if (g.lake_of_cell == nullptr || g.lake_wse == nullptr) return 0;
  const int l = g.lake_of_cell[i];
  return l >= 1 && l <= g.lake_count ? l : 0;
}

// How cell i with depth h offers itself to a face.
inline ade::face_cell side_of(const ade_face_grid& g, int i, double h) {
  ade::face_cell c;
  c.depth = h;
  c.surface = g.elevation[i] + h;
  c.retention = g.retention[i];
  c.roughness = g.roughness[i];
  if (g.wetland_mask != nullptr) {
    const int w = g.wetland_mask[i];
    if (w >= 1 && w <= g.wetland_count) c.wetland = &g.wetlands[w];
  }
  const int lake = lake_of(g, i);
  if (lake > 0) {
    c.surface = g.lake_wse[lake];
    if (g.lake_depth_rule) {
      c.depth = g.lake_wse[lake] - g.elevation[i];
      c.lake_depth = true;
    }
  }
  return c;
}

// The faces of one direction; returns the fastest kinematic celerity.
double face_pass(const ade_face_grid& g, const double* h, const int* next, int dike_bit, double* q, double* cross,
                 const double* actual) {
  const int n = g.cells;
  q[0] = 0.0;
  double c_max = 0.0;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n)) reduction(max : c_max)
  for (int i = 1; i <= n; ++i) {
    double t = overland::no_limit;
    const int e = next[i];
    if (ade_face_closed(g, i, e, dike_bit))
      q[i] = 0.0;
    else if (!ade_face_in_lake(g, i, e))  // inside the lakes: the lake routing owns it
      q[i] = ade_face(g, i, e, h[i], h[e], c_max, t, actual == nullptr || ade_face_steep(g, i, e, actual));
    if (cross != nullptr) cross[i] = t;
  }
  return c_max;
}

}  // namespace

bool ade_face_in_lake(const ade_face_grid& g, int i, int e) { return lake_of(g, i) > 0 && lake_of(g, e) > 0; }

double ade_face_drop(const ade_face_grid& g, int i, int e, const double* h) {
  return side_of(g, i, h[i]).surface - side_of(g, e, h[e]).surface;
}

bool ade_face_steep(const ade_face_grid& g, int i, int e, const double* h) {
  return ade::steep_drop(ade_face_drop(g, i, e, h), g.dx);
}

double ade_face(const ade_face_grid& g, int i, int e, double hi, double he, double& c_max, double& cross,
                bool diffusion) {
  cross = overland::no_limit;
  const ade::face_cell a = side_of(g, i, hi);
  const ade::face_cell b = side_of(g, e, he);
  const double Q = ade::face_discharge(a, b, g.dx);
  if (Q == 0.0) return Q;
  const ade::face_cell& up = Q > 0.0 ? a : b;
  const double depth = up.lake_depth || up.wetland != nullptr ? up.depth : up.depth - up.retention;
  const double dH = a.surface - b.surface;
  c_max = std::max(c_max, ade::face_celerity(Q, depth, dH, diffusion, g.dx));
  // A face steep enough to size the sub-step needs no cap.
  if (!ade::steep_drop(dH, g.dx))
    cross = overland::crossing_time(Q, dH, g.dx * g.dx, overland::crossing_fraction_one_direction);
  return Q;
}

double ade_flux_x(const ade_face_grid& g, const double* h, const int* rightcon, double* qx, double* cross,
                  const double* actual) {
  return face_pass(g, h, rightcon, 2, qx, cross, actual);
}

double ade_flux_y(const ade_face_grid& g, const double* h, const int* belowcon, double* qy, double* cross,
                  const double* actual) {
  return face_pass(g, h, belowcon, 4, qy, cross, actual);
}
