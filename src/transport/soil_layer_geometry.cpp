/*
 * Turns the depth cards and soil-type values into the layers of the constituent column. For the
 * uniform methods, missing depths are settled first, then the layers are counted, and that count
 * selects how the thicknesses are cut. Layered soils take their layers from the soil type instead,
 * cell by cell. Nothing is stored between calls.
 */
#include "transport/soil_layer_geometry.h"

#include "subsurface/soil_record.h"

namespace {

constexpr double tiny = 1e-16;
constexpr std::size_t first_depth_slot = 22, second_depth_slot = 23;
constexpr std::size_t first_porosity_slot = 7, second_porosity_slot = 8;
constexpr double solids_density = 2.65 * 1000.0;  // kg/m3

// Each bottom builds on the one above, starting from the zero in entry 0.
void stack_bottoms(soil_layer_set& s) {
  for (int k = 1; k <= s.count && k <= 3; ++k)
    s.bottom[static_cast<std::size_t>(k)] = s.bottom[static_cast<std::size_t>(k - 1)] + s.thickness[static_cast<std::size_t>(k)];
}

}  // namespace

soil_depths settle_depths(soil_depths d, infil_type method) {
  if (method == infil_type::green_ampt || method == infil_type::redist) {
    // Top must be settled before mixing, which copies it: depths of 100, 0 and 0 become 100, 100
    // and 100.
    if (d.top < tiny) d.top = d.moist;
    if (d.mixing < tiny) d.mixing = d.top;
  }
  return d;
}

int soil_layer_count(const soil_depths& d, infil_type method, int unchanged) {
  switch (method) {
    case infil_type::green_ampt: return 1;
    // Depths of 100, 30 and 5 cm give three layers; with mixing equal to top, two.
    case infil_type::redist: return 1 + (d.moist - d.top > tiny ? 1 : 0) + (d.top - d.mixing > tiny ? 1 : 0);
    case infil_type::layered: return d.mixing > tiny ? 3 : 2;
    default: return unchanged;
  }
}

soil_layer_set uniform_soil_layers(const soil_depths& d, infil_type method, int count) {
  soil_layer_set s;
  if (method != infil_type::green_ampt && method != infil_type::redist) return s;
  s.count = method == infil_type::green_ampt ? 1 : count;
  s.thickness[1] = d.mixing / 100.0;
  // With two layers the second takes all that lies below the mixing layer.
  if (method == infil_type::redist && count == 2) s.thickness[2] = (d.moist - d.mixing) / 100.0;
  if (method == infil_type::redist && count == 3) {
    s.thickness[2] = (d.top - d.mixing) / 100.0;
    s.thickness[3] = (d.moist - d.top) / 100.0;
  }
  // With redistribution the second bottom stacks whatever the count (on the first
  // when there is one layer).
  s.bottom[1] = s.thickness[1];
  if (method == infil_type::redist) s.bottom[2] = s.bottom[1] + s.thickness[2];
  if (method == infil_type::redist && count == 3) s.bottom[3] = s.bottom[2] + s.thickness[3];
  return s;
}

soil_layer_set layered_soil_layers(double mixing_cm, const soil_params& soil) {
  const double first = soil.values[first_depth_slot], second = soil.values[second_depth_slot];
  soil_layer_set s;
  // A mixing depth of 10 over soil layers of 30 and 70 cm gives 0.1, 0.2 and 0.7 m. One reaching
  // the first depth leaves no remainder to form a layer, so two remain.
  if (mixing_cm > tiny && mixing_cm < first) {
    s.count = 3;
    s.thickness = {0.0, mixing_cm / 100.0, (first - mixing_cm) / 100.0, second / 100.0};
  } else {
    s.count = 2;
    s.thickness = {0.0, first / 100.0, second / 100.0, 0.0};
  }
  stack_bottoms(s);
  return s;
}

double layered_soil_porosity(const soil_params& soil, int count, int k) {
  // Of three layers, the first two are both cut from soil layer 1 and share its porosity.
  const bool upper = k == 1 || (k == 2 && count == 3);
  return soil.values[upper ? first_porosity_slot : second_porosity_slot];
}

double dry_soil_mass(double porosity, double thickness_m, double dx) {
  return (1.0 - porosity) * thickness_m * solids_density * dx * dx;
}
