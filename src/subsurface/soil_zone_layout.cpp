/*
 * Asks a cell's method for its zone, giving zeros without one.
 */
#include "subsurface/soil_zone_layout.h"

#include "subsurface/soil_record.h"

soil_zone_layers soil_zone_layers_of(const soil_record& soil, std::size_t cell) {
  return soil.infil->zone ? soil.infil->zone->layers(soil, cell) : soil_zone_layers{};
}
