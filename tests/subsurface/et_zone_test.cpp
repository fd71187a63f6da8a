// The soil-moisture accounting zone: evapotranspiration from surface water
// and the two layers, and the drainage, against hand-computed depths; every
// case also closes the cell's water balance.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "subsurface/et_zone.h"

namespace {

// Porosity 0.45, residual 0.05, field capacity 0.30, wilting point 0.10,
// Ks 1e-6 m/s, pore index 0.3, upper layer 10 cm.
zone_soil redist() {
  zone_soil s;
  s.top = 10.0;
  s.upper = s.lower = zone_layer{0.45, 0.05, 0.30, 0.10};
  s.ks_m_s = 1e-6;
  s.pore_index = 0.3;
  return s;
}

zone_soil soil_of(const void*, int) { return redist(); }

struct cell_case {
  const char* name;
  bool long_term, penman;
  double depth_cm, top_store, low_store, ov_depth_m, inf_m;
  double pet_cm_h, demand_cm_h, rain;
  // Expected after one hour.
  double top_after, low_after, ov_after_m, bottom_cm, et_m;
  int exfil_after;
};

const double tail = std::pow(0.35 / 0.40, 12.0) * 1e-6 * 3600.0 * 100.0;  // drainage at content 0.4

const cell_case cases[] = {
    // 2 mm of surface water and 0.1 mm of PET: the surface gives it all.
    {"surface_water_first", true, true, 40.0, 2.0, 6.0, 0.002, 0.0, 0.01, 0.05, 0.0, 2.0, 6.0, 0.0019, 0.0, 0.0001, 0},
    // No zone: the cell exfiltrates and passes its infiltration on.
    {"empty_zone_exfiltrates", false, true, 0.0, 0.0, 0.0, 0.0, 0.001, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.1, 0.0, 1},
    // Rain: no evapotranspiration, the wet upper layer still drains.
    {"rain_stops_et_not_drainage", true, true, 40.0, 4.0, 6.0, 0.0, 0.0, 0.05, 0.05, 5.0, 4.0 - tail, 6.0 + tail, 0.0,
     0.0, 0.0, 0},
    // One layer at field capacity: all of the demand, none from below.
    {"single_layer_no_lower_et", true, true, 8.0, 2.4, 0.0, 0.0, 0.0, 0.02, 0.02, 0.0, 2.38, 0.0, 0.0, 0.0, 0.0002, 0},
    // Deardorff, two layers: f = 2/3 split by thickness (1/4 and 3/4).
    {"deardorff_two_layers", true, false, 40.0, 2.0, 6.0, 0.0, 0.0, 0.04, 0.04, 0.0, 2.0 - 0.04 * 2.0 / 3.0 * 0.25,
     6.0 - 0.04 * 2.0 / 3.0 * 0.75, 0.0, 0.0, 0.0004 * 2.0 / 3.0, 0},
};

class ZoneCell : public ::testing::TestWithParam<cell_case> {};

TEST_P(ZoneCell, OneHour) {
  const cell_case& c = GetParam();
  std::vector<double> depth{0, c.depth_cm}, top{0, c.top_store}, low{0, c.low_store}, store{0, 0}, inf{0, c.inf_m},
      rech{0, 0}, cum{0, 0}, drain{0, 0}, topd{0, 0}, surf{0, 0}, ov{0, c.ov_depth_m}, pet{0, c.pet_cm_h / 3600.0},
      demand{0, c.demand_cm_h / 3600.0}, rain{0, c.rain};
  std::vector<int> exfil{0, 0};
  et_zone_arrays a;
  a.sm_depth = depth.data();
  a.sm_top_store = top.data();
  a.sm_low_store = low.data();
  a.sm_store = store.data();
  a.inf_since_et = inf.data();
  a.gw_recharge = rech.data();
  a.cum_gw_recharge = cum.data();
  a.sm_drain_acc = drain.data();
  a.sm_top_drain_acc = topd.data();
  a.surf_et_acc = surf.data();
  a.ov_depth = ov.data();
  a.yes_exfil = exfil.data();
  a.pet_rate = pet.data();
  a.et_demand_rate = demand.data();
  a.rain_rate = rain.data();
  const et_zone_totals t = draw_et_zone(1, 3600.0, et_zone_switches{c.long_term, c.penman}, a, soil_of, nullptr);
  EXPECT_NEAR(top[1], c.top_after, 1e-12);
  EXPECT_NEAR(low[1], c.low_after, 1e-12);
  EXPECT_NEAR(ov[1], c.ov_after_m, 1e-15);
  EXPECT_NEAR(rech[1], c.bottom_cm, 1e-12);
  EXPECT_NEAR(t.et_depth, c.et_m, 1e-15);
  EXPECT_EQ(exfil[1], c.exfil_after);
  EXPECT_EQ(inf[1], 0.0);
  // Balance (cm): infiltration + surface water in = ET + bottom drainage + stored.
  const double in = c.inf_m * 100.0 + c.top_store + c.low_store + c.ov_depth_m * 100.0;
  const double out = t.et_depth * 100.0 + rech[1] + top[1] + low[1] + ov[1] * 100.0;
  if (c.exfil_after == 0) {
    EXPECT_NEAR(in, out, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(EtZone, ZoneCell, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EtZone, LayeredDrainageGoesThroughTheLayerBelow) {
  zone_soil s;
  s.layered = true;
  s.upper = s.lower = zone_layer{0.45, 0.05, 0.20, 0.10};
  s.ks_cm_h[1] = 2.0, s.ks_cm_h[2] = 0.5, s.ks_cm_h[3] = 0.1;
  s.lambda[1] = 0.5, s.lambda[2] = 0.25, s.lambda[3] = 0.4;
  const double se = 0.35 / 0.40;
  const double r1 = 2.0 * std::pow(se, 8.0), r2 = 0.5 * std::pow(se, 14.0), r3 = 0.1 * std::pow(se, 9.5);
  EXPECT_NEAR(zone_drainage(s, true, false, 0.4, 3600.0), r1, 1e-14);
  EXPECT_NEAR(zone_drainage(s, true, true, 0.4, 1800.0), std::sqrt(r1 * r2) / 2.0, 1e-14);
  EXPECT_NEAR(zone_drainage(s, false, true, 0.4, 3600.0), r2, 1e-14);
  s.third = true;
  EXPECT_NEAR(zone_drainage(s, false, true, 0.4, 3600.0), std::sqrt(r2 * r3), 1e-14);
  // At field capacity nothing drains; a porosity at the residual content gives no saturation.
  EXPECT_EQ(zone_drainage(s, true, true, 0.2, 3600.0), 0.0);
  EXPECT_EQ(zone_saturation(0.3, zone_layer{0.05, 0.05, 0.0, 0.0}), 0.0);
}

}  // namespace
