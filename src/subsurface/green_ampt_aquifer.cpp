/*
 * Books Green-Ampt infiltration as aquifer recharge, with ga_passed recording the metres already
 * handed over so that no water is booked twice. pass_wetting_fronts books the growth of that
 * record during an event, and drain_held_water books the remainder, cum_inf less ga_passed, when
 * the next event starts.
 */
#include "subsurface/green_ampt_aquifer.h"

#include <cstddef>

#include "subsurface/green_ampt.h"
#include "subsurface/groundwater_view.h"
#include "subsurface/soil_content.h"
#include "subsurface/soil_record.h"

void pass_wetting_fronts(const groundwater_view& v) {
  soil_record& s = v.soil;
  if (s.infil->type != infil_type::green_ampt || !s.ga_passed || !s.soil_porosity || !s.theta_init) return;
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double to_table = v.overland.elevation[k] - v.groundwater.elevgw[k];
    const double passed =
        green_ampt::passed_front(s.cum_inf[k], s.soil_porosity[k] - s.theta_init[k], to_table);
    // Water that has passed stays in the aquifer when the table falls away again.
    if (!(passed > s.ga_passed[k])) continue;
    // Metres become centimetres: a rise from 0.03 to 0.05 m adds 2 cm.
    const double cm = (passed - s.ga_passed[k]) * 100.0;
    s.ga_passed[k] = passed;
    s.gw_recharge[k] += cm;
    s.cum_gw_recharge[k] += cm;
    s.surf_theta[k] = surface_content(s, k);
  }
}

double held_above_front(const soil_record& s, std::size_t k) {
  if (k >= s.cum_inf.size() || k >= s.ga_passed.size()) return 0.0;
  return s.cum_inf[k] - s.ga_passed[k];
}

// Leaves cum_inf and ga_passed as they are; the caller must zero them afterwards, or another call
// books the same water again.
void drain_held_water(soil_record& s, int cells) {
  if (!s.gw_recharge || !s.cum_gw_recharge) return;
  for (int i = 1; i <= cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double cm = held_above_front(s, k) * 100.0;
    if (!(cm > 0.0) || k >= s.gw_recharge.size() || k >= s.cum_gw_recharge.size()) continue;
    s.gw_recharge[k] += cm;
    s.cum_gw_recharge[k] += cm;
  }
}
