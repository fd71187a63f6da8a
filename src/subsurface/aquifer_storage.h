// The water an aquifer cell holds for its head. The storage coefficient the
// solver gives a moving table depends on the table's depth below the ground:
// the aquifer's own below the soil zone, the zone's porosities inside it, 1
// above the ground. The water held is that coefficient integrated from the
// aquifer bottom up to the head, so the aquifer's volume and the solver's
// steps agree, also when a table crosses from one band into the next.
#pragma once

#include <cstddef>

struct soil_record;
struct groundwater_record;

// Bands by depth below the ground (m): above the ground; the upper part of
// the soil zone down to `upper_depth`; its lower part down to `zone_depth`;
// the aquifer below. A band of no thickness is skipped.
struct storage_profile {
  double ground = 0.0, bottom = 0.0;
  double upper_depth = 0.0, zone_depth = 0.0;
  double above = 1.0, upper = 0.0, lower = 0.0, aquifer = 0.0;
};

// The coefficient a table at `head` sees.
double storage_at(const storage_profile& p, double head);

// Water (m) held between the bottom and `head`; negative below the bottom.
double water_held(const storage_profile& p, double head);

// The head that holds `water` (m); the inverse of water_held.
double head_holding(const storage_profile& p, double water);

// The profile of `cell`: with the soil zone of methods 2 and 3 its bands and
// porosities; with the Richards columns the saturated contents of the soil
// type's layers (layer 1 above the ground, layer 3 below the second); a
// content that is not positive gives the aquifer's porosity. With any other
// method the aquifer's porosity from the bottom up, above the ground too.
storage_profile aquifer_profile_of(const soil_record& soil, const groundwater_record& gw, double ground,
                                   std::size_t cell);

// Sum over cells 1..n of the water held at their heads (m3).
double aquifer_water_volume(const soil_record& soil, const groundwater_record& gw, const double* ground, int n,
                            double cell_area);
