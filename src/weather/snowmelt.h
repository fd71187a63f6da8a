// Snow and frozen ground of long-term runs: the continuous frozen ground
// index of every cell and the melt of the snow cover, as kernels over plain
// arrays, and on the weather hour for the rows of the time loop.
#pragma once

#include "weather/lake_cells.h"

struct weather_record;
struct weather_view;

// One hour's change of the frozen ground index at air temperature t (C)
// under d cm of snow water: 0.99875 cfgi - t/24 exp(-0.4 k d), k = 0.08
// below 0 C and 0.5 otherwise; never below 0.
double next_cfgi(double cfgi, double t, double snow_cm);

// update_cfgi over cells 1..n (snow_swe in m, may be null for no snow).
void update_cfgi(int n, double air_temp, const double* snow_swe, const lake_cells& lakes, double* cfgi_cell);

// The weather of a melt.
struct melt_weather {
  double air_temp = 0.0;      // C
  double rel_humidity = 0.0;  // percent
  double air_pressure = 0.0;  // mb
  double wind_speed = 0.0;    // m/s
};
// Melt constants: the latent heat of fusion and a constant heat loss, in
// the calorie-per-square-centimetre units of the melt formula.
struct melt_constants {
  double fusion_heat = 80.0;
  double heat_loss = 27.0;
};

// Potential melt depth (m) over dt seconds with `rain_heat` (rain rate in
// mm/h times the air temperature over 10, or 0); never negative.
double melt_depth(const melt_weather& w, const melt_constants& c, double rain_heat, double dt);

// The melt of cells 1..n: each cell with snow loses at most what it holds
// and its surface water gains it. `rain` (mm/h, may be null) heats the snow
// when given. The melted volume of the cells (m of depth summed) goes to
// *melted when given. Returns true while some cell keeps snow.
bool melt_snow(int n, const melt_weather& w, const melt_constants& c, double dt, const double* rain,
               const lake_cells& lakes, double* snow_swe, double* ov_depth, double* melted = nullptr);

// The current weather hour's air temperature (C).
double hmet_air_temperature(const weather_record& weather);

// melt_snow with the current weather hour and the snow cards' constants.
bool melt_hour_snow(const weather_record& weather, int n, double dt, const double* rain, const lake_cells& lakes,
                    double* snow_swe, double* ov_depth);
// The frozen ground index of every cell for the current weather hour.
void update_cfgi(const weather_view& v);
