// The gridded map quantities of a run, numbered as their data sets are; the
// count sizes every table kept by quantity (the data-set files of run_files,
// the rows of map_datasets.cpp), so a new quantity cannot index past one.
#pragma once

#include <cstddef>

// The map quantities, numbered as their data sets are.
enum map_quantity : int {
  map_q_depth = 0,
  map_q_discharge,
  map_q_rain,
  map_q_inf_depth,
  map_q_inf_rate,
  map_q_surf_moist,
  map_q_gw_head,
  map_q_sed_flux,
  map_q_sed_volume,
  map_q_susp_conc,
  map_q_contam_conc,
  map_q_flood_grid,
  map_q_gw_recharge_cum,
  map_q_gw_recharge_inc,
  map_q_swe,
  map_quantity_count
};

// True when `order` names each quantity at most once and, with `every`, every
// one of them: the orders in which the data sets are opened and ended are
// checked by it when compiled.
template <std::size_t N>
constexpr bool names_quantities_once(const map_quantity (&order)[N], bool every) {
  int seen[map_quantity_count] = {};
  for (map_quantity q : order) {
    if (q < 0 || q >= map_quantity_count || seen[q]++ != 0) return false;
  }
  return !every || N == static_cast<std::size_t>(map_quantity_count);
}
