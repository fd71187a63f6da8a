/*
 * Turns stored water into water contents by dividing it by the depth that holds it, then brings
 * the result inside its bounds. The functions touch only their arguments; the first also reports
 * which bound was crossed.
 */
#include "subsurface/soil_restart_contents.h"

#include <algorithm>

redistribution_content redistribution_restart_content(double top_store, double Z, double C, double theta_r,
                                                      double phi) {
  redistribution_content r;
  r.raw = phi;
  if (Z > C)
    r.raw = top_store / C;
  else if (Z > 1e-16)
    r.raw = top_store / Z;
  r.theta = r.raw;
  // A raw content equal to a bound is kept. With theta_r 0.05, raw 0.03 becomes 0.06.
  if (r.raw < theta_r) {
    r.theta = theta_r + 0.01;
    r.raised = true;
  } else if (r.raw > phi) {
    r.theta = phi - 0.01;
    r.lowered = true;
  }
  return r;
}

std::array<double, 3> layered_restart_contents(double Z, double l1, double l2, double top_store, double low_store,
                                               const std::array<double, 3>& saturated,
                                               const std::array<double, 3>& residual) {
  std::array<double, 3> th = saturated;
  const double C = l1, D = l1 + l2;  // the bottoms of the first two layers
  if (Z > C) {
    th[0] = top_store / C;
    if (Z >= D) {
      // A second layer without thickness holds nothing to divide: saturated.
      th[1] = l2 > 0.0 ? low_store / l2 : saturated[1];
      th[2] = th[1];
    } else {
      // Only the wet part of layer two counts: l1 10, Z 15 and low_store 1.5 give 0.3.
      th[1] = low_store / (Z - C);
    }
  } else if (Z > 1e-16) {
    th[0] = top_store / Z;
  }
  for (std::size_t i = 0; i < 3; ++i) th[i] = std::min(std::max(th[i], residual[i]), saturated[i]);
  return th;
}
