// Green-Ampt through layered soils at the run's start, an event's start and
// when the water table has reached the ground: the wetting front and the
// layer contents.
#include <array>
#include <cstddef>

#include "subsurface/infil_event_hooks.h"
#include "subsurface/soil_restart_contents.h"
#include "subsurface/soil_view.h"

namespace {

using std::size_t;

// Slots of a soil type's values: the first layer's porosity, residual
// content and thickness; the next layers' follow.
constexpr size_t porosity_slot = 7, residual_slot = 19, thickness_slot = 22;

// The three layer contents from the soil zone.
void restart_layers(soil_record& soil, size_t k) {
  const auto type = static_cast<size_t>(soil.soiltype[k]);
  if (soil.soiltype[k] < 0 || type >= soil.soil_param_table.size()) return;
  const auto& val = soil.soil_param_table[type].values;
  const std::array<double, 3> th =
      layered_restart_contents(soil.sm_depth[k], val[thickness_slot], val[thickness_slot + 1], soil.sm_top_store[k],
                               soil.sm_low_store[k], {val[porosity_slot], val[porosity_slot + 1], val[porosity_slot + 2]},
                               {val[residual_slot], val[residual_slot + 1], val[residual_slot + 2]});
  for (int j = 1; j <= 3; ++j) soil.THETA_ML[k][j] = th[static_cast<size_t>(j - 1)];
}

}  // namespace

void layered_init_state(const soil_view& v) {
  for (int i = 1; i <= v.grid.num_cells; ++i) v.soil.wetdep[static_cast<size_t>(i)] = 0.0;
}

void layered_start_event(const soil_view& v) {
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<size_t>(i);
    v.soil.wetdep[k] = 0.0;
    v.soil.inf_rate[k] = 0.0;
  }
  v.soil.init_soil_water = basin_soil_water(v);
}

bool layered_surface_restart(const soil_view& v) {
  for (int i = 1; i <= v.grid.num_cells; ++i) restart_layers(v.soil, static_cast<size_t>(i));
  return true;
}
