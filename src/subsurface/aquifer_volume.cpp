// The aquifer's water at the start of the run, for the run's balance, and
// with the soil zone of methods 2 and 3 the drained column's.
#include "subsurface/aquifer_storage.h"
#include "subsurface/groundwater_setup.h"
#include "subsurface/groundwater_soil_zone.h"
#include "subsurface/groundwater_view.h"
#include "subsurface/richards_water_table.h"

void take_initial_aquifer_volume(const groundwater_view& v) {
  if (!v.groundwater.gw_simulation) return;
  const double area = v.clock.gridsize * v.clock.gridsize;
  v.groundwater.gw_init_volume =
      aquifer_water_volume(v.soil, v.groundwater, v.overland.elevation.data(), v.grid.num_cells, area);
  keep_richards_start(v);
  v.groundwater.gw_drained_init_volume = 0.0;
  if (!v.soil.infil->soil_zone) return;
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double depth_cm = (v.overland.elevation[k] - v.groundwater.elevgw[k]) * 100.0;
    v.groundwater.gw_drained_init_volume += drained_column_water(v.soil, k, depth_cm) / 100.0 * area;
  }
}
