/*
 * Converts between an aquifer cell's head and the water it holds by integrating a storage
 * coefficient that is constant within each of four bands. Both directions count water from the
 * base of the soil zone, where the sum is 0, and shift it by its value at the aquifer bottom. The
 * profile they work on is built per cell from the soil method, and the volume sum builds one
 * afresh for each cell.
 */
#include "subsurface/aquifer_storage.h"

#include <algorithm>

#include "subsurface/groundwater_record.h"
#include "subsurface/groundwater_soil_zone.h"
#include "subsurface/soil_record.h"

namespace {

// One band: elevations [lo, hi] and its coefficient.
struct band {
  double lo, hi, s;
};

// The bands from the bottom up; the lowest reaches down and the highest up
// without end.
struct bands {
  band b[4];
};

// The outer bands have equal ends because only their edge and coefficient are used.
bands bands_of(const storage_profile& p) {
  const double zone_top = p.ground - p.upper_depth, zone_base = p.ground - p.zone_depth;
  return {{{zone_base, zone_base, p.aquifer},
           {zone_base, zone_top, p.lower},
           {zone_top, p.ground, p.upper},
           {p.ground, p.ground, p.above}}};
}

// Water from the base of the soil zone up to x (negative below it).
double water_from_zone_base(const storage_profile& p, double x) {
  // With ground 10, depths 1 and 3 and coefficients 0.2, 0.3, 0.4 from the aquifer up, x = 9.5
  // gives 2 * 0.3 + 0.5 * 0.4 = 0.8, and x = 5 gives -0.4.
  const bands all = bands_of(p);
  double w = p.aquifer * (std::min(x, all.b[0].hi) - all.b[0].hi);
  for (int i = 1; i <= 2; ++i) {
    const band& k = all.b[i];
    w += k.s * (std::clamp(x, k.lo, k.hi) - k.lo);
  }
  return w + p.above * (std::max(x, all.b[3].lo) - all.b[3].lo);
}

}  // namespace

// A head exactly at the ground takes the coefficient above it; one exactly at upper_depth or
// zone_depth takes the lower part's.
double storage_at(const storage_profile& p, double head) {
  const double depth = p.ground - head;
  if (depth <= 0.0) return p.above;
  if (depth < p.upper_depth) return p.upper;
  if (depth <= p.zone_depth) return p.lower;
  return p.aquifer;
}

double water_held(const storage_profile& p, double head) {
  return water_from_zone_base(p, head) - water_from_zone_base(p, p.bottom);
}

double head_holding(const storage_profile& p, double water) {
  // In the example above with the bottom at 5, water 1.2 becomes w = 0.8; the lower band takes 0.6
  // and the remaining 0.2 / 0.4 puts the head at 9.5.
  double w = water + water_from_zone_base(p, p.bottom);
  const bands all = bands_of(p);
  if (w <= 0.0) return p.aquifer > 0.0 ? all.b[0].hi + w / p.aquifer : all.b[0].hi;
  double x = all.b[0].hi;
  for (int i = 1; i <= 2; ++i) {
    const band& k = all.b[i];
    const double room = k.s * (k.hi - k.lo);
    // A band with coefficient 0 holds nothing and is passed to its top, which also avoids dividing
    // by 0.
    if (w <= room && k.s > 0.0) return k.lo + w / k.s;
    w -= room;
    x = k.hi;
  }
  return p.above > 0.0 ? x + w / p.above : x;
}

storage_profile aquifer_profile_of(const soil_record& soil, const groundwater_record& gw, double ground,
                                   std::size_t cell) {
  storage_profile p;
  p.ground = ground;
  p.bottom = gw.bottom_elev[cell];
  const double n = gw.gw_porosity[cell];
  p.aquifer = n;
  const auto positive = [n](double value) { return value > 0.0 ? value : n; };
  // A cell whose soil type is outside the table falls through to the branches below.
  if (soil.infil->type == infil_type::richards && soil.soiltype && cell < soil.soiltype.size() &&
      soil.soiltype[cell] >= 0 && static_cast<std::size_t>(soil.soiltype[cell]) < soil.soil_param_table.size()) {
    // The columns' nodes: a table sees the saturated content of the layer it
    // stands in, the top layer's above the ground, the last layer's below.
    const auto& val = soil.soil_param_table[static_cast<std::size_t>(soil.soiltype[cell])].values;
    // These two values are thicknesses in cm and add up: 30 and 70 give depths of 0.3 and 1.0 m.
    p.upper_depth = std::max(val[22], 0.0) / 100.0;
    p.zone_depth = p.upper_depth + std::max(val[23], 0.0) / 100.0;
    p.above = p.upper = positive(val[7]);
    p.lower = positive(val[8]);
    p.aquifer = positive(val[9]);
    return p;
  }
  if (!soil.infil->soil_zone) {
    p.above = p.upper = p.lower = n;
    return p;
  }
  const soil_zone_layers s = soil_zone_layers_of(soil, cell);
  p.upper_depth = std::max(s.C, 0.0) / 100.0;
  p.zone_depth = std::max(s.D, 0.0) / 100.0;
  // Here both depths count from the ground, so the upper one is capped: 0.5 over 0.3 becomes 0.3
  // and the lower band vanishes.
  p.upper_depth = std::min(p.upper_depth, p.zone_depth);
  p.upper = positive(s.phi1);
  p.lower = positive(s.phi2);
  p.above = 1.0;
  return p;
}

// ground is indexed from 1, so it needs n + 1 entries; a head below the aquifer bottom lowers the
// sum.
double aquifer_water_volume(const soil_record& soil, const groundwater_record& gw, const double* ground, int n,
                            double cell_area) {
  double volume = 0.0;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    volume += water_held(aquifer_profile_of(soil, gw, ground[k], k), gw.elevgw[k]) * cell_area;
  }
  return volume;
}
