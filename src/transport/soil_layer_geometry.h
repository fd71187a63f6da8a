// Geometry of the constituent soil column: how many layers the depth cards
// give, and their thicknesses. Pure functions; depths in cm, thicknesses and
// bottoms in m.
#pragma once

#include <array>

#include "subsurface/infil_method.h"

struct soil_params;

// Soil moisture depth D, top layer depth T and mixing layer depth M (cm).
struct soil_depths {
  double moist = 0.0, top = 0.0, mixing = 0.0;
};

// Layer thicknesses and bottoms 1..3 (m); entry 0 unused.
struct soil_layer_set {
  int count = 0;
  std::array<double, 4> thickness{}, bottom{};
};

// The Green-Ampt methods (plain and with redistribution) fill what the
// cards leave out: T = D when T is 0, then M = T when M is 0. Other methods
// keep the depths.
soil_depths settle_depths(soil_depths d, infil_type method);

// The layers of the column: with redistribution one, one more when D > T,
// one more when T > M; plain Green-Ampt one; layered soils two, three with a
// mixing depth; Richards (and none) keeps `unchanged`.
int soil_layer_count(const soil_depths& d, infil_type method, int unchanged);

// The uniform layers of the Green-Ampt methods (count from soil_layer_count):
// layer 1 the mixing layer, then down to T and to D.
soil_layer_set uniform_soil_layers(const soil_depths& d, infil_type method, int count);

// The layers of a method-3 cell from its soil type: the mixing layer, the
// rest of soil layer 1 and soil layer 2 when 0 < M < the first-layer depth,
// otherwise soil layers 1 and 2.
soil_layer_set layered_soil_layers(double mixing_cm, const soil_params& soil);
// The porosity of layer k of a method-3 column of `count` layers.
double layered_soil_porosity(const soil_params& soil, int count, int k);
// Dry soil of a layer (kg): (1 - porosity) x thickness x 2650 x dx^2.
double dry_soil_mass(double porosity, double thickness_m, double dx);
