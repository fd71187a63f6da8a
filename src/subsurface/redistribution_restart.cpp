#include "subsurface/redistribution_restart.h"

#include "run/model_state.h"

void restart_redistribution_cell(model_state& ms, std::size_t k) {
  ms.iter_pond_1[k] = ms.iter_n[k] = ms.no_wat_prof[k] = ms.iter_i_less_k[k] = 0;
  ms.pulse_inf[k] = ms.cum_inf[k] = ms.cum_inf_old[k] = 0.0;
  ms.theta_wet[k] = ms.theta_top[k] = ms.theta_init[k];
}

void restart_redistribution_moisture(model_state& ms) {
  // Nothing to restart before the redistribution arrays exist for the cells.
  const std::size_t n = ms.num_cells > 0 ? static_cast<std::size_t>(ms.num_cells) : 0;
  for (const auto* a : {&ms.pulse_inf, &ms.cum_inf, &ms.cum_inf_old, &ms.theta_wet, &ms.theta_top, &ms.theta_init})
    if (a->size() <= n) return;
  for (const auto* a : {&ms.iter_pond_1, &ms.iter_n, &ms.no_wat_prof, &ms.iter_i_less_k})
    if (a->size() <= n) return;
  for (int i = 1; i <= ms.num_cells; ++i) restart_redistribution_cell(ms, static_cast<std::size_t>(i));
}
