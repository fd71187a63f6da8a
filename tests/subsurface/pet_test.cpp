// Potential evapotranspiration: the sun's place, the surface energy balance
// and the two rates against hand values and a reference-ET estimate.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <string>
#include <vector>

#include "subsurface/evapo_trans.h"
#include "subsurface/pet_kernels.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;

pet_hour_input june_hour(int hour, double temp_c, double rh, double global_rad, bool penman) {
  pet_hour_input in;
  in.latitude = 40.0;
  in.air_pressure = 1013.25;
  in.air_temp = temp_c;
  in.wind_speed = 2.0;
  in.rel_humidity = rh;
  in.cloud_cover = 0.0;
  in.global_rad = global_rad;
  in.year = 2001;
  in.month = 6;
  in.day = 21;
  in.hour = hour;
  in.penman_on = penman;
  return in;
}

pet_cell_input grass() {
  pet_cell_input c;
  c.albedo = 0.23;
  c.veg_height = 0.12;
  c.canopy_res = 70.0;
  return c;
}

pet_cell_result one_cell(const pet_hour_input& in, const pet_cell_input& c) {
  bool clipped = false;
  const pet_air air = pet_hour_air(in, clipped);
  return pet_cell(place_sun(in.latitude, in.year, in.month, in.day, in.hour), air, in, c);
}

TEST(PetSun, HourAngleAndSunPlace) {
  const double pi = 3.141592653589793;
  EXPECT_DOUBLE_EQ(pet_hour_angle(12), 2.0 * pi);
  EXPECT_DOUBLE_EQ(pet_hour_angle(0), pi);
  EXPECT_DOUBLE_EQ(pet_hour_angle(18), pi / 2.0);
  // Solar noon of 21 June (day 172, declination 23.45 degrees) at 40 N: 73.45 degrees.
  EXPECT_NEAR(place_sun(40.0, 2001, 6, 21, 12).alt_deg, 73.45, 1e-9);
  EXPECT_LT(place_sun(40.0, 2001, 6, 21, 0).alt_deg, 0.0);
  // The sun straight overhead: the arcsine arguments reach 1 and stay finite.
  const pet_sun top = place_sun(23.45, 2001, 6, 21, 12);
  EXPECT_NEAR(top.alt_deg, 90.0, 1e-6);
  EXPECT_TRUE(std::isfinite(top.azimuth));
  EXPECT_TRUE(std::isfinite(top.air_mass));
}

// Hours of the clock day between sunrise and sunset, the sun's altitude
// crossing 0 found by bisection on each side of solar noon.
double day_length_hours(double latitude, int month, int day) {
  const auto crossing = [&](double low, double high) {
    const bool rising = place_sun_at(latitude, 2001, month, day, low).sin_alt < 0.0;
    for (int k = 0; k < 60; ++k) {
      const double mid = 0.5 * (low + high);
      const bool up = place_sun_at(latitude, 2001, month, day, mid).sin_alt > 0.0;
      (up == rising ? high : low) = mid;
    }
    return 0.5 * (low + high);
  };
  return crossing(12.0, 24.0) - crossing(0.0, 12.0);
}

// South of the equator the sun stands in the north and the June days are
// the short ones: the day length at 33.9 S on 21 June against the closed form
// 2 acos(-tan(latitude) tan(declination)) / 15 degrees an hour, with the
// declination of day 172, 23.45 degrees.
TEST(PetSun, DayLengthSouthOfTheEquatorFollowsTheClosedForm) {
  const double pi = 3.141592653589793;
  const double decl = 23.45 * pi / 180.0;
  const double minute = 1.0 / 60.0;
  for (const double latitude : {-33.9, 33.9, 0.0, -60.0}) {
    SCOPED_TRACE(latitude);
    const double phi = latitude * pi / 180.0;
    const double closed = 2.0 * std::acos(-std::tan(phi) * std::tan(decl)) * 180.0 / pi / 15.0;
    EXPECT_NEAR(day_length_hours(latitude, 6, 21), closed, minute);
  }
  // By hand: acos(tan(33.9) tan(23.45)) = acos(0.29151) = 73.05 degrees, 9 h 44 min.
  EXPECT_NEAR(day_length_hours(-33.9, 6, 21), 9.0 + 44.4 * minute, minute);
  EXPECT_NEAR(day_length_hours(33.9, 6, 21), 24.0 - 9.0 - 44.4 * minute, minute);
  // Noon at 33.9 S in June: 90 - (33.9 + 23.45) = 32.65 degrees; in December
  // (day 355, declination -23.43) the sun is high: 90 - (33.9 - 23.43).
  EXPECT_NEAR(place_sun(-33.9, 2001, 6, 21, 12).alt_deg, 32.65, 1e-9);
  EXPECT_GT(place_sun(-33.9, 2001, 12, 21, 12).alt_deg, 79.0);
  EXPECT_GT(day_length_hours(-33.9, 12, 21), 14.0);
  // Whole clock hours give the sun the hourly steps place.
  for (int hour = 0; hour < 24; ++hour)
    EXPECT_NEAR(place_sun_at(-33.9, 2001, 6, 21, hour).sin_alt, place_sun(-33.9, 2001, 6, 21, hour).sin_alt, 1e-12);
}

