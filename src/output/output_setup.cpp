#include "output/output_setup.h"

#include "output/location_lists.h"
#include "output/output_view.h"

// The soil-moisture output cells (card in_theta_location), read from the
// list the run's file opening resolved; a refused list stores its code.
void read_theta_locations(const output_view& v) {
  const project_cards& p = v.project;
  if (!p.in_theta_location_on) return;
  read_theta_locations(opened_name(v.files.in_theta_location_file, p.in_theta_location), v.grid.mask, v.grid.rows,
                       v.grid.cols, v.soil.infil->profile, v.output);
}
