// Water contents of the constituent columns' layers from the accounting-zone
// stores, by hand.
#include <gtest/gtest.h>

#include <vector>

#include "subsurface/soil_layers.h"
#include "test_support.h"

namespace {

// A 40 cm zone with a 10 cm upper layer holding 3 cm of water and 9 cm below;
// a 2 cm mixing layer; porosity 0.45; constituent layers of 0.02, 0.08 and
// 0.30 m.
layer_stores zone() {
  layer_stores s;
  s.top_store = 3.0;
  s.low_store = 9.0;
  s.D1 = 10.0;
  s.Ds = 40.0;
  s.Dm = 2.0;
  s.porosity = 0.45;
  s.surface = 100.0;
  return s;
}
const std::vector<double> L = {0.0, 0.02, 0.08, 0.30};

TEST(LayerMoisture, WithoutAWaterTableTheStoresOverTheirDepths) {
  const layer_stores s = zone();
  EXPECT_DOUBLE_EQ(layer_moisture(1, 3, s, L), 0.3);
  EXPECT_DOUBLE_EQ(layer_moisture(2, 3, s, L), 0.3);   // three layers: the upper store again
  EXPECT_DOUBLE_EQ(layer_moisture(2, 2, s, L), 0.3);   // 9 cm over 30 cm
  EXPECT_DOUBLE_EQ(layer_moisture(3, 3, s, L), 0.3);
  EXPECT_EQ(layer_moisture(4, 3, s, L), 0.0);
}

TEST(LayerMoisture, WaterTableAtTheSurfaceSaturatesEveryLayer) {
  layer_stores s = zone();
  s.water_table = true;
  s.elevgw = 100.0;
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(layer_moisture(j, 3, s, L), 0.45) << j;
  // 5 cm down: the mixing layer holds its share of the upper store, layer 2
  // is saturated below 5 cm: (0.08 x 3 / 10 + 0.05 x 0.45) / 0.08.
  s.elevgw = 99.95;
  EXPECT_DOUBLE_EQ(layer_moisture(1, 3, s, L), 0.3);
  EXPECT_NEAR(layer_moisture(2, 3, s, L), (0.024 + 0.05 * 0.45) / 0.08, 1e-12);
  // Layer 3 reaches to 40 cm, the table at 5 cm lies above its top (10 cm): saturated.
  EXPECT_EQ(layer_moisture(3, 3, s, L), 0.45);
}

TEST(DistributeSoilLayers, WithoutAWaterTableNoLayerIsSaturated) {
  soil_params soil;
  soil.values[7] = 0.45;
  soil.values[8] = 0.40;
  soil.values[22] = 10.0;
  soil.values[23] = 30.0;
  layer_stores s = zone();
  std::vector<double> out(4, -1.0);
  const std::vector<double> two = {0.0, 0.10, 0.30};
  distribute_soil_layers(s, soil, 2, two, out);
  EXPECT_DOUBLE_EQ(out[1], 0.3);  // 3 cm over 10 cm, the table 41 cm down
  EXPECT_DOUBLE_EQ(out[2], 0.3);  // 9 cm over 30 cm
  distribute_soil_layers(s, soil, 3, L, out);
  EXPECT_DOUBLE_EQ(out[1], 3.0 / 10.0);
  EXPECT_DOUBLE_EQ(out[2], 3.0 / 10.0);
  EXPECT_DOUBLE_EQ(out[3], 0.3);
  // The table at the surface: the porosities of soil layers 1 and 2.
  s.water_table = true;
  s.elevgw = 100.0;
  distribute_soil_layers(s, soil, 3, L, out);
  EXPECT_EQ(out[1], 0.45);
  EXPECT_EQ(out[2], 0.45);
  EXPECT_EQ(out[3], 0.40);
}

}  // namespace
