// Set-up of the Richards columns (infiltration method 4): the soil table,
// the node counts, the column arrays, the root depths and every node's
// parameters, head and water content, with the column in hydrostatic
// equilibrium with a water table when one is given.
#pragma once

struct subsurface_setup_view;

// The last step of the soil set-up; does nothing unless the method is 4.
// Refuses (`own_message_code`) a RICHARDS_ITER_MAX below 1, a RICHARDS_DTHETA_MAX not
// above 0 and what the soil table readers refuse.
void init_richards(const subsurface_setup_view& v);
// Every cell's column from the soil table (the arrays allocated); writes the
// initial root-zone and column volumes to the summary file.
void richards_init(const subsurface_setup_view& v);
