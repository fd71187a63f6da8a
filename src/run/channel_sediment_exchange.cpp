// The channel sediment's exchanges with the channel network, in rows of the
// time loop: the overland sediment of the cells the channel lakes took, and
// the channel sediment step over the seconds of the channel step just taken.
#include "run/exchange_steps.h"

#include <utility>

#include "run/model_state.h"
#include "transport/chan_sed_steps.h"

void lake_cells_to_sediment(model_state& ms) {
  // In the order the lakes took them, as each cell's sediment joins its lake.
  for (const auto& [lake, cell] : ms.lake_cells_taken) lake_takes_cell_sediment(ms, lake, cell);
  ms.lake_cells_taken.clear();
}

void channel_sediment_exchange(model_state& ms) {
  lake_cells_to_sediment(ms);
  const double seconds = ms.sediment_step_s;
  ms.sediment_step_s = -1.0;
  if (seconds >= 0.0 && ms.chan_sediment) chan_sediment_step(ms, seconds);
}
