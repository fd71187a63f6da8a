#include "subsurface/green_ampt_aquifer.h"

#include <cstddef>

#include "subsurface/green_ampt.h"
#include "subsurface/groundwater_view.h"
#include "subsurface/soil_content.h"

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
    const double cm = (passed - s.ga_passed[k]) * 100.0;
    s.ga_passed[k] = passed;
    s.gw_recharge[k] += cm;
    s.cum_gw_recharge[k] += cm;
    s.surf_theta[k] = surface_content(s, k);
  }
}