TEST(Pet, ZeroInSaturatedAirWithoutRadiation) {
  for (bool penman : {false, true})
    for (double cloud : {0.0, 10.0}) {
      pet_hour_input in = june_hour(0, 15.0, 100.0, 0.0, penman);
      in.cloud_cover = cloud;
      const pet_cell_result r = one_cell(in, grass());
      EXPECT_EQ(r.rate, 0.0) << penman << " " << cloud;
      EXPECT_TRUE(r.converged);
      EXPECT_LT(r.surf_temp, 15.0 + 273.15);  // the surface loses longwave radiation
    }
}

TEST(Pet, ASunnyHourIsWithinTheRangeOfAReferenceEstimate) {
  // 21 June, noon, 40 N, 25 C, 50 %, 2 m/s, clear: a short-grass surface.
  const pet_hour_input in = june_hour(12, 25.0, 50.0, 100.0, true);
  bool clipped = false;
  const pet_air air = pet_hour_air(in, clipped);
  const pet_sun sun = place_sun(in.latitude, in.year, in.month, in.day, in.hour);
  const pet_balance b = solve_surface_balance(air, net_shortwave(sun, air, 0.0, 0.0, 0.23, 1.0));
  ASSERT_TRUE(b.converged);
  // The reference estimate from the same net radiation (FAO-56 hourly, short
  // grass, G = 0.1 Rn): about 0.6 mm/h.
  const double t = 25.0, es = 0.6108 * std::exp(17.27 * t / (t + 237.3)), ea = 0.5 * es;
  const double delta = 4098.0 * es / ((t + 237.3) * (t + 237.3)), gamma = 0.000665 * 101.325;
  const double rn = b.rn * 3.6;  // MJ/m2/h
  const double reference = (0.408 * delta * 0.9 * rn + gamma * 37.0 / (t + 273.0) * 2.0 * (es - ea)) /
                           (delta + gamma * (1.0 + 0.34 * 2.0));
  EXPECT_GT(reference, 0.4);
  EXPECT_LT(reference, 0.8);
  const double pm_mm_h = one_cell(in, grass()).rate * 36000.0;
  pet_hour_input bare = in;
  bare.penman_on = false;
  const double deardorff_mm_h = one_cell(bare, grass()).rate * 36000.0;
  for (double rate : {pm_mm_h, deardorff_mm_h}) {
    EXPECT_GT(rate, 0.5 * reference) << rate;
    EXPECT_LT(rate, 1.5 * reference) << rate;
  }
}

TEST(Pet, WaterAndSnowAlbedoAndTheAreaReduction) {
  pet_hour_input in = june_hour(12, 25.0, 50.0, 100.0, true);
  pet_cell_input dark = grass();
  dark.albedo = 0.08;
  pet_cell_input flooded = grass();
  flooded.ov_depth = 0.2;  // deeper than the vegetation: water albedo
  EXPECT_DOUBLE_EQ(one_cell(in, flooded).rate, one_cell(in, dark).rate);
  in.snow_on = true;
  flooded.snow_swe = 0.15;
  pet_cell_input snowy = grass();
  snowy.albedo = 0.5;
  EXPECT_DOUBLE_EQ(one_cell(in, flooded).rate, one_cell(in, snowy).rate);
  in.area_red_on = true;
  const double full = one_cell(in, grass()).rate;
  pet_cell_input reduced = grass();
  reduced.area_red_factor = 0.25;
  EXPECT_DOUBLE_EQ(one_cell(in, reduced).rate, 0.25 * full);
}

