#include "subsurface/soil_hot_bounds.h"

#include <algorithm>
#include <cmath>

#include "subsurface/green_ampt.h"
#include "subsurface/soil_record.h"

double richards_column_depth_cm(const soil_record& soil, std::size_t cell) {
  if (!soil.DZ || cell >= soil.DZ.rows()) return 0.0;
  const std::size_t nodes = soil.DZ.cols();
  double depth = 0.0, thickest = 0.0;
  for (std::size_t j = 1; j < nodes; ++j) {
    const double dz = soil.DZ[cell][j];
    if (!(dz > 0.0) || !std::isfinite(dz)) continue;
    depth += dz;
    thickest = std::max(thickest, dz);
  }
  return depth + thickest;
}

double most_green_ampt_infiltration_m(double ksat, double deficit_head, double seconds) {
  const double k_t = std::max(ksat, 0.0) * std::max(seconds, 0.0);
  if (!(k_t > 0.0) || !(deficit_head > 0.0)) return k_t;
  // F = G ln(1 + F/G) + K t, solved as the step does, from nothing.
  const green_ampt::newton_result n =
      green_ampt::solve_cumulative(0.0, deficit_head, k_t, 0.001, 1e-9, green_ampt::stop_test::after_update, 200);
  // A solve that did not settle bounds it by K t + sqrt(2 G K t) doubled.
  const double fallback = 2.0 * (k_t + std::sqrt(2.0 * deficit_head * k_t));
  return n.converged && std::isfinite(n.F) ? std::max(n.F, 0.0) : fallback;
}

double most_transit_depth_m(double ground, double aquifer_bottom) {
  const double depth = ground - aquifer_bottom;
  return std::isfinite(depth) ? std::max(depth, 1.0) : 1.0;
}
