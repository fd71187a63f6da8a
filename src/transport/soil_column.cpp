/*
 * Splits a soil layer's mass into dissolved and sorbed parts and moves the dissolved part between
 * the layers of one cell. The transport takes the dissolved fraction from cell.factor, works out a
 * flux for each interface, and only then changes the masses.
 */
#include "transport/soil_column.h"

#include <algorithm>

#include "transport/soil_layer_geometry.h"

namespace {

constexpr double tiny = 1e-16;
constexpr double solids_gravity = 2.65;

}  // namespace

double dissolved_fraction(double theta, double kd) {
  // With theta 0.3 and kd 1 this is 0.7 x 2.65 + 0.3 = 2.155, a dissolved fraction of about 0.14.
  const double denominator = (1.0 - theta) * kd * solids_gravity + theta;
  if (!(denominator > tiny) || !(theta > 0.0)) return 0.0;
  return std::min(theta / denominator, 1.0);
}

double soil_layer_loss(double fraction, double mass, double rate_per_s, double dt) {
  const double available = fraction * mass;
  // Written as negated comparisons so that a NaN also returns 0.
  if (!(available > 0.0) || !(rate_per_s > 0.0) || !(dt > 0.0)) return 0.0;
  return std::min(available * rate_per_s * dt, available);
}

double soil_layer_concentration(double mass, double porosity, double thickness, double dx) {
  const double dry = dry_soil_mass(porosity, thickness, dx);
  return dry > tiny ? mass / dry * 1000.0 : 0.0;
}

soil_cell_flux soil_column_transport(soil_cell_layers& cell, const soil_cell_water& water,
                                     const soil_cell_surface& surface, double dx, bool static_conc) {
  const int n = std::clamp(cell.layers, 0, 3);
  std::array<double, 4> flux{};  // mass through interface k (bottom of layer k), + down
  if (water.mobile && n > 0) {
    for (int k = 1; k <= n; ++k) {
      const auto u = static_cast<std::size_t>(k);
      const double w = cell.theta[u] * cell.thickness[u];  // water of the layer, m
      const double dissolved = std::max(cell.factor[u] * cell.mass[u], 0.0);
      if (water.exfiltrating) {
        // The interface above layer k carries that layer's water up.
        const double volume = water.up_volume;
        const double water_volume = w * dx * dx;
        const double share = water_volume > tiny ? std::min(volume / water_volume, 1.0) : 0.0;
        flux[u - 1] = -std::max(share, 0.0) * dissolved;
      } else {
        const double share = w > tiny ? std::clamp(water.drain[u] / w, 0.0, 1.0) : 0.0;
        flux[u] = share * dissolved;
      }
    }
    // Rising water fills interfaces 0 to n-1 in the loop, so the groundwater's inflow at the
    // bottom is set here, negative for upward.
    if (water.exfiltrating) flux[static_cast<std::size_t>(n)] = -water.gw_conc * std::max(water.up_volume, 0.0);
  }
  soil_cell_flux result;
  result.surface_up = -flux[0];
  result.bottom = n > 0 ? flux[static_cast<std::size_t>(n)] : 0.0;
  if (static_conc || n == 0) return result;
  cell.mass[1] += surface.infil_in - surface.mixing_out;
  // Each inner flux leaves one layer and enters its neighbour, so mass is conserved. The fluxes
  // come from the starting masses, so nothing crosses two layers in one call.
  for (int k = 1; k <= n; ++k) {
    const auto u = static_cast<std::size_t>(k);
    cell.mass[u] += flux[u - 1] - flux[u];
  }
  return result;
}
