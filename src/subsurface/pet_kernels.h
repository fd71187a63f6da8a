// Potential evapotranspiration of one hour: the sun's place for the
// watershed, the net shortwave radiation of a sloping cell, the surface
// energy balance solved for the surface temperature, and the Deardorff and
// Penman-Monteith rates. Pure functions; units as noted (K, kPa, kW/m2).
#pragma once

// The sun of one hour, computed once for the watershed.
struct pet_sun {
  double sin_alt = 0.0, cos_alt = 1.0;
  double alt_deg = 0.0;      // altitude, degrees
  double air_mass = 0.0;     // 0 when the sun is down
  double optical_depth = 0.0;
  double azimuth = 0.0;      // radians
  double distance_factor = 1.0;  // earth-sun distance factor
};

// The hour's air as the balance uses it.
struct pet_air {
  double p_kpa = 101.325;  // pressure
  double ta_k = 293.15;    // air temperature
  double u = 1.0;          // wind, m/s, at least 1
  double rh = 0.5;         // relative humidity, fraction
  double cloud = 0.0;      // cloud cover, fraction 0..1
  double global_rad = 0.0; // W/m2, taken as the diffuse part
};

// The surface energy balance at its last Newton step.
struct pet_balance {
  double ts = 0.0;        // surface temperature of the last step, K
  double rn = 0.0;        // net radiation, kW/m2
  double e = 0.0;         // evaporation flux, kg/m2/s
  double le = 0.0, h = 0.0, g = 0.0;  // latent, sensible, ground flux, kW/m2
  double resid = 0.0;     // rn - le - h
  int iterations = 0;
  bool converged = true;
};

inline constexpr int pet_max_iterations = 100;
inline constexpr double pet_tolerance_k = 0.001;

// Saturation vapour pressure (kPa) at a temperature in K.
double sat_vapour_pressure(double t_k);
// Hour angle (radians) of a clock hour, solar noon at hour 12 (360 degrees).
double pet_hour_angle(int hour);
// The sun for a latitude (degrees), a date and a clock hour. Arcsine
// arguments are kept within [-1, 1].
pet_sun place_sun(double latitude_deg, int year, int month, int day, int hour);
// The same at any time of the clock day (hours from midnight, solar noon at 12).
pet_sun place_sun_at(double latitude_deg, int year, int month, int day, double clock_hours);
// Net shortwave radiation (W/m2) of a cell: direct beam on the slope (times
// the transmission coefficient) and diffuse global radiation, less the albedo.
double net_shortwave(const pet_sun& sun, const pet_air& air, double slope_x, double slope_y, double albedo,
                     double trans_coef);
// Newton iteration of the surface energy balance from ts = ta, at most
// pet_max_iterations steps; a balance that does not settle keeps its last
// iterate and is marked not converged.
pet_balance solve_surface_balance(const pet_air& air, double rs);
// Deardorff bare-soil rate, cm/s.
double deardorff_rate(const pet_balance& b);
// Aerodynamic resistance (s/m) over vegetation of height h (m) at wind u.
double aerodynamic_resistance(double h, double u);
// Hourly stomatal factor (clock hour) and seasonal factor of the canopy resistance.
double stomatal_factor(int hour);
double seasonal_factor(int month, double latitude_deg);
// Penman-Monteith rate (cm/s) from the balance, the resistances ra and rs (s/m).
double penman_monteith_rate(const pet_air& air, const pet_balance& b, double ra, double rs);
