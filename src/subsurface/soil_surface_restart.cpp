// When the water table has reached the ground: the evapotranspiration clock
// follows the infiltration clock, and a method that keeps a soil zone
// restarts its state from the zone (its surface_restart hook) and books the
// surface evaporation it collected.
#include <cstddef>

#include "subsurface/soil_view.h"
#include "subsurface/subsurface_steps.h"

void restart_soil_at_surface(const soil_view& v) {
  if (!v.soil.infil->soil_zone) return;
  clock_set_interval(v.soil.et_clock, v.soil.infiltration_clock.interval_s);
  v.soil.et_clock.next = v.soil.infiltration_clock.next;
  if (!v.soil.infil->surface_restart || !v.soil.infil->surface_restart(v)) return;
  const double area = v.clock.gridsize * v.clock.gridsize;
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (v.soil.direct_evap_depth && k < v.soil.direct_evap_depth.size()) {
      v.soil.run_direct_evap_vol += v.soil.direct_evap_depth[k] / 100.0 * area;
      v.soil.direct_evap_depth[k] = 0.0;
    }
  }
}
