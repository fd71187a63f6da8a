#include "subsurface/redistribution_restart.h"

#include "run/model_state.h"

void restart_redistribution_cell(model_state& ms, std::size_t k) {
  ms.iter_pond_1[k] = ms.iter_n[k] = ms.no_wat_prof[k] = ms.iter_i_less_k[k] = 0;
  ms.pulse_inf[k] = ms.cum_inf[k] = ms.cum_inf_old[k] = 0.0;
  ms.theta_wet[k] = ms.theta_top[k] = ms.theta_init[k];
}

void restart_redistribution_moisture(model_state& ms) {
  // A run whose redistribution arrays were never made has no state to restart.
  if (!ms.iter_pond_1 || !ms.theta_wet || !ms.pulse_inf || !ms.cum_inf) return;
  for (int i = 1; i <= ms.num_cells; ++i) restart_redistribution_cell(ms, static_cast<std::size_t>(i));
}
