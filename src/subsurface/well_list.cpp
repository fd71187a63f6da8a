#include "subsurface/well_list.h"

#include "run/model_state.h"

// Not built yet.
void build_well_list(model_state& ms, std::vector<well_entry>& well_table, const array2d<int>& well_ids,
                     int_grid_ref mask, int rows, int cols) {}
