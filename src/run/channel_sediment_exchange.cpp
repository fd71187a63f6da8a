// The channel sediment's exchanges with the channel network, in rows of the
// time loop: the overland sediment of the cells the channel lakes took, and
// the channel sediment step over the seconds of the channel step just taken.
#include "run/exchange_steps.h"

#include <utility>

#include "run/sediment_view_of.h"
#include "transport/chan_sed_steps.h"
#include "transport/sed_location_calib.h"

void lake_cells_to_sediment(model_state& ms) {
  // In the order the lakes took them, as each cell's sediment joins its lake.
  const sediment_view v = view_of_sediment(ms);
  for (const auto& [lake, cell] : ms.lake_cells_taken) lake_takes_cell_sediment(v, lake, cell);
  ms.lake_cells_taken.clear();
}

void channel_sediment_exchange(model_state& ms) {
  lake_cells_to_sediment(ms);
  const double seconds = ms.sediment_step_s;
  ms.sediment_step_s = -1.0;
  if (seconds < 0.0 || !ms.chan_sediment) return;
  const sediment_view v = view_of_sediment(ms);
  if (!chan_sediment_step(v, seconds)) return;
  // The step has taken the network's lateral sediment volumes of the
  // channel step; the calibration's sediment locations take its wash load.
  for (int i = 1; i <= ms.num_links; ++i)
    for (int k = 1; k <= ms.nx[i]; ++k) ms.qp_vol_sed[k][i] = 0.0;
  track_sed_locations(v, ms, seconds);
}
