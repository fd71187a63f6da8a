#include "output/output_setup.h"

#include "output/location_lists.h"
#include "run/model_state.h"

// The soil-moisture output cells (card in_theta_location), read from the
// list the run's file opening resolved; a refused list stores its code.
void read_theta_locations(model_state& ms) {
  const project_cards& p = ms.project;
  if (!p.in_theta_location_on) return;
  read_theta_locations(opened_name(ms.in_theta_location_file, p.in_theta_location), ms.mask, ms.rows, ms.cols,
                       ms.infil_richards != 0, ms);
}
