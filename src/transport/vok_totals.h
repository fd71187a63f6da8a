// Display names of the nutrient species and soil pools, and the totals the
// nutrient outputs write: un-ionized ammonia, total nitrogen, total Kjeldahl
// nitrogen and total phosphorus per overland cell, channel node and lake.
// Each total replaces the element's previous value; nitrogen totals use the
// part's current un-ionized ammonia, so its ammonia routine runs first.
#pragma once

#include <string>

#include "transport/vok_parts.h"

// Writes the name of entry i of the soil set (soil_set non-zero) or of the
// aquatic set (the nine species, then the dissolved organic carbon, its
// organic-carbon fraction and the dispersion) into name; an index outside
// the set leaves name as it was.
void vok_constituent_name(std::string& name, int i, int soil_set);

// Below these the un-ionized ammonia is 0: the water volume (m3) and the
// NH4 molar concentration on the cells and in lakes, and in channel elements.
inline constexpr double vok_min_water = 1e-4;
inline constexpr double vok_min_molar_ov = 1e-7;
inline constexpr double vok_min_molar_stream = 1e-8;
inline constexpr double vok_molar_mass_nh4 = 18.039;
inline constexpr double vok_molar_mass_nh3 = 17.031;

// Un-ionized ammonia mass (g) of an element holding water volume w (m3) and
// NH4 mass m (g), at the part's ka and h_ion; 0 below the minimum water or
// the minimum molar concentration min_molar.
double vok_un_ionized_ammonia(double w, double nh4_mass, double ka, double h_ion, double min_molar);

void ov_nh3(vok_overland& o);
safe_array<double>& ov_total_n(vok_overland& o);
safe_array<double>& ov_total_p(vok_overland& o);

void stream_nh3(vok_streams& s);
safe_array_2d<double>& stream_total_n(vok_streams& s);
safe_array_2d<double>& stream_tkn(vok_streams& s);
safe_array_2d<double>& stream_total_p(vok_streams& s);

void lake_nh3(vok_lakes& l);
safe_array<double>& lake_total_n(vok_lakes& l);
safe_array<double>& lake_tkn(vok_lakes& l);
safe_array<double>& lake_total_p(vok_lakes& l);
