/*
 * Releases the soil column's arrays and leaves its counts as they are.
 */
#include "transport/soil_contam_column.h"

void free_soil_contam_column(soil_contam_column& column) {
  column.theta.release();
  column.water_depth.release();
  column.interface_flux.release();
}
