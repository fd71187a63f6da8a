// The physics of the sediment size classes: the viscosity of water, the
// particle density and settling velocity of a class, and the split of the
// classes into fines and sands.
#pragma once

#include <vector>

// Kinematic viscosity of water at T degrees C (m2/s); T below 0 counts as 0.
double water_kinematic_viscosity(double temp_c);

// Density of the solids of a class of specific gravity G, grams per m3.
double particle_density(double spec_grav);

// Settling (fall) velocity, m/s, of a grain of specific gravity G and
// diameter d (m) in water of kinematic viscosity nu: Stokes' law up to
// d = 0.1 mm, the large-grain form with the dimensionless diameter above it.
double settling_velocity(double spec_grav, double diam_m, double nu);

// The fine/sand split of classes 1..n (entry 0 unused): a class whose
// diameter (mm) is below sand_size (mm) is fine. `sed_class` lists the
// fine classes first and then the sand classes, each in table order.
struct class_split {
  std::vector<int> sand;       // [0..n]: 1 sand, 0 fine
  std::vector<int> sed_class;  // [0..n]
  int num_fine = 0, num_sand = 0;
};
class_split split_sediment_classes(const double* part_diam_mm, int n, double sand_size_mm);
