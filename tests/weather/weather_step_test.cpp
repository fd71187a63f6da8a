// The frozen ground index, snowmelt and the hourly basin-average line,
// against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "run/exchange_steps.h"
#include "run/weather_view_of.h"
#include "weather/snowmelt.h"
#include "weather/weather_averages.h"
#include "weather/weather_steps.h"

namespace {

TEST(FrozenGround, FollowsItsRecurrenceHourByHour) {
  // Three cells: bare ground at -10 C, 10 cm of snow water at -10 C (the
  // snow insulates), and a cell in a channel lake that is left alone.
  std::vector<double> cfgi{0.0, 0.0, 0.0, 5.0}, swe{0.0, 0.0, 0.10, 0.0};
  std::vector<int> lake{0, 0, 0, 1};
  lake_cells lakes;
  lakes.lake_mask = lake.data();
  double bare = 0.0, snowy = 0.0;
  for (int hour = 0; hour < 3; ++hour) {
    update_cfgi(3, -10.0, swe.data(), lakes, cfgi.data());
    bare = 0.99875 * bare + 10.0 / 24.0;
    snowy = 0.99875 * snowy + 10.0 / 24.0 * std::exp(-0.4 * 0.08 * 10.0);
    EXPECT_NEAR(cfgi[1], bare, 1e-14);
    EXPECT_NEAR(cfgi[2], snowy, 1e-14);
  }
  EXPECT_NEAR(cfgi[1], (1.0 + 0.99875 + 0.99875 * 0.99875) * 10.0 / 24.0, 1e-14);
  EXPECT_EQ(cfgi[3], 5.0);
  // A thaw: K = 0.5, and the index never drops below 0.
  struct thaw_case {
    double cfgi, t, snow_cm, expected;
  } cases[] = {
      {10.0, 12.0, 0.0, 0.99875 * 10.0 - 0.5},
      {10.0, 12.0, 4.0, 0.99875 * 10.0 - 0.5 * std::exp(-0.4 * 0.5 * 4.0)},
      {0.2, 24.0, 0.0, 0.0},
      {0.0, 0.0, 0.0, 0.0},
  };
  for (const thaw_case& c : cases) EXPECT_NEAR(next_cfgi(c.cfgi, c.t, c.snow_cm), c.expected, 1e-14) << c.t;
}

TEST(Snowmelt, MeltDepthByHand) {
  // 5 C, 80 %, 1000 mb, 3 m/s over an hour:
  // es = exp(-4278.6 / 247.8), longwave = 4.956e-9 x 278.15^4, w = 0.00216.
  const double es = std::exp(-4278.6 / 247.8), lw = 4.956e-9 * std::pow(278.15, 4.0), w = 0.00216;
  const double energy = lw - 27.0 + (es * 2.749e8 * 0.8 - 6.11) * 600.0 * w + 1000.0 * 0.00061 * 600.0 * w * 5.0;
  const melt_weather air{5.0, 80.0, 1000.0, 3.0};
  EXPECT_NEAR(melt_depth(air, melt_constants{}, 0.0, 3600.0), energy / 80.0 * 3600.0 / 360000.0, 1e-15);
  EXPECT_NEAR(melt_depth(air, melt_constants{}, 0.0, 3600.0), 0.000967493362117361, 1e-12);
  // Rain heat adds rain (mm/h) / 10 x T; cold air melts nothing.
  EXPECT_NEAR(melt_depth(air, melt_constants{}, 2.0 / 10.0 * 5.0, 3600.0) - melt_depth(air, melt_constants{}, 0.0, 3600.0),
              1.0 / 80.0 * 3600.0 / 360000.0, 1e-15);
  EXPECT_EQ(melt_depth(melt_weather{-20.0, 50.0, 1000.0, 1.0}, melt_constants{}, 0.0, 3600.0), 0.0);
}

TEST(Snowmelt, ACellLosesNoMoreSnowThanItHolds) {
  // A warm wet windy hour with rain melts about 18 mm: the cell with 1 mm
  // gives exactly 1 mm to its surface water, the cell with 50 mm keeps snow,
  // the lake cell is left alone.
  const melt_weather air{20.0, 90.0, 1000.0, 10.0};
  std::vector<double> swe{0.0, 0.001, 0.05, 0.02}, depth{0.0, 0.002, 0.0, 0.0}, rain{0.0, 10.0, 10.0, 10.0};
  std::vector<int> olake{0, 0, 0, 3};
  lake_cells lakes;
  lakes.oland_lake_new = olake.data();
  const double m = melt_depth(air, melt_constants{}, 10.0 / 10.0 * 20.0, 3600.0);
  ASSERT_GT(m, 0.005);
  double melted = 0.0;
  EXPECT_TRUE(melt_snow(3, air, melt_constants{}, 3600.0, rain.data(), lakes, swe.data(), depth.data(), &melted));
  EXPECT_EQ(swe[1], 0.0);
  EXPECT_DOUBLE_EQ(depth[1], 0.003);
  EXPECT_DOUBLE_EQ(swe[2], 0.05 - m);
  EXPECT_DOUBLE_EQ(depth[2], m);
  EXPECT_EQ(swe[3], 0.02);
  EXPECT_EQ(depth[3], 0.0);
  EXPECT_DOUBLE_EQ(melted, 0.001 + m);
  // Once the last snow is gone the step reports none left.
  std::vector<double> thin{0.0, 0.0001};
  std::vector<double> wet{0.0, 0.0};
  EXPECT_FALSE(melt_snow(1, air, melt_constants{}, 3600.0, nullptr, lake_cells{}, thin.data(), wet.data()));
}

TEST(BasinAverages, CellsOutsideTheLakesOnly) {
  // Three redistribution cells with a 40 cm zone and a 10 cm upper layer;
  // cell 3 lies in a channel lake. Cell 2 has no zone left (its porosity
  // stands for its content) and so counts in neither layer.
  auto ms = init_model_state();
  model_state& m = *ms;
  m.num_cells = 3;
  m.infil = &infil_method_of(infil_type::redist);
  m.top_layer_depth = 10.0;
  for (auto* a : {&m.inf_rate, &m.gw_recharge, &m.surf_theta, &m.sm_depth, &m.sm_top_store, &m.sm_low_store,
                  &m.soil_porosity, &m.pet_rate, &m.cfgi_cell})
    alloc_1d_double(*a, 3, "test");
  alloc_1d_int(m.lake_mask, 3, "lake_mask");
  m.chan_lakes_on = 1;
  m.lake_mask[3] = 1;
  const double inf[] = {0, 1.0, 3.0, 100.0}, depth[] = {0, 40.0, 0.0, 40.0}, top[] = {0, 2.0, 0.0, 4.0},
               low[] = {0, 9.0, 0.0, 9.0}, por[] = {0, 0.4, 0.5, 0.4}, cfgi[] = {0, 2.0, 4.0, 50.0};
  for (int i = 1; i <= 3; ++i) {
    m.inf_rate[i] = inf[i];
    m.gw_recharge[i] = 0.1 * i;
    m.sm_depth[i] = depth[i];
    m.sm_top_store[i] = top[i];
    m.sm_low_store[i] = low[i];
    m.soil_porosity[i] = por[i];
    m.pet_rate[i] = 1e-5 * i;
    m.cfgi_cell[i] = cfgi[i];
  }
  basin_hour b = basin_averages(view_of_weather(m));
  EXPECT_EQ(b.cells, 2);
  EXPECT_DOUBLE_EQ(b.inf_rate, 2.0);
  EXPECT_DOUBLE_EQ(b.bottom_drain, 0.15);
  EXPECT_DOUBLE_EQ(m.surf_theta[1], 0.2);
  EXPECT_DOUBLE_EQ(m.surf_theta[2], 0.5);
  EXPECT_DOUBLE_EQ(b.theta, 0.35);
  EXPECT_DOUBLE_EQ(b.layer1, 0.2);
  EXPECT_DOUBLE_EQ(b.layer2, 0.3);
  EXPECT_DOUBLE_EQ(b.pet, 1.5e-5 * 3600.0);
  EXPECT_DOUBLE_EQ(b.cfgi, 3.0);
  // Every cell in a lake: zeros, and 999.99 for the layers.
  m.lake_mask[1] = m.lake_mask[2] = 1;
  b = basin_averages(view_of_weather(m));
  EXPECT_EQ(b.cells, 0);
  EXPECT_EQ(b.theta, 0.0);
  EXPECT_EQ(b.inf_rate, 0.0);
  EXPECT_EQ(b.layer1, 999.99);
  EXPECT_EQ(b.layer2, 999.99);
}

TEST(WeatherRows, FrozenGroundAndMeltFollowOnlyAnHourTaken) {
  // Two cells under snow at +5 C. A pass whose weather clock is not due
  // clears what an earlier pass left, so neither the frozen ground nor the
  // melt between events runs on it.
  auto ms = init_model_state();
  model_state& m = *ms;
  m.num_cells = 2;
  for (auto* a : {&m.cfgi_cell, &m.snow_swe, &m.ov_depth}) alloc_1d_double(*a, 2, "test");
  m.snow_swe[1] = 0.05;
  m.snow_swe[2] = 0.0001;
  m.cfgi_cell[1] = m.cfgi_cell[2] = 10.0;
  m.snow_present = 1;
  m.hmet_values.air_temp = 5.0;
  m.hmet_values.rel_humidity = 80.0;
  m.hmet_values.air_pressure = 1000.0;
  m.hmet_values.wind_speed = 3.0;
  m.hmet_step_taken_s = 3600.0;
  m.hmet_hour_read = 1;
  hmet_step(view_of_weather(m));  // not a long-term run: never due
  EXPECT_EQ(m.hmet_step_taken_s, -1.0);
  EXPECT_EQ(m.hmet_hour_read, 0);
  frozen_ground_step(view_of_weather(m));
  melt_snow_between_events(m);
  EXPECT_EQ(m.cfgi_cell[1], 10.0);
  EXPECT_EQ(m.snow_swe[1], 0.05);

  // An hour taken: the index follows the hour; during an event the snow
  // waits, between events it melts into the surface water, no cell giving
  // more than it holds.
  m.hmet_step_taken_s = 3600.0;
  frozen_ground_step(view_of_weather(m));
  EXPECT_DOUBLE_EQ(m.cfgi_cell[1], next_cfgi(10.0, 5.0, 5.0));
  EXPECT_DOUBLE_EQ(m.cfgi_cell[2], next_cfgi(10.0, 5.0, 0.01));
  m.event_in_progress = 1;
  melt_snow_between_events(m);
  EXPECT_EQ(m.snow_swe[1], 0.05);
  m.event_in_progress = 0;
  melt_snow_between_events(m);
  const double melt = melt_depth({5.0, 80.0, 1000.0, 3.0}, melt_constants{}, 0.0, 3600.0);
  ASSERT_GT(melt, 0.0001);
  EXPECT_DOUBLE_EQ(m.snow_swe[1], 0.05 - melt);
  EXPECT_DOUBLE_EQ(m.ov_depth[1], melt);
  EXPECT_EQ(m.snow_swe[2], 0.0);
  EXPECT_DOUBLE_EQ(m.ov_depth[2], 0.0001);
  EXPECT_EQ(m.snow_present, 1);
}

TEST(EvapOut, OneLineInTheHourlyLayout) {
  basin_hour b;
  b.cells = 5;
  b.theta = 0.25;
  b.pet = 0.0123;
  b.inf_rate = 1.5;
  b.bottom_drain = 0.002;
  b.cfgi = 12.0;
  b.layer1 = 0.3;
  EXPECT_EQ(evap_out_line(2000, 6, 1, 7, b, 0.01, 21.5, true),
            "2000/6/1   7:00     0.250000     0.012300     0.010000     1.500000     0.002000    12.000000"
            "    21.500000    0.300000     999.990000\n");
  EXPECT_EQ(evap_out_line(1996, 12, 31, 23, b, 0.0, -3.0, false),
            "1996/12/31  23:00     0.250000     0.012300     0.000000     1.500000     0.002000    12.000000"
            "    -3.000000\n");
}

}  // namespace
