// Size-class physics against hand values: the viscosity of water, Stokes'
// law and the large-grain settling form, and the fine/sand split.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "transport/sediment_classes.h"

namespace {

TEST(SedimentClasses, ViscosityOfWater) {
  struct row {
    double temp, nu;
  };
  // Below 0 C the water counts as 0 C.
  for (const row& r : {row{0.0, 1.78470e-6}, row{20.0, 9.98821e-7}, row{-5.0, 1.78470e-6}})
    EXPECT_NEAR(water_kinematic_viscosity(r.temp), r.nu, 1e-11) << r.temp;
}

TEST(SedimentClasses, SettlingVelocityStokesUpToATenthOfAMillimetre) {
  const double nu = water_kinematic_viscosity(20.0);
  struct row {
    double g, d_mm, w;
  };
  // Stokes: (G - 1) g d^2 / (18 nu); above 0.1 mm the large-grain form
  // (sqrt(1 + 0.0139 D*^3) - 1) 8 nu / d with D* = ((G - 1) g / nu^2)^(1/3) d.
  const row rows[] = {
      {2.65, 0.1, 1.65 * 9.81 * 1e-8 / (18.0 * nu)},  // the boundary diameter takes Stokes' law
      {2.65, 0.01, 1.65 * 9.81 * 1e-10 / (18.0 * nu)},
      {2.65, 0.11, 0.0101880133},
      {2.65, 0.5, 0.0703619586},  // D* = 12.658
  };
  for (const row& r : rows) EXPECT_NEAR(settling_velocity(r.g, r.d_mm / 1000.0, nu), r.w, 1e-9) << r.d_mm;
  EXPECT_DOUBLE_EQ(particle_density(2.65), 2.65 * 998.2 * 1000.0);
}

TEST(SedimentClasses, FinesFirstThenSandInTableOrder) {
  struct row {
    std::vector<double> diam;  // entry 0 unused
    double sand_size;
    std::vector<int> sand, order;
    int fine;
  };
  const row rows[] = {
      {{0, 0.05, 0.5, 0.03}, 0.1, {0, 0, 1, 0}, {0, 1, 3, 2}, 2},
      {{0, 0.05, 0.5, 0.03}, 0.0, {0, 1, 1, 1}, {0, 1, 2, 3}, 0},  // sand_size 0: all sand
      {{0, 0.5, 0.1, 0.02}, 0.1, {0, 1, 1, 0}, {0, 3, 1, 2}, 1},   // a class at sand_size is sand
  };
  for (const row& r : rows) {
    const class_split s = split_sediment_classes(r.diam.data(), 3, r.sand_size);
    EXPECT_EQ(s.sand, r.sand);
    EXPECT_EQ(s.sed_class, r.order);
    EXPECT_EQ(s.num_fine, r.fine);
    EXPECT_EQ(s.num_sand, 3 - r.fine);
  }
}

}  // namespace
