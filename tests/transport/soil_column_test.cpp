// The constituent soil column against hand values: layer geometry from the
// depth cards, the dissolved fraction, first-order loss, transport through
// the layers (whose mass balance must close), and the nutrient pool map.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "subsurface/soil_record.h"
#include "transport/soil_column.h"
#include "transport/soil_contam_step.h"
#include "transport/soil_layer_geometry.h"

namespace {

TEST(SoilColumn, LayersFromTheDepthCards) {
  struct row {
    infil_type method;
    soil_depths cards;  // D, T, M in cm as given
    int count;
    std::array<double, 4> thickness, bottom;
  };
  const row rows[] = {
      // Three layers: the mixing layer, down to T, down to D.
      {infil_type::redist, {100, 30, 10}, 3, {0, 0.1, 0.2, 0.7}, {0, 0.1, 0.3, 1.0}},
      // No mixing depth: M = T, two layers.
      {infil_type::redist, {60, 30, 0}, 2, {0, 0.3, 0.3, 0}, {0, 0.3, 0.6, 0}},
      // Neither T nor M: both become D; one layer, the second bottom on the first.
      {infil_type::redist, {40, 0, 0}, 1, {0, 0.4, 0, 0}, {0, 0.4, 0.4, 0}},
      // T = D but a thinner mixing layer: two layers, the second down to D.
      {infil_type::redist, {50, 50, 20}, 2, {0, 0.2, 0.3, 0}, {0, 0.2, 0.5, 0}},
      // Green-Ampt: one layer, the mixing layer.
      {infil_type::green_ampt, {40, 30, 5}, 1, {0, 0.05, 0, 0}, {0, 0.05, 0, 0}},
  };
  for (const row& r : rows) {
    const soil_depths d = settle_depths(r.cards, r.method);
    const int count = soil_layer_count(d, r.method, 0);
    EXPECT_EQ(count, r.count) << r.cards.moist << " " << r.cards.top << " " << r.cards.mixing;
    const soil_layer_set s = uniform_soil_layers(d, r.method, count);
    for (std::size_t k = 1; k <= 3; ++k) {
      EXPECT_NEAR(s.thickness[k], r.thickness[k], 1e-12) << k;
      EXPECT_NEAR(s.bottom[k], r.bottom[k], 1e-12) << k;
    }
  }
  // Layered soils count a mixing layer; Richards keeps what it has.
  EXPECT_EQ(soil_layer_count({40, 0, 0}, infil_type::layered, 0), 2);
  EXPECT_EQ(soil_layer_count({40, 0, 5}, infil_type::layered, 0), 3);
  EXPECT_EQ(soil_layer_count({40, 0, 5}, infil_type::richards, 0), 0);
}

TEST(SoilColumn, LayeredSoilTypeGivesTwoOrThreeLayers) {
  soil_params soil;
  soil.values[22] = 30.0;  // first layer, cm
  soil.values[23] = 50.0;  // second layer, cm
  soil.values[7] = 0.4;
  soil.values[8] = 0.3;
  const soil_layer_set three = layered_soil_layers(10.0, soil);
  EXPECT_EQ(three.count, 3);
  EXPECT_NEAR(three.thickness[1], 0.1, 1e-12);
  EXPECT_NEAR(three.thickness[2], 0.2, 1e-12);
  EXPECT_NEAR(three.thickness[3], 0.5, 1e-12);
  EXPECT_NEAR(three.bottom[3], 0.8, 1e-12);
  // The mixing depth must lie inside soil layer 1; otherwise the two soil layers.
  for (double m : {0.0, 30.0, 45.0}) {
    const soil_layer_set two = layered_soil_layers(m, soil);
    EXPECT_EQ(two.count, 2) << m;
    EXPECT_NEAR(two.thickness[1], 0.3, 1e-12);
    EXPECT_NEAR(two.thickness[2], 0.5, 1e-12);
  }
  // Porosity: soil layer 1 for the mixing layer and the rest of layer 1.
  EXPECT_DOUBLE_EQ(layered_soil_porosity(soil, 3, 2), 0.4);
  EXPECT_DOUBLE_EQ(layered_soil_porosity(soil, 2, 2), 0.3);
  EXPECT_DOUBLE_EQ(layered_soil_porosity(soil, 3, 3), 0.3);
}

TEST(SoilColumn, DissolvedFractionAndLoss) {
  struct row {
    double theta, kd, fraction;
  };
  const row rows[] = {
      {0.3, 0.0, 1.0},                           // no sorption: all of it in the water
      {0.3, 1.0, 0.3 / (0.7 * 2.65 + 0.3)},      // 0.13921
      {0.0, 0.0, 0.0},                           // no water, no sorption: nothing dissolved, no division by 0
      {0.0, 5.0, 0.0},                           // dry layer
      {1.0, 50.0, 1.0},                          // saturated, no solids
  };
  for (const row& r : rows) {
    const double f = dissolved_fraction(r.theta, r.kd);
    EXPECT_NEAR(f, r.fraction, 1e-12) << r.theta << " " << r.kd;
    EXPECT_TRUE(std::isfinite(f));
  }
  // Loss f M k dt, never more than the dissolved part f M.
  EXPECT_NEAR(soil_layer_loss(0.5, 100.0, 1e-5, 600.0), 0.5 * 100.0 * 6e-3, 1e-12);
  EXPECT_DOUBLE_EQ(soil_layer_loss(0.5, 100.0, 1e-3, 3600.0), 50.0);
  EXPECT_DOUBLE_EQ(soil_layer_loss(1.0, -4.0, 1e-3, 60.0), 0.0);
  // 79.5 g in 0.1 m of soil of porosity 0.4 under a 10 m cell: 5 mg/kg.
  EXPECT_NEAR(soil_layer_concentration(79.5, 0.4, 0.1, 10.0), 5.0, 1e-12);
  EXPECT_DOUBLE_EQ(soil_layer_concentration(3.0, 1.0, 0.1, 10.0), 0.0);
}

double total(const soil_cell_layers& c) { return c.mass[1] + c.mass[2] + c.mass[3]; }

soil_cell_layers three_layers() {
  soil_cell_layers c;
  c.layers = 3;
  c.thickness = {0, 0.1, 0.2, 0.7};
  c.porosity = {0, 0.4, 0.4, 0.4};
  c.theta = {0, 0.3, 0.25, 0.2};
  c.mass = {0, 100.0, 50.0, 10.0};
  c.factor = {0, 0.5, 1.0, 1.0};
  return c;
}

TEST(SoilColumn, DrainageCarriesTheDissolvedMassDown) {
  // Layer 1 holds 0.03 m of water and drains 0.003 m: a tenth of its
  // dissolved 50 g goes down; layer 2 (0.05 m) passes 0.01 m: a fifth of 50 g;
  // layer 3 (0.14 m) 0.014 m: a tenth of its 10 g leaves into groundwater.
  soil_cell_layers c = three_layers();
  soil_cell_water w;
  w.mobile = true;
  w.drain = {0, 0.003, 0.01, 0.014};
  const soil_cell_flux f = soil_column_transport(c, w, {2.0, 7.0}, 10.0, false);
  EXPECT_NEAR(f.bottom, 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(f.surface_up, 0.0);
  EXPECT_NEAR(c.mass[1], 100.0 + 7.0 - 2.0 - 5.0, 1e-12);
  EXPECT_NEAR(c.mass[2], 50.0 + 5.0 - 10.0, 1e-12);
  EXPECT_NEAR(c.mass[3], 10.0 + 10.0 - 1.0, 1e-12);
}

TEST(SoilColumn, ColumnBalanceClosesInEveryWaterState) {
  struct row {
    const char* what;
    bool mobile, exfiltrating, static_conc;
    double up_volume;
    std::array<double, 4> drain;
    double gw_conc;
  };
  const row rows[] = {
      {"drained beyond the water held", true, false, false, 0.0, {0, 1.0, 2.0, 5.0}, 0.0},
      {"rising water table", true, true, false, 0.4, {0, 0, 0, 0}, 3.0},
      {"risen more than the layers hold", true, true, false, 50.0, {0, 0, 0, 0}, 0.5},
      {"no water movement (Green-Ampt)", false, false, false, 0.0, {0, 0.01, 0.01, 0.01}, 2.0},
  };
  for (const row& r : rows) {
    soil_cell_layers c = three_layers();
    const double before = total(c);
    soil_cell_water w;
    w.mobile = r.mobile;
    w.exfiltrating = r.exfiltrating;
    w.up_volume = r.up_volume;
    w.drain = r.drain;
    w.gw_conc = r.gw_conc;
    const soil_cell_surface s{3.0, 1.5};
    const soil_cell_flux f = soil_column_transport(c, w, s, 10.0, r.static_conc);
    // After = before + infiltration - mixing - surface outflow - bottom outflow.
    EXPECT_NEAR(total(c), before + 1.5 - 3.0 - f.surface_up - f.bottom, 1e-9) << r.what;
    for (std::size_t k = 1; k <= 3; ++k) EXPECT_GE(c.mass[k], -1e-12) << r.what << " layer " << k;
    if (!r.mobile) {
      EXPECT_DOUBLE_EQ(f.bottom, 0.0) << r.what;
      EXPECT_DOUBLE_EQ(f.surface_up, 0.0) << r.what;
    }
    if (r.exfiltrating) {
      EXPECT_NEAR(f.bottom, -r.gw_conc * r.up_volume, 1e-12) << r.what;
    }
  }
}

TEST(SoilColumn, StaticConcentrationsKeepTheMassesButReportTheFluxes) {
  soil_cell_layers c = three_layers();
  soil_cell_water w;
  w.mobile = true;
  w.drain = {0, 0.003, 0.01, 0.014};
  const soil_cell_flux f = soil_column_transport(c, w, {2.0, 7.0}, 10.0, true);
  EXPECT_NEAR(f.bottom, 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(total(c), 160.0);
}

TEST(SoilColumn, NutrientPoolsAndSpeciesMapBothWays) {
  const int first = 4;  // three contaminants before the nutrients
  struct row {
    int c;
    bool to_soil;
    int result;
  };
  const row rows[] = {
      {2, false, 2},           {2, true, 2},              // a contaminant maps to itself
      {first + 2, false, first + 2},                      // ammonium pool <-> ammonium species
      {first + 3, false, first + 1},                      // nitrate pool -> nitrate species
      {first + 1, true, first + 3},                       // nitrate species -> nitrate pool
      {first + 0, false, -1},  {first + 6, true, -1},     // no counterpart
      {first + 4, true, first + 10},                      // organic phosphorus -> its pool
      {first + 12, false, -1}, {first + 13, false, first + 13},  // past the 13 entries
  };
  for (const row& r : rows) EXPECT_EQ(map_vok_species(first, r.c, r.to_soil), r.result) << r.c << " " << r.to_soil;
}

}  // namespace
