/*
 * Carries an hour's sun and air through to evaporation rates, with no state kept between calls.
 * The sun's position feeds the shortwave calculation, whose W/m2 result enters the surface balance
 * as rs. Newton steps on the surface temperature solve that balance, and its fluxes and
 * temperature then go to the two rate functions. Penman-Monteith also takes an aerodynamic
 * resistance, computed here, and a canopy resistance, for which two scaling factors are given.
 */
#include "subsurface/pet_kernels.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/clock.h"

namespace {

constexpr double pi = 3.141592653589793;
constexpr double solar_constant = 1353.0;   // W/m2
constexpr double cp_air = 1.013;            // kJ/(kg K)
constexpr double sigma = 5.67e-8;           // W/(m2 K4)
constexpr double latent_heat = 2500.36;     // kJ/kg
constexpr double bulk_transfer = 0.0025;
constexpr double von_karman = 0.41;
// Shortwave cloud factor: 0.18 + 0.0853 x 0.4.
constexpr double shortwave_k = 0.21412;

double asin_clamped(double x) { return std::asin(std::clamp(x, -1.0, 1.0)); }

double specific_humidity(double e_kpa, double p_kpa) { return 0.622 * e_kpa / (p_kpa - 0.378 * e_kpa); }

double air_density(const pet_air& air) { return air.p_kpa / (air.ta_k - 273.15 + 275.0) * 3.486; }

double vapour_pressure(const pet_air& air) { return sat_vapour_pressure(air.ta_k) * air.rh; }

}  // namespace

// Takes kelvin but works in Celsius: 293.15 K is 20 degrees, the exponent is 17.27 x 20 / 257.3 =
// 1.342, and the result is about 2.34 kPa.
double sat_vapour_pressure(double t_k) {
  const double t = t_k - 273.15;
  return 0.6108 * std::exp(17.27 * t / (t + 237.3));
}

double pet_hour_angle(int hour) {
  // Morning hours count on from the previous noon, so hour 6 gives 270 degrees, with the same sine
  // and cosine as -90, and hour 13 gives 15.
  const double degrees = hour <= 12 ? 15.0 * (hour + 12) : 15.0 * (hour - 12);
  return degrees * pi / 180.0;
}

namespace {

// The sun at hour angle w (radians from solar noon) on day j of the year.
pet_sun place_sun_at_angle(double latitude_deg, double j, double w) {
  pet_sun s;
  // The declination peaks at 23.45 degrees on day 172, where the cosine's argument is 0.
  const double decl = 23.45 * pi / 180.0 * std::cos(2.0 * pi * (172.0 - j) / 365.0);
  const double phi = latitude_deg * pi / 180.0;
  s.sin_alt = std::clamp(std::cos(phi) * std::cos(decl) * std::cos(w) + std::sin(decl) * std::sin(phi), -1.0, 1.0);
  const double alt = std::asin(s.sin_alt);
  s.cos_alt = std::cos(alt);
  s.alt_deg = alt * 180.0 / pi;
  // With the sun at or below the horizon both values stay 0, so net_shortwave has to return before
  // it uses them.
  if (s.alt_deg > 0.0) {
    s.air_mass = 1.0 / (0.15 * std::pow(s.alt_deg + 3.885, -1.253) + s.sin_alt);
    s.optical_depth = 0.128 - 0.054 * std::log10(s.air_mass);
  }
  // With the sun overhead the azimuth does not matter.
  s.azimuth = s.cos_alt > 1e-12 ? asin_clamped(std::sin(w) * std::cos(decl) / s.cos_alt) : 0.0;
  const double m = (j - 1.0) * 2.0 * pi / 365.0;
  s.distance_factor = 1.00011 + 0.034221 * std::cos(m) + 0.00128 * std::sin(m) + 0.000719 * std::cos(2.0 * m) +
                      0.000077 * std::sin(2.0 * m);
  return s;
}

}  // namespace

pet_sun place_sun(double latitude_deg, int year, int month, int day, int hour) {
  return place_sun_at_angle(latitude_deg, day_of_year(year, month, day), pet_hour_angle(hour));
}

pet_sun place_sun_at(double latitude_deg, int year, int month, int day, double clock_hours) {
  return place_sun_at_angle(latitude_deg, day_of_year(year, month, day), (clock_hours - 12.0) * 15.0 * pi / 180.0);
}

double net_shortwave(const pet_sun& sun, const pet_air& air, double slope_x, double slope_y, double albedo,
                     double trans_coef) {
  if (sun.alt_deg <= 0.0) return 0.0;
  const double sx = slope_x, sy = -slope_y;
  const double b = std::atan(std::sqrt(sx * sx + sy * sy));
  const double aspect = sx != 0.0 ? pi / 2.0 - std::atan(sy / sx) : 0.0;
  const double ci = std::cos(sun.azimuth - aspect) * std::sin(b) * sun.cos_alt + std::cos(b) * sun.sin_alt;
  // Full cloud leaves 0.21412 of the beam and a clear sky all of it; at cloud 0.5 the factor is 1
  // - 0.78588 x 0.5 = 0.607.
  double direct = std::exp(-2.0 * sun.optical_depth * sun.air_mass) * solar_constant * sun.distance_factor * ci *
                  (1.0 - (1.0 - shortwave_k) * air.cloud);
  // ci is negative when the sun stands behind the slope; the beam then counts as 0 instead of
  // reducing the diffuse part.
  direct = direct < 0.0 ? 0.0 : direct * trans_coef;
  const double c = std::cos(b / 2.0);
  // The share of the sky the slope sees: 1 on flat ground, 0.5 on a vertical face.
  const double diffuse = c * c * air.global_rad;
  return (diffuse + direct) * (1.0 - albedo);
}

