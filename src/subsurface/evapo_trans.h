// Potential evapotranspiration of every cell for one weather hour: the sun
// is placed once for the watershed, then a parallel loop over the cells
// solves each cell's surface energy balance and gives its rate (cm/s) by
// Penman-Monteith or by the Deardorff bare-soil balance.
#pragma once

#include "subsurface/pet_kernels.h"

// The weather hour, the clock date and the switches of the computation.
struct pet_hour_input {
  double latitude = 0.0;      // degrees (card latitude)
  double air_pressure = 0.0;  // mb
  double air_temp = 0.0;      // degrees C
  double wind_speed = 0.0;    // m/s
  double rel_humidity = 0.0;  // percent
  double cloud_cover = 0.0;   // tenths
  double global_rad = 0.0;    // W/m2
  int year = 0, month = 1, day = 1, hour = 0;  // model clock
  bool penman_on = false;     // Penman-Monteith, else Deardorff
  bool seasonal_rs = false;   // card seasonal_rs
  bool snow_on = false;
  bool area_red_on = false;   // card area_reduction
};

// Per-cell arrays [0..N], used from index 1. The Penman-Monteith arrays,
// snow_swe and area_red_factor may be null when their process is off.
struct pet_cell_arrays {
  const double* slope_x = nullptr;
  const double* slope_y = nullptr;
  const double* et_albedo = nullptr;
  double* et_veg_height = nullptr;  // a height of 0 or less becomes 0.001 (Penman-Monteith)
  const double* et_trans_coef = nullptr;  // 0 reads as 1
  const double* et_canopy_res = nullptr;
  const double* ov_depth = nullptr;
  const double* snow_swe = nullptr;
  const double* area_red_factor = nullptr;
  double* surf_temp = nullptr;     // K
  double* energy_resid = nullptr;  // kW/m2
  double* pet_rate = nullptr;      // cm/s
  double* et_demand_rate = nullptr;
};

// One cell's inputs and result.
struct pet_cell_input {
  double slope_x = 0.0, slope_y = 0.0, albedo = 0.0;
  double veg_height = 0.001, trans_coef = 1.0, canopy_res = 0.0;
  double ov_depth = 0.0, snow_swe = 0.0, area_red_factor = 1.0;
};
struct pet_cell_result {
  double rate = 0.0;  // cm/s, never negative
  double surf_temp = 0.0, energy_resid = 0.0;
  double veg_height = 0.001;  // the height used
  double ra = 0.0;            // aerodynamic resistance (Penman-Monteith)
  bool converged = true;
};

// What one hour's loop met, for the lines printed after it.
struct pet_hour_report {
  bool cloud_clipped = false;
  int unconverged = 0, first_unconverged = 0;  // cells whose balance did not settle; the lowest cell
  double first_unconverged_ts = 0.0;
  int bad_ra = 0, first_bad_ra = 0;  // cells whose resistance is negative or not a number
};

// The hour's air from the weather (cloud cover above 10 tenths clipped, wind
// at least 1 m/s).
pet_air pet_hour_air(const pet_hour_input& in, bool& cloud_clipped);
// The rate of one cell.
pet_cell_result pet_cell(const pet_sun& sun, const pet_air& air, const pet_hour_input& in, const pet_cell_input& c);
// The parallel loop over cells 1..n; writes only each cell's own entries.
void evapo_trans_cells(int n, const pet_sun& sun, const pet_air& air, const pet_hour_input& in,
                       pet_cell_arrays& cells, pet_hour_report& report);
// The whole hour: the cloud warning, the sun, the loop, then one warning per
// kind naming the first cell concerned.
pet_hour_report evapo_trans(int n, const pet_hour_input& in, pet_cell_arrays& cells);
