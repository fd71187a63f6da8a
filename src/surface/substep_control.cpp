/*
 * Sizes the sub-steps of the overland schemes and keeps a cell from giving away more than it
 * holds. Within a sub-step, drain times are taken from the unscaled faces, then the faces are
 * scaled by them, and depths left below zero are clipped after the update. The drain times must
 * come first, because the scaling overwrites the discharges they are summed from.
 */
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

// With span 10 and stable 4 the count is ceil(2.5) = 3, a step of 3.33 s; with even it becomes 4,
// a step of 2.5 s.
double equal_substep(double span, double stable, bool even, int& count) {
  count = 0;
  if (!(span > 0.0)) return 0.0;
  // An infinite stable step, when nothing moves, takes the first branch and gives one step.
  double n = stable >= span ? 1.0 : std::ceil(span / stable);
  // A share that would not be representable leaves the count to the caller's
  // too-small test.
  if (!(n < 2.0e9)) n = 2.0e9;
  int k = static_cast<int>(n);
  // The cap itself is even, so adding one cannot overflow the int.
  if (even && k % 2 != 0 && k < 2000000000) k += 1;
  count = k;
  return span / k;
}

void substep_work::size_for(int cells) {
  // One extra entry because cells count from 1. The arrays only grow, and entries already there
  // keep their old values.
  const std::size_t size = static_cast<std::size_t>(cells > 0 ? cells : 0) + 1;
  if (cross_x.size() < size) cross_x.assign(size, no_limit);
  if (cross_y.size() < size) cross_y.assign(size, no_limit);
  if (drain.size() < size) drain.assign(size, no_limit);
}

void substep_work::size_explicit_for(int cells) {
  const std::size_t size = static_cast<std::size_t>(cells > 0 ? cells : 0) + 1;
  if (drain.size() < size) drain.assign(size, no_limit);
  if (raw_x.size() < size) raw_x.assign(size, 0.0);
  if (raw_y.size() < size) raw_y.assign(size, 0.0);
  if (cross_volume_x.size() < size) cross_volume_x.assign(size, no_limit);
  if (cross_volume_y.size() < size) cross_volume_y.assign(size, no_limit);
  if (start_depth.size() < size) start_depth.assign(size, 0.0);
  if (limited_mark.size() < size) limited_mark.assign(size, 0);
}

void cell_drain_times(const face_set& f, double* drain) {
  const int n = f.cells;
  const double area = f.dx * f.dx;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
  for (int i = 1; i <= n; ++i) drain[i] = drain_time(f.depth[i] * area, cell_outflow(f, i));
}

double limit_faces(const face_set& f, const double* drain, double s) {
  const int n = f.cells;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
  for (int i = 1; i <= n; ++i) {
    if (f.qx != nullptr && f.qx[i] != 0.0) {
      // A negative discharge comes out of the neighbour, so that cell's drain time applies. A cell
      // holding 4 m3 with an outflow of 2 m3/s drains in 2 s; over s = 5 its outgoing faces are
      // scaled by at most 0.4, and it gives no more than 4 m3.
      const int up = f.qx[i] > 0.0 ? i : f.rightcon[i];
      f.qx[i] *= face_ratio(drain[up], f.cross_x != nullptr ? f.cross_x[i] : no_limit, s);
    }
    if (f.qy != nullptr && f.qy[i] != 0.0) {
      const int up = f.qy[i] > 0.0 ? i : f.belowcon[i];
      f.qy[i] *= face_ratio(drain[up], f.cross_y != nullptr ? f.cross_y[i] : no_limit, s);
    }
  }
  // The outlet's discharge is not a face and is not scaled here; the caller applies the ratio.
  if (f.outlet >= 1 && f.outlet <= n) return face_ratio(drain[f.outlet], no_limit, s);
  return 1.0;
}

double clip_negative_depths(int n, double* depth, double area) {
  int negative = 0;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n)) reduction(+ : negative)
  for (int i = 1; i <= n; ++i) negative += depth[i] < 0.0;
  // The parallel pass only counts; the volume is summed serially, so it does not depend on the
  // number of threads.
  if (negative == 0) return 0.0;
  return clip_depths_in_order(n, depth, area);
}

double clip_depths_in_order(int n, double* depth, double area) {
  double made = 0.0;
  for (int i = 1; i <= n; ++i)
    if (depth[i] < 0.0) {
      made -= depth[i] * area;
      depth[i] = 0.0;
    }
  return made;
}

}  // namespace overland
