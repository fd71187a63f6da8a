/*
 * Reduces the per-cell soil state of one weather hour to basin means and formats them as a report
 * line. One pass over the cells outside the lakes builds the sums, refreshing surf_theta on the
 * way when the accounting zone is in use, and the divisions follow after the loop. The two layer
 * means have their own counts, because a shallow cell may lack a lower layer.
 */
#include "weather/weather_averages.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "input/mapping_table_file.h"
#include "base/cell_data.h"
#include "base/error_record.h"
#include "subsurface/soil_content.h"
#include "subsurface/soil_zone_layout.h"
#include "weather/snowmelt.h"
#include "weather/weather_view.h"

basin_hour basin_averages(const weather_view& v) {
  const soil_record& s = v.soil;
  basin_hour b;
  const int cells = v.grid.num_cells;
  // Without these three arrays the result keeps its defaults: no cells, zero means and 999.99 for
  // the layers.
  if (!cell_data(s.inf_rate, cells) || !cell_data(s.gw_recharge, cells) || !cell_data(s.surf_theta, cells))
    return b;
  const bool zone = s.infil->soil_zone && cell_data(s.sm_depth, cells) &&
                    cell_data(s.sm_top_store, cells) && cell_data(s.sm_low_store, cells);
  const double* pet_rate = cell_data(s.pet_rate, cells);
  const double* cfgi_cell = cell_data(s.cfgi_cell, cells);
  const lake_cells lakes = run_lake_cells(v.project, v.grid, v.olake, v.channel);
  double inf = 0.0, drain = 0.0, theta = 0.0, pet = 0.0, cfgi = 0.0, l1 = 0.0, l2 = 0.0;
  int n1 = 0, n2 = 0;
  for (int i = 1; i <= cells; ++i) {
    if (lakes.in_lake(i)) continue;
    const auto k = static_cast<std::size_t>(i);
    ++b.cells;
    inf += s.inf_rate[k];
    drain += s.gw_recharge[k];
    const double top = zone ? soil_zone_layers_of(s, k).C : s.top_layer_depth;
    // Richards columns keep surf_theta at the content of their first node.
    if (zone) v.surf_theta[k] = surface_content(s, k);
    if (std::isnan(s.surf_theta[k]))
      print_message(summary_log, format_text("Theta_all for cell %d is not a number \n", i));
    theta += s.surf_theta[k];
    if (zone) {
      const double x = s.sm_depth[k];
      // Stores become water contents by dividing by layer thickness. With top 10 and a depth of 25
      // the lower store is divided by 15; with a depth of 6 the upper store is divided by 6 and no
      // lower layer is counted.
      if (top < x) {
        l1 += s.sm_top_store[k] / top;
        l2 += s.sm_low_store[k] / (x - top);
        ++n1;
        ++n2;
      } else if (x > 1e-16) {
        l1 += s.sm_top_store[k] / x;
        ++n1;
      }
    }
    // Turns a rate per second into one per hour.
    if (pet_rate) pet += pet_rate[i] * 3600.0;
    if (cfgi_cell) cfgi += cfgi_cell[i];
  }
  if (b.cells > 0) {
    const double n = b.cells;
    b.inf_rate = inf / n;
    b.bottom_drain = drain / n;
    b.theta = theta / n;
    b.pet = pet / n;
    b.cfgi = cfgi / n;
  }
  // A layer that no cell has keeps 999.99 instead of dividing by zero.
  if (n1 > 0) b.layer1 = l1 / n1;
  if (n2 > 0) b.layer2 = l2 / n2;
  return b;
}

std::string evap_out_line(int year, int month, int day, int hour, const basin_hour& b, double aet_hour,
                          double air_temp, bool layers) {
  std::string line = format_text("%d/%d/%d  %2d:00 %12.6lf %12.6lf %12.6lf %12.6lf %12.6lf %12.6lf %12.6lf", year,
                                    month, day, hour, b.theta, b.pet, aet_hour, b.inf_rate, b.bottom_drain, b.cfgi,
                                    air_temp);
  // No separator precedes the first layer value; the field width of 12 makes the gap, as
  // 999.990000 takes 10 characters.
  if (layers) line += format_text("%12.6lf   %12.6lf", b.layer1, b.layer2);
  return line + "\n";
}
