/*
 * Works out the water content of the surface soil from whichever infiltration state the run keeps.
 * follow_surface_contents stores it per cell in surf_theta, and basin_surface_content averages
 * those stored values, so the average is only as recent as the last update.
 */
#include "subsurface/soil_content.h"

#include "subsurface/green_ampt.h"
#include "subsurface/soil_record.h"
#include "subsurface/soil_zone_layout.h"

namespace {

// Guards optional arrays: an unallocated or too short one makes surface_content fall through to
// its next source.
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
  if (s.infil->zone && holds(s.sm_depth, k) && holds(s.sm_top_store, k)) {
    const soil_zone_layers zone = soil_zone_layers_of(s, k);
    // A layer of almost no depth takes phi1; otherwise a store of 0.06 over a C of 0.2 gives 0.3.
    if (s.sm_depth[k] < 1e-16) return zone.phi1;
    return zone.C > 0.0 ? s.sm_top_store[k] / zone.C : s.surf_theta[k];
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
  // Lake cells are left out of both sum and count; with no cell counted the average is 0.
  return counted > 0 ? sum / counted : 0.0;
}
