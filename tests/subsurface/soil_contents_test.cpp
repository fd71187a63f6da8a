// The soil contents the events rebuild: the contents a soil zone restarts
// from when the water table reaches the ground, the layered zone's surface
// content and a Richards column's root-zone saturation, against hand-worked
// cases.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "base/alloc.h"
#include "subsurface/infil_method.h"
#include "subsurface/richards_events.h"
#include "subsurface/soil_content.h"
#include "subsurface/soil_record.h"
#include "subsurface/soil_restart_contents.h"

namespace {

TEST(RedistributionRestart, ContentStaysInsideItsRange) {
  struct row {
    const char* name;
    double top_store, Z, C;  // cm
    double raw, theta;
    bool raised, lowered;
  };
  // theta_r 0.1, phi 0.4; the top layer 10 cm.
  const row rows[] = {
      {"inside", 2.5, 10.0, 10.0, 0.25, 0.25, false, false},
      {"below_residual", 0.5, 10.0, 10.0, 0.05, 0.11, true, false},
      {"above_porosity", 5.0, 10.0, 10.0, 0.5, 0.39, false, true},
      {"zone_deeper_than_top_layer", 3.0, 25.0, 10.0, 0.3, 0.3, false, false},
      {"zone_shallower_than_top_layer", 1.5, 5.0, 10.0, 0.3, 0.3, false, false},
      {"no_zone_depth_porosity", 0.0, 0.0, 10.0, 0.4, 0.4, false, false},
  };
  for (const row& r : rows) {
    const redistribution_content c = redistribution_restart_content(r.top_store, r.Z, r.C, 0.1, 0.4);
    EXPECT_DOUBLE_EQ(c.raw, r.raw) << r.name;
    EXPECT_DOUBLE_EQ(c.theta, r.theta) << r.name;
    EXPECT_EQ(c.raised, r.raised) << r.name;
    EXPECT_EQ(c.lowered, r.lowered) << r.name;
  }
}

TEST(LayeredRestart, LayersFromTheZoneKeptWithinResidualAndSaturated) {
  struct row {
    const char* name;
    double Z, top_store, low_store;  // cm; layers of 10 cm and 10 cm
    std::array<double, 3> theta;
  };
  const std::array<double, 3> sat{0.4, 0.45, 0.5}, res{0.05, 0.06, 0.07};
  const row rows[] = {
      {"dry_depth_saturated", 0.0, 0.0, 0.0, {0.4, 0.45, 0.5}},
      {"zone_in_first_layer", 5.0, 1.5, 0.0, {0.3, 0.45, 0.5}},
      {"zone_in_second_layer", 15.0, 3.0, 1.0, {0.3, 0.2, 0.5}},
      {"zone_below_both", 25.0, 3.0, 1.0, {0.3, 0.1, 0.1}},
      // Stores beyond what the layers hold, or below their residual water,
      // give contents at the layer's limits.
      {"above_saturation", 25.0, 6.0, 7.0, {0.4, 0.45, 0.5}},
      {"below_residual", 25.0, 0.1, 0.2, {0.05, 0.06, 0.07}},
  };
  for (const row& r : rows) {
    const std::array<double, 3> th = layered_restart_contents(r.Z, 10.0, 10.0, r.top_store, r.low_store, sat, res);
    for (std::size_t j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(th[j], r.theta[j]) << r.name << " layer " << j + 1;
  }
  // A second layer without thickness divides nothing.
  const std::array<double, 3> thin = layered_restart_contents(25.0, 10.0, 0.0, 3.0, 1.0, sat, res);
  EXPECT_DOUBLE_EQ(thin[1], 0.45);
  EXPECT_DOUBLE_EQ(thin[2], 0.45);
}

TEST(LayeredSurfaceContent, TopStoreOverTheFirstLayerOrPorosityWithoutDepth) {
  auto s = std::make_unique<soil_record>();
  s->infil = &infil_method_of(infil_type::layered);
  alloc_1d_double(s->surf_theta, 1, "surf_theta");
  alloc_1d_double(s->sm_depth, 1, "sm_depth");
  alloc_1d_double(s->sm_top_store, 1, "sm_top_store");
  alloc_1d_int(s->soiltype, 1, "soiltype");
  s->soil_param_table.resize(1);
  s->soil_param_table[0].values[7] = 0.5;    // layer 1 porosity
  s->soil_param_table[0].values[22] = 10.0;  // layer 1 thickness, cm
  s->sm_top_store[1] = 3.0;
  s->sm_depth[1] = 1e-17;  // the table at the ground
  EXPECT_DOUBLE_EQ(surface_content(*s, 1), 0.5);
  s->sm_depth[1] = 20.0;
  EXPECT_DOUBLE_EQ(surface_content(*s, 1), 0.3);
}

TEST(RichardsRootZone, SaturationOverTheSoilMoistureDepth) {
  auto s = std::make_unique<soil_record>();
  alloc_1d_int(s->numcells, 1, "numcells");
  alloc_2d_double(1, 4, s->THETA, "THETA");
  alloc_2d_double(1, 4, s->THETAS, "THETAS");
  alloc_2d_double(1, 4, s->DZ, "DZ");
  const double theta[] = {0.0, 0.2, 0.3, 0.4, 0.4};
  for (int j = 1; j <= 4; ++j) {
    s->THETA[1][j] = theta[j];
    s->THETAS[1][j] = 0.4;
    s->DZ[1][j] = 10.0;
  }
  s->numcells[1] = 4;  // nodes 1..3 above the table
  s->soil_moist_depth = 10.0;
  EXPECT_DOUBLE_EQ(richards_root_saturation(*s, 1), 0.5);  // the first node
  s->soil_moist_depth = 1000.0;
  EXPECT_DOUBLE_EQ(richards_root_saturation(*s, 1), 0.75);  // the whole column: (0.5 + 0.75 + 1) / 3
  s->numcells[1] = 1;
  EXPECT_DOUBLE_EQ(richards_root_saturation(*s, 1), 0.5);  // one node: its own saturation
  s->THETAS[1][1] = 0.0;
  EXPECT_DOUBLE_EQ(richards_root_saturation(*s, 1), 0.0);  // a node without porosity adds nothing
}

}  // namespace
