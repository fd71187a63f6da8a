// A water table read above the ground: the water it holds above the ground
// (over a simulated aquifer, what the aquifer's storage holds there) stands
// on the cell as ponded water from the start, and the table stands at the
// ground. The surface's initial volume, taken after, counts it.
#include <cstdio>

#include "base/error_record.h"
#include "subsurface/aquifer_storage.h"
#include "subsurface/soil_setup.h"
#include "subsurface/soil_view.h"

namespace {

bool lake_cell(const soil_view& v, std::size_t k) {
  if (v.channel.chan_lakes_on && v.channel.lake_mask && v.channel.lake_mask[k] != 0) return true;
  return v.project.overland_lake_map_on && v.olake.oland_lake_mask && v.olake.oland_lake_mask[k] > 0;
}

// The water a metre of table above the ground holds: over a simulated
// aquifer the storage its solver gives a table there (aquifer_storage.h), so
// that a table a run left above the ground (its groundwater hot start) ponds
// the water that run counted; 1 otherwise.
double held_above_ground(const soil_view& v, std::size_t k) {
  if (!v.groundwater.gw_simulation || !v.groundwater.gw_porosity || !v.groundwater.bottom_elev) return 1.0;
  return aquifer_profile_of(v.soil, v.groundwater, v.overland.elevation[k], k).above;
}

}  // namespace

double pond_table_above_ground(const soil_view& v) {
  if (!v.groundwater.water_table || !v.groundwater.elevgw || !v.overland.ov_depth) return 0.0;
  // A soil hot start over the aquifer goes on from the heads its run left:
  // what that run's aquifer held above the ground stays the aquifer's.
  if (v.soil.hot_state.over_aquifer) return 0.0;
  const double area = v.clock.gridsize * v.clock.gridsize;
  double volume = 0.0;
  int cells = 0;
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double ground = v.overland.elevation[k];
    const double above = v.groundwater.elevgw[k] - ground;
    if (!(above > 0.0) || lake_cell(v, k)) continue;
    const double ponded = above * held_above_ground(v, k);
    v.ov_depth[k] += ponded;
    if (v.overland.ov_depth_old) v.ov_depth_old[k] += ponded;
    v.groundwater.elevgw[k] = ground;
    // A Richards column standing in the table is one saturated node.
    if (v.soil.infil->type == infil_type::richards && v.soil.numcells && v.soil.numcells[k] == 1)
      v.soil.PHEAD[k][1] = v.soil.DZ[k][1] / 2.0;
    volume += ponded * area;
    cells += 1;
  }
  if (cells == 0) return 0.0;
  v.ov_active = 1;
  char text[256];
  std::snprintf(text, sizeof text,
                "The water table stands above the ground in %d cells: the %.2lf m3 it holds above the ground "
                "start as ponded water, and the table at the ground.\n",
                cells, volume);
  print_message(summary_log, text);
  return volume;
}
