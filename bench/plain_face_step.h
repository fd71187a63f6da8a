// The plain explicit face loop without the stability control, the yardstick
// of what the control costs per sub-step.
#pragma once

#include "surface/explicit_routing.h"
#include "surface/overland_kernels.h"

namespace bench {

// The plain face loop without the stability control, for comparison: every
// face by the Manning law from the depths at the start, then every cell's
// update, over one step of s seconds (no celerity, crossing or drain time,
// no limiter).
inline void plain_face_step(const explicit_grid& g, double s) {
  const int n = g.cells;
  const double inv_dx = 1.0 / g.dx;
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 1; i <= n; ++i) {
    const double hi = g.depth[i];
    double qx = 0.0, qy = 0.0;
    if (hi >= g.retention[i]) {
      if (const int j = g.rightcon[i]; j != 0) {
        const double sf = overland::friction_slope(g.slope_x[i], hi, g.depth[j], inv_dx);
        qx = overland::plain_face_q(sf, hi, g.depth[j], g.retention[i], g.retention[j], g.roughness[i]);
      }
      if (const int j = g.belowcon[i]; j != 0) {
        const double sf = overland::friction_slope(g.slope_y[i], hi, g.depth[j], inv_dx);
        qy = overland::plain_face_q(sf, hi, g.depth[j], g.retention[i], g.retention[j], g.roughness[i]);
      }
    }
    g.qx[i] = qx;
    g.qy[i] = qy;
  }
  const double c = s * inv_dx;
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 1; i <= n; ++i)
    g.depth[i] += (g.qx[g.leftcon[i]] - g.qx[i] + g.qy[g.abovecon[i]] - g.qy[i]) * c;
}

}  // namespace bench
