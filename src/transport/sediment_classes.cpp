/*
 * Computes water viscosity and grain fall speed from closed formulas, and sorts size classes into
 * fines and sands by diameter. No state is shared; fall speed takes its diameter in metres, the
 * split in millimetres.
 */
#include "transport/sediment_classes.h"

#include <cmath>

double water_kinematic_viscosity(double temp_c) {
  const double t = temp_c < 0.0 ? 0.0 : temp_c;
  const double e = 1.6012;
  return 7.125025025025025e-10 * std::pow(6005.52, e) * std::pow(1.0 + t / 6005.52, e) / std::pow(t + 45.28, e);
}

double particle_density(double spec_grav) { return spec_grav * 998.2 * 1000.0; }

double settling_velocity(double spec_grav, double diam_m, double nu) {
  if (diam_m > 1e-4) {
    const double dstar = std::pow((spec_grav - 1.0) * 9.81 / (nu * nu), 0.3333333) * diam_m;
    return (std::sqrt(1.0 + 0.0139 * dstar * dstar * dstar) - 1.0) * 8.0 * nu / diam_m;
  }
  return (spec_grav - 1.0) * 9.81 * diam_m * diam_m / (18.0 * nu);
}

class_split split_sediment_classes(const double* part_diam_mm, int n, double sand_size_mm) {
  class_split s;
  const std::size_t size = static_cast<std::size_t>(n > 0 ? n : 0) + 1;
  s.sand.assign(size, 0);
  s.sed_class.assign(size, 0);
  for (int c = 1; c <= n; ++c) {
    if (part_diam_mm[c] < sand_size_mm) {
      s.num_fine += 1;
    } else {
      s.sand[static_cast<std::size_t>(c)] = 1;
      s.num_sand += 1;
    }
  }
  // A second pass, because sands are placed after the final fine count. Diameters 0.01, 0.5 and
  // 0.03 with a sand size of 0.1 give num_fine 2 and sed_class 1, 3, 2.
  int fine = 0, sand = 0;
  for (int c = 1; c <= n; ++c) {
    if (s.sand[static_cast<std::size_t>(c)] == 0)
      s.sed_class[static_cast<std::size_t>(++fine)] = c;
    else
      s.sed_class[static_cast<std::size_t>(s.num_fine + ++sand)] = c;
  }
  return s;
}
