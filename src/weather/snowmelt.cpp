/*
 * Turns one hour of weather into a new frozen ground index and into melt water, cell by cell. One
 * loop steps the index through next_cfgi; the other takes a potential depth from melt_depth and
 * moves at most the snow a cell holds into its surface water. Both pass over lake cells. The
 * functions that take a record or a view unpack the current weather hour and hand it to these
 * kernels.
 */
#include "weather/snowmelt.h"

#include <cmath>

#include "base/cell_data.h"
#include "weather/weather_view.h"

double next_cfgi(double cfgi, double t, double snow_cm) {
  const double k = t < 0.0 ? 0.08 : 0.5;
  // Cold raises the index and warmth lowers it, both damped by snow. On bare ground at -12 C an
  // index of 10 becomes 9.9875 + 0.5 = 10.4875.
  const double next = 0.99875 * cfgi - (t / 24.0) * std::exp(-0.4 * k * snow_cm);
  return next > 0.0 ? next : 0.0;
}

void update_cfgi(int n, double air_temp, const double* snow_swe, const lake_cells& lakes, double* cfgi_cell) {
  if (cfgi_cell == nullptr) return;
  for (int i = 1; i <= n; ++i) {
    if (lakes.in_lake(i)) continue;
    const double d = snow_swe != nullptr ? snow_swe[i] * 100.0 : 0.0;
    cfgi_cell[i] = next_cfgi(cfgi_cell[i], air_temp, d);
  }
}

double melt_depth(const melt_weather& w, const melt_constants& c, double rain_heat, double dt) {
  const double t = w.air_temp;
  const double es = std::exp(-4278.6 / (t + 242.8));
  const double longwave = 4.956e-9 * std::pow(t + 273.15, 4.0);
  const double wind = w.wind_speed * 0.0002 / 1000.0 * 3600.0;
  const double energy = longwave - c.heat_loss + (es * 2.749e8 * w.rel_humidity / 100.0 - 6.11) * (600.0 * wind) +
                        w.air_pressure * 0.00061 * 600.0 * wind * t + rain_heat;
  // With fusion_heat 80 and dt 3600, an energy of 80 gives 80 / 80 * 3600 / 360000 = 0.01 m.
  const double m = energy / c.fusion_heat * dt / 360000.0;
  return m > 0.0 ? m : 0.0;  // also a melt that is not a number
}

bool melt_snow(int n, const melt_weather& w, const melt_constants& c, double dt, const double* rain,
               const lake_cells& lakes, double* snow_swe, double* ov_depth, double* melted) {
  bool snow_left = false;
  double total = 0.0;
  for (int i = 1; i <= n; ++i) {
    // The negated test also skips a snow depth that is not a number.
    if (lakes.in_lake(i) || !(snow_swe[i] > 0.0)) continue;
    const double heat = rain != nullptr ? rain[i] / 10.0 * w.air_temp : 0.0;
    double m = melt_depth(w, c, heat, dt);
    // Emptying the cell by assignment leaves an exact 0, so it does not count as snow left. A
    // potential of 0.01 m on 0.004 m of snow melts 0.004 m.
    if (m >= snow_swe[i]) {
      m = snow_swe[i];
      snow_swe[i] = 0.0;
    } else {
      snow_swe[i] -= m;
    }
    ov_depth[i] += m;
    total += m;
    if (snow_swe[i] > 0.0) snow_left = true;
  }
  if (melted != nullptr) *melted = total;
  return snow_left;
}

double hmet_air_temperature(const weather_record& weather) { return weather.hmet_values.air_temp; }

bool melt_hour_snow(const weather_record& weather, int n, double dt, const double* rain, const lake_cells& lakes,
                    double* snow_swe, double* ov_depth) {
  const hmet_weather& h = weather.hmet_values;
  // Filled by position: all four members are doubles, so a changed order in melt_weather would
  // still compile and mix up the values.
  const melt_weather w{h.air_temp, h.rel_humidity, h.air_pressure, h.wind_speed};
  const melt_constants c{weather.snow_latent_heat, weather.snow_longwave_offset};
  return melt_snow(n, w, c, dt, rain, lakes, snow_swe, ov_depth);
}

void update_cfgi(const weather_view& v) {
  const int n = v.grid.num_cells;
  double* cfgi = cell_data(v.cfgi_cell, n);
  if (cfgi == nullptr) return;
  update_cfgi(n, v.weather.hmet_values.air_temp, cell_data(v.soil.snow_swe, n),
              run_lake_cells(v.project, v.grid, v.olake, v.channel), cfgi);
}
