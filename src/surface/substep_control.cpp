#include "surface/substep_control.h"

#include <algorithm>

#include "surface/explicit_routing.h"
#include "surface/substep_loop.h"

namespace overland {

// Three quarters of the bound at which a checkerboard of levels neither
// grows nor decays (all faces at once); the monotone bound in the passes of
// one direction, which the predictor-corrector's mean of two discharges
// needs to level out a checkerboard.
const double stable_share_all_faces = 3.0;
const double stable_share_one_direction = 2.0;

double equal_substep(double span, double stable, bool even, int& count) {
  count = 0;
  if (!(span > 0.0)) return 0.0;
  double n = stable >= span ? 1.0 : std::ceil(span / stable);
  // A share that would not be representable leaves the count to the caller's
  // too-small test.
  if (!(n < 2.0e9)) n = 2.0e9;
  int k = static_cast<int>(n);
  if (even && k % 2 != 0 && k < 2000000000) k += 1;
  count = k;
  return span / k;
}

void substep_work::size_for(int cells) {
  const std::size_t size = static_cast<std::size_t>(cells > 0 ? cells : 0) + 1;
  if (cross_x.size() < size) cross_x.assign(size, no_limit);
  if (cross_y.size() < size) cross_y.assign(size, no_limit);
  if (drain.size() < size) drain.assign(size, no_limit);
}

void cell_drain_times(const face_set& f, double* drain) {
  const int n = f.cells;
  const double area = f.dx * f.dx;
  const double w = f.width;
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 1; i <= n; ++i) {
    double out = 0.0;
    if (f.qx != nullptr) {
      if (f.qx[i] > 0.0) out += f.qx[i];
      const int l = f.leftcon[i];
      if (l != 0 && f.qx[l] < 0.0) out -= f.qx[l];
    }
    if (f.qy != nullptr) {
      if (f.qy[i] > 0.0) out += f.qy[i];
      const int a = f.abovecon[i];
      if (a != 0 && f.qy[a] < 0.0) out -= f.qy[a];
    }
    out *= w;
    if (i == f.outlet && f.outlet_q > 0.0) out += f.outlet_q;
    drain[i] = drain_time(f.depth[i] * area, out);
  }
}

double limit_faces(const face_set& f, const double* drain, double s) {
  const int n = f.cells;
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 1; i <= n; ++i) {
    if (f.qx != nullptr && f.qx[i] != 0.0) {
      const int up = f.qx[i] > 0.0 ? i : f.rightcon[i];
      f.qx[i] *= face_ratio(drain[up], f.cross_x != nullptr ? f.cross_x[i] : no_limit, s);
    }
    if (f.qy != nullptr && f.qy[i] != 0.0) {
      const int up = f.qy[i] > 0.0 ? i : f.belowcon[i];
      f.qy[i] *= face_ratio(drain[up], f.cross_y != nullptr ? f.cross_y[i] : no_limit, s);
    }
  }
  if (f.outlet >= 1 && f.outlet <= n) return face_ratio(drain[f.outlet], no_limit, s);
  return 1.0;
}

double clip_negative_depths(int n, double* depth, double area) {
  int negative = 0;
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells) reduction(+ : negative)
  for (int i = 1; i <= n; ++i) negative += depth[i] < 0.0;
  if (negative == 0) return 0.0;
  double made = 0.0;
  for (int i = 1; i <= n; ++i)
    if (depth[i] < 0.0) {
      made -= depth[i] * area;
      depth[i] = 0.0;
    }
  return made;
}

}  // namespace overland