TEST(EvapoTrans, TheCellLoopFillsEveryCellAndWarnsOnceForABalanceThatDoesNotSettle) {
  // Cold thin air under strong sun: a Newton iteration that does not settle
  // on the dark cells 2 and 3; the bright cell 1 settles.
  pet_hour_input in = june_hour(12, -20.0, 50.0, 1200.0, true);
  in.air_pressure = 700.0;
  in.wind_speed = 0.3;
  in.cloud_cover = 12.0;  // clipped to 10 with its warning
  const int n = 3;
  std::vector<double> zero(n + 1, 0.0), albedo{0.0, 0.95, 0.0, 0.0}, height{0.0, 0.0, 0.12, 0.12};
  std::vector<double> ts(n + 1), resid(n + 1), pet(n + 1, -1.0), demand(n + 1, -1.0);
  pet_cell_arrays cells;
  cells.slope_x = cells.slope_y = cells.ov_depth = zero.data();
  cells.et_albedo = albedo.data();
  cells.et_veg_height = height.data();
  cells.surf_temp = ts.data();
  cells.energy_resid = resid.data();
  cells.pet_rate = pet.data();
  cells.et_demand_rate = demand.data();
  stdout_capture out;
  const pet_hour_report report = evapo_trans(n, in, cells);
  const std::string printed = out.finish();
  EXPECT_TRUE(report.cloud_clipped);
  EXPECT_NE(printed.find("WARNING: Cloud cover > 1.0 in evapo_trans.c - possible problem with hmet file \n"),
            std::string::npos);
  ASSERT_EQ(report.unconverged, 2);
  EXPECT_EQ(report.first_unconverged, 2);
  EXPECT_EQ(printed.find("did not settle"), printed.rfind("did not settle"));
  EXPECT_NE(printed.find("balance of cell 2 did not settle within 100 iterations"), std::string::npos) << printed;
  EXPECT_EQ(height[1], 0.001);  // a height of 0 is taken as 0.001
  for (int i = 1; i <= n; ++i) {
    EXPECT_TRUE(std::isfinite(ts[i]));
    EXPECT_GE(pet[i], 0.0);
    EXPECT_EQ(pet[i], demand[i]);
  }
}

TEST(EvapoTrans, OneAndFourThreadsGiveTheSameRates) {
  const int n = 5000;
  std::vector<double> sx(n + 1), sy(n + 1), albedo(n + 1), depth(n + 1), height(n + 1), canopy(n + 1);
  for (int i = 1; i <= n; ++i) {
    sx[i] = 0.002 * (i % 37) - 0.03;
    sy[i] = 0.003 * (i % 23) - 0.02;
    albedo[i] = 0.1 + 0.01 * (i % 20);
    depth[i] = (i % 11 == 0) ? 0.5 : 0.0;
    height[i] = 0.05 * (i % 9);
    canopy[i] = 40.0 + i % 60;
  }
  const pet_hour_input in = june_hour(9, 22.0, 40.0, 150.0, true);
  std::vector<double> rates[2];
  const int before = omp_get_max_threads();
  for (int k = 0; k < 2; ++k) {
    omp_set_num_threads(k == 0 ? 1 : 4);
    std::vector<double> h = height, ts(n + 1), resid(n + 1), demand(n + 1);
    rates[k].assign(n + 1, 0.0);
    pet_cell_arrays cells;
    cells.slope_x = sx.data();
    cells.slope_y = sy.data();
    cells.et_albedo = albedo.data();
    cells.ov_depth = depth.data();
    cells.et_veg_height = h.data();
    cells.et_canopy_res = canopy.data();
    cells.surf_temp = ts.data();
    cells.energy_resid = resid.data();
    cells.pet_rate = rates[k].data();
    cells.et_demand_rate = demand.data();
    evapo_trans(n, in, cells);
  }
  omp_set_num_threads(before);
  EXPECT_EQ(rates[0], rates[1]);
  EXPECT_GT(rates[0][1], 0.0);
}

}  // namespace
