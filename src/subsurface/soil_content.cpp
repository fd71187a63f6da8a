#include "subsurface/soil_content.h"

#include "subsurface/green_ampt.h"
#include "subsurface/soil_record.h"

namespace {

// Slots of a soil type's values: layer 1's porosity and thickness.
constexpr std::size_t porosity_slot = 7, thickness_slot = 22;

bool holds(const array1d<double>& a, std::size_t k) { return a && k < a.size(); }

}  // namespace

double surface_content(const soil_record& s, std::size_t k) {
  if (!holds(s.surf_theta, k)) return 0.0;
  if (s.infil->type == infil_type::green_ampt && holds(s.cum_inf, k) && holds(s.theta_init, k) &&
      holds(s.soil_porosity, k)) {
    const double passed = holds(s.ga_passed, k) ? s.ga_passed[k] : 0.0;
    return green_ampt::wetted_content(s.theta_init[k], s.soil_porosity[k], s.cum_inf[k] - passed,
                                      s.soil_moist_depth / 100.0);
  }
  if (s.infil->soil_zone && holds(s.sm_depth, k) && holds(s.sm_top_store, k)) {
    double top = s.top_layer_depth, phi = holds(s.soil_porosity, k) ? s.soil_porosity[k] : s.surf_theta[k];
    if (s.infil->type == infil_type::layered) {
      if (!s.soiltype || k >= s.soiltype.size()) return s.surf_theta[k];
      const auto type = static_cast<std::size_t>(s.soiltype[k]);
      if (s.soiltype[k] < 0 || type >= s.soil_param_table.size()) return s.surf_theta[k];
      top = s.soil_param_table[type].values[thickness_slot];
      phi = s.soil_param_table[type].values[porosity_slot];
    }
    if (s.sm_depth[k] < 1e-16) return phi;
    return top > 0.0 ? s.sm_top_store[k] / top : s.surf_theta[k];
  }
  return s.surf_theta[k];
}

void follow_surface_contents(soil_record& s, int cells, const lake_cells& lakes) {
  if (!s.surf_theta) return;
  for (int i = 1; i <= cells && static_cast<std::size_t>(i) < s.surf_theta.size(); ++i)
    if (!lakes.in_lake(i)) s.surf_theta[static_cast<std::size_t>(i)] = surface_content(s, static_cast<std::size_t>(i));
}

double basin_surface_content(const soil_record& s, int cells, const lake_cells& lakes) {
  if (!s.surf_theta) return 0.0;
  double sum = 0.0;
  int counted = 0;
  for (int i = 1; i <= cells && static_cast<std::size_t>(i) < s.surf_theta.size(); ++i) {
    if (lakes.in_lake(i)) continue;
    sum += s.surf_theta[static_cast<std::size_t>(i)];
    ++counted;
  }
  return counted > 0 ? sum / counted : 0.0;
}
