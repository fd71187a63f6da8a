/*
 * Computes one hour of potential evapotranspiration by turning the weather record into working
 * units, placing the sun once, and running an independent energy balance for each cell in
 * parallel. pet_cell does the physics for one cell without touching shared arrays;
 * evapo_trans_cells feeds it, stores the results and reduces problem cells to counts and lowest
 * indexes. evapo_trans prints the warnings after the loop from that report, so troubled cells
 * yield one message per kind rather than one each.
 */
#include "subsurface/evapo_trans.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "input/mapping_table_file.h"
#include "base/error_record.h"

namespace {

constexpr double default_veg_height = 0.001;  // m
constexpr double water_albedo = 0.08;
constexpr double snow_albedo = 0.5;

// Reads an optional array; the fallbacks passed by the loop are neutral, such as 1 for a
// multiplying factor.
double at(const double* a, int i, double fallback) { return a != nullptr ? a[i] : fallback; }

}  // namespace

// Converts mb to kPa, degrees C to K, and tenths and percent to fractions. A cloud cover of 12
// becomes 1.2, is set to 1 and raises the flag that the caller turns into a warning.
pet_air pet_hour_air(const pet_hour_input& in, bool& cloud_clipped) {
  pet_air air;
  air.p_kpa = in.air_pressure * 0.1;
  air.ta_k = in.air_temp + 273.15;
  air.cloud = in.cloud_cover / 10.0;
  cloud_clipped = air.cloud > 1.0;
  if (cloud_clipped) air.cloud = 1.0;
  air.rh = in.rel_humidity / 100.0;
  air.u = std::max(in.wind_speed, 1.0);
  air.global_rad = in.global_rad;
  return air;
}

pet_cell_result pet_cell(const pet_sun& sun, const pet_air& air, const pet_hour_input& in, const pet_cell_input& c) {
  pet_cell_result r;
  r.veg_height = in.penman_on ? (c.veg_height > 0.0 ? c.veg_height : default_veg_height) : default_veg_height;
  const double h = r.veg_height;
  double albedo = c.albedo;
  // Water at least as deep as the vegetation hides the cell's own albedo; at the default height
  // one millimetre is enough.
  if (c.ov_depth >= h) albedo = in.snow_on && c.snow_swe >= h ? snow_albedo : water_albedo;
  const double trans = in.penman_on && c.trans_coef != 0.0 ? c.trans_coef : 1.0;
  const double rs = net_shortwave(sun, air, c.slope_x, c.slope_y, albedo, trans);
  // Both rate formulas start from this balance, so it is solved before the method is chosen.
  const pet_balance b = solve_surface_balance(air, rs);
  r.surf_temp = b.ts;
  r.energy_resid = b.resid;
  r.converged = b.converged;
  double rate = 0.0;
  if (in.penman_on) {
    r.ra = aerodynamic_resistance(h, air.u);
    // The canopy resistance is scaled by hour of day and, if switched on, by month and latitude.
    const double surface = stomatal_factor(in.hour) * c.canopy_res *
                           (in.seasonal_rs ? seasonal_factor(in.month, in.latitude) : 1.0);
    rate = penman_monteith_rate(air, b, r.ra, surface);
  } else {
    rate = deardorff_rate(b);
  }
  if (in.area_red_on) rate *= c.area_red_factor;
  r.rate = rate > 0.0 ? rate : 0.0;  // also a rate that is not a number
  return r;
}

void evapo_trans_cells(int n, const pet_sun& sun, const pet_air& air, const pet_hour_input& in,
                       pet_cell_arrays& cells, pet_hour_report& report) {
  // INT_MAX is the neutral start for the minimum reduction, so the lowest cell number wins
  // whichever thread meets it.
  int unconverged = 0, first_unconverged = INT_MAX, bad_ra = 0, first_bad_ra = INT_MAX;
#pragma omp parallel for schedule(static) reduction(+ : unconverged, bad_ra) \
    reduction(min : first_unconverged, first_bad_ra)
  for (int i = 1; i <= n; ++i) {
    pet_cell_input c;
    c.slope_x = at(cells.slope_x, i, 0.0);
    c.slope_y = at(cells.slope_y, i, 0.0);
    c.albedo = at(cells.et_albedo, i, 0.0);
    c.veg_height = at(cells.et_veg_height, i, 0.0);
    c.trans_coef = at(cells.et_trans_coef, i, 1.0);
    c.canopy_res = at(cells.et_canopy_res, i, 0.0);
    c.ov_depth = at(cells.ov_depth, i, 0.0);
    c.snow_swe = at(cells.snow_swe, i, 0.0);
    c.area_red_factor = at(cells.area_red_factor, i, 1.0);
    const pet_cell_result r = pet_cell(sun, air, in, c);
    // Storing the height actually used lets evapo_trans recompute the same resistance for its
    // message.
    if (in.penman_on && cells.et_veg_height != nullptr) cells.et_veg_height[i] = r.veg_height;
    // These four output arrays are written without a null test and must be present. A cell that
    // did not converge still gets its last values and a rate.
    cells.surf_temp[i] = r.surf_temp;
    cells.energy_resid[i] = r.energy_resid;
    cells.pet_rate[i] = r.rate;
    cells.et_demand_rate[i] = r.rate;
    if (!r.converged) {
      ++unconverged;
      first_unconverged = std::min(first_unconverged, i);
    }
    // The negated comparison catches a resistance that is not a number as well as a negative one.
    if (in.penman_on && !(r.ra >= 0.0)) {
      ++bad_ra;
      first_bad_ra = std::min(first_bad_ra, i);
    }
  }
  report.unconverged = unconverged;
  // Zero stands for no such cell, as cells count from 1. The temperature below is read only when a
  // cell was found, because the index would otherwise still be INT_MAX.
  report.first_unconverged = unconverged > 0 ? first_unconverged : 0;
  if (unconverged > 0) report.first_unconverged_ts = cells.surf_temp[first_unconverged];
  report.bad_ra = bad_ra;
  report.first_bad_ra = bad_ra > 0 ? first_bad_ra : 0;
}

pet_hour_report evapo_trans(int n, const pet_hour_input& in, pet_cell_arrays& cells) {
  pet_hour_report report;
  const pet_air air = pet_hour_air(in, report.cloud_clipped);
  if (report.cloud_clipped)
    print_message(summary_log, "WARNING: Cloud cover > 1.0 in evapo_trans.c - possible problem with hmet file \n");
  const pet_sun sun = place_sun(in.latitude, in.year, in.month, in.day, in.hour);
  evapo_trans_cells(n, sun, air, in, cells, report);
  if (report.bad_ra > 0) {
    // The report keeps only the cell number, so the resistance is worked out again from the height
    // stored by the loop and the same wind.
    const double ra = aerodynamic_resistance(cells.et_veg_height != nullptr ? cells.et_veg_height[report.first_bad_ra]
                                                                            : default_veg_height,
                                             air.u);
    if (std::isnan(ra))
      print_message(summary_log, "Ra is not a number in evapo-trans.c \n");
    else
      print_message(summary_log, format_text("%d %lf %lf\n", report.first_bad_ra, ra, air.u));
  }
  // The count covers all unsettled cells of the hour, while the temperature belongs to the lowest
  // numbered one.
  if (report.unconverged > 0)
    print_message(summary_log,
                  format_text("WARNING: the surface energy balance of cell %d did not settle within %d "
                                 "iterations; its last surface temperature %.3lf K is kept (%d cells this hour)\n",
                                 report.first_unconverged, pet_max_iterations, report.first_unconverged_ts,
                                 report.unconverged));
  return report;
}