pet_balance solve_surface_balance(const pet_air& air, double rs) {
  const double p = air.p_kpa, ta = air.ta_k, u = air.u;
  const double ea = vapour_pressure(air);
  const double rho = air_density(air);
  const double qa = specific_humidity(ea, p);
  const double longwave_in = (0.74 + 0.0049 * ea) * (1.0 + 0.17 * air.cloud * air.cloud) * sigma * ta * ta * ta * ta;
  const double transfer = rho * bulk_transfer * u;
  pet_balance b;
  double ts = ta;
  for (int it = 1;; ++it) {
    const double es = sat_vapour_pressure(ts);
    const double qs = specific_humidity(es, p);
    // Air moister than the surface gives no flux, so condensation does not enter the balance.
    b.e = qs > qa ? transfer * (qs - qa) : 0.0;
    b.le = b.e * latent_heat;
    b.rn = (longwave_in - sigma * ts * ts * ts * ts + rs) / 1000.0;
    b.h = transfer * cp_air * (ts - ta);
    b.g = b.h / 3.0;
    // The ground flux is left out here, so at the solution resid comes near b.g, not 0.
    b.resid = b.rn - b.le - b.h;
    const double g = b.h + b.le + b.g - b.rn;
    // Derivative of the imbalance g by ts: latent, longwave and sensible terms, the last with 1 +
    // 1/3 because the ground flux is a third of h.
    const double slope = (p / (p - 0.388 * es)) * (latent_heat / (0.461 * ts * ts)) * qs * transfer * latent_heat +
                         4.0 * sigma * ts * ts * ts / 1000.0 + transfer * cp_air * (1.0 + 1.0 / 3.0);
    const double next = ts - g / slope;
    b.iterations = it;
    // A step that is not finite is dropped; the temperature kept is the one the fluxes were
    // computed at.
    if (!std::isfinite(next)) {
      b.ts = ts;
      b.converged = false;
      break;
    }
    b.ts = next;
    // Tested before the step limit, so settling on the last allowed step still counts as
    // converged. The fluxes belong to ts, within the tolerance of the stored temperature.
    if (std::fabs(next - ts) <= pet_tolerance_k) break;
    if (it == pet_max_iterations) {
      b.converged = false;
      break;
    }
    ts = next;
  }
  return b;
}

double deardorff_rate(const pet_balance& b) { return b.e / 1000.0 * 100.0; }

double aerodynamic_resistance(double h, double u) {
  // For h = 1 this is 2.33 m. Both h and u must be above 0, since they end up in denominators.
  const double zm = h + 2.0 - 0.67 * h;
  return std::log(zm / (0.0123 * h)) * std::log(zm / (0.123 * h)) / (von_karman * von_karman * u);
}

double stomatal_factor(int hour) {
  static constexpr std::array<double, 24> factor = {
      4.023803564, 3.837220945, 3.588557905, 3.210454452, 2.430375714, 1.617231413, 1.196049428, 1.066950368,
      1.014336754, 0.995198325, 0.976059896, 0.976059896, 1.0,         1.052613613, 1.167444189, 1.354095078,
      1.636506383, 2.043283344, 2.660309947, 3.215256127, 3.507134242, 3.688915186, 3.818082516, 3.923343877};
  // The double remainder wraps hours outside the day: -1 reads entry 23 and 24 reads entry 0.
  return factor[static_cast<std::size_t>(((hour % 24) + 24) % 24)];
}

double seasonal_factor(int month, double latitude_deg) {
  const bool north = latitude_deg >= 37.0;
  switch (month) {
    case 4: return north ? 4.0 : 2.5;
    case 5: return north ? 3.0 : 1.0;
    case 6: return north ? 2.0 : 1.0;
    case 7:
    case 8:
    case 9: return 1.0;
    case 10: return 2.5;
    default: return 4.0;
  }
}

double penman_monteith_rate(const pet_air& air, const pet_balance& b, double ra, double rs) {
  const double t = air.ta_k - 273.15;
  const double delta = 4098.0 * sat_vapour_pressure(air.ta_k) / ((t + 237.3) * (t + 237.3));
  const double gamma = (1.0 / latent_heat) * 1.6286173633440513 * air.p_kpa;
  const double vpd = sat_vapour_pressure(b.ts) - vapour_pressure(air);
  const double gamma_star = air.u < 0.0001 ? gamma : (1.0 + rs / ra) * gamma;
  // kW/m2 over kJ/kg gives kg/m2/s, then metres of water, then cm per day; the return divides by
  // 86400 to get back to cm/s.
  const double to_cm_per_day = 1.0 / latent_heat / 1000.0 * 86400.0 * 100.0;
  const double aero = (air_density(air) * cp_air * vpd / ra) / (delta + gamma_star) * to_cm_per_day;
  const double radiation = ((b.rn - b.g) * delta / (delta + gamma_star)) * to_cm_per_day;
  return (aero + radiation) / 86400.0;
}
