#include "subsurface/redistribution_restart.h"

#include "subsurface/soil_record.h"

void restart_redistribution_cell(soil_record& soil, std::size_t k) {
  soil.iter_pond_1[k] = soil.iter_n[k] = soil.no_wat_prof[k] = soil.iter_i_less_k[k] = 0;
  soil.pulse_inf[k] = soil.cum_inf[k] = soil.cum_inf_old[k] = 0.0;
  soil.theta_wet[k] = soil.theta_top[k] = soil.theta_init[k];
}

void restart_redistribution_moisture(soil_record& soil, int num_cells) {
  // Nothing to restart before the redistribution arrays exist for the cells.
  const std::size_t n = num_cells > 0 ? static_cast<std::size_t>(num_cells) : 0;
  for (const auto* a :
       {&soil.pulse_inf, &soil.cum_inf, &soil.cum_inf_old, &soil.theta_wet, &soil.theta_top, &soil.theta_init})
    if (a->size() <= n) return;
  for (const auto* a : {&soil.iter_pond_1, &soil.iter_n, &soil.no_wat_prof, &soil.iter_i_less_k})
    if (a->size() <= n) return;
  for (int i = 1; i <= num_cells; ++i) restart_redistribution_cell(soil, static_cast<std::size_t>(i));
}
