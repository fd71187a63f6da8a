// How the soil-moisture zone of a method that keeps one lies in a cell: the
// zone's parts and their soils, the method's own water contents in it, the
// zone's stores from them, and the soil evapotranspiration sees. Each method
// with a zone gives its layout in its own files (redistribution_restart.cpp,
// layered_events.cpp); its row points at it (infil_method::zone). The shared
// zone code (the run's start in soil_state.cpp, the aquifer's soil zone in
// groundwater_soil_zone.cpp, the evapotranspiration step) asks the layout and
// keeps no branch per method. Depths in cm.
#pragma once

#include <cstddef>
#include <span>

struct soil_record;
struct zone_soil;

// The zone of one cell: the upper part's depth C and the zone's depth D, the
// saturated contents of the soil layers (phi1 to phi3), the residual contents
// (rho1, rho2) and the contents a falling table leaves behind (r1, r2) of the
// upper and lower part.
struct soil_zone_layers {
  double C = 0.0, D = 0.0;
  double phi1 = 0.0, phi2 = 0.0, phi3 = 0.0;
  double rho1 = 0.0, rho2 = 0.0;
  double r1 = 0.0, r2 = 0.0;
  // The upper and lower parts are different soils: the zone's mean bounds
  // are their depth-weighted means (one soil: the upper part's).
  bool two_soils = false;

  // The saturated content of soil layer j (0 to 2).
  double porosity(std::size_t j) const { return j == 0 ? phi1 : j == 1 ? phi2 : phi3; }
};

struct soil_zone_layout {
  // The cell's zone.
  soil_zone_layers (*layers)(const soil_record& soil, std::size_t cell) = nullptr;
  // The method's water contents of the cell, one per soil layer from the top
  // (at most three): a table at the ground sets each to its layer's porosity,
  // the initial moisture is kept below it.
  std::span<double> (*contents)(soil_record& soil, std::size_t cell) = nullptr;
  // The zone's upper, lower and whole stores (sm_top_store, sm_low_store,
  // sm_store) from the contents over the zone's depth sm_depth.
  void (*fill_stores)(soil_record& soil, std::size_t cell) = nullptr;
  // The cell's soil as evapotranspiration and the zone's drainage see it.
  zone_soil (*et_soil)(const soil_record& soil, std::size_t cell) = nullptr;
};

// The zone of `cell` as its method lays it out; all 0 for a method without a zone.
soil_zone_layers soil_zone_layers_of(const soil_record& soil, std::size_t cell);
