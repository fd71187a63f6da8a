// Display names of the nutrient module: the aquatic set (the nine species,
// then the dissolved organic carbon, its organic-carbon fraction and the
// dispersion) and the soil set (the thirteen soil pools in pool-list order).
#pragma once

#include <array>

inline constexpr std::array<const char*, 12> vok_aquatic_names = {
    "Nitrite (NO2-)",
    "Nitrate (NO3-)",
    "Ammonium (NH4+)",
    "Organic Nitrogen (Organic N)",
    "Organic Phosphorous (Organic P)",
    "Dissolved Phosphorous (Dissolved P)",
    "Algae",
    "Carbonaceous Biochemical Oxygen Demand",
    "Dissolved Oxygen (O2)",
    "Dissolved Org. Carbon",
    "Dissolved Org. Carbon, Fraction Org. C.",
    "Dispersion coefficient",
};

inline constexpr std::array<const char*, 13> vok_soil_names = {
    "Organic Active Carbon",      "Organic Stable Carbon",       "Ammonium (NH4+)",
    "Nitrate (NO3-)",             "Organic Active Nitrogen",     "Organic Fresh Nitrogen",
    "Organic Stable Nitrogen",    "Mineral Active Phosphorus",   "Mineral Solution Phosphorus",
    "Mineral Stable Phosphorus",  "Organic Active Phosphorus",   "Organic Fresh Phosphorus",
    "Organic Stable Phosphorus",
};
