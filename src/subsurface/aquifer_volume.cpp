// The aquifer's water at the start of the run, for the run's balance.
#include <cstddef>

#include "subsurface/groundwater_setup.h"
#include "subsurface/groundwater_view.h"

void take_initial_aquifer_volume(const groundwater_view& v) {
  if (!v.groundwater.gw_simulation) return;
  const double area = v.clock.gridsize * v.clock.gridsize;
  double volume = 0.0;
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    volume += (v.groundwater.elevgw[k] - v.groundwater.bottom_elev[k]) * v.groundwater.gw_porosity[k] * area;
  }
  v.groundwater.gw_init_volume = volume;
}
