#include "transport/soil_contam_column.h"

void init_soil_contam_column(soil_contam_column& column) {
  free_soil_contam_column(column);
  column.cell_count = -1;
  column.layer_count = 0;
  column.redist = 0;
}

void free_soil_contam_column(soil_contam_column& column) {
  column.theta.release();
  column.water_depth.release();
  column.interface_flux.release();
}
