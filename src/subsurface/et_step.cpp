// The evapotranspiration step of the infiltration methods that keep a soil
// zone, at its clock: each cell's soil as the method's zone layout gives it.
#include <cstddef>

#include "base/cell_data.h"
#include "subsurface/et_zone.h"
#include "subsurface/soil_content.h"
#include "subsurface/soil_view.h"
#include "subsurface/soil_zone_layout.h"
#include "subsurface/subsurface_steps.h"

namespace {

// The soil of cell i as the method's zone lays it out (context: the soil record).
zone_soil zone_soil_of_cell(const void* context, int i) {
  const soil_record& soil = *static_cast<const soil_record*>(context);
  return soil.infil->zone->et_soil(soil, static_cast<std::size_t>(i));
}

}  // namespace

void et_step(const soil_view& v) {
  const bool et_soil_on = v.soil.infil->soil_zone;
  if (!et_soil_on || !clock_due(v.soil.et_clock, v.clock.current_time, clock_tolerance_days)) return;
  // A method of soil types has nothing to draw on without its table.
  if (v.soil.infil->soil_types && v.soil.soil_param_table.empty()) return;
  const int n = v.grid.num_cells;
  const double dt = clock_elapsed_s(v.soil.et_clock, v.clock.current_time);

  et_zone_arrays a;
  a.sm_depth = cell_data(v.soil.sm_depth, n);
  a.sm_top_store = cell_data(v.soil.sm_top_store, n);
  a.sm_low_store = cell_data(v.soil.sm_low_store, n);
  a.sm_store = cell_data(v.soil.sm_store, n);
  a.inf_since_et = cell_data(v.soil.inf_since_et, n);
  a.gw_recharge = cell_data(v.soil.gw_recharge, n);
  a.cum_gw_recharge = cell_data(v.soil.cum_gw_recharge, n);
  a.sm_drain_acc = cell_data(v.soil.sm_drain_acc, n);
  a.sm_top_drain_acc = cell_data(v.soil.sm_top_drain_acc, n);
  a.surf_et_acc = cell_data(v.soil.surf_et_acc, n);
  a.ov_depth = cell_data(v.ov_depth, n);
  a.yes_exfil = cell_data(v.soil.yes_exfil, n);
  a.pet_rate = cell_data(v.soil.pet_rate, n);
  a.et_demand_rate = cell_data(v.soil.et_demand_rate, n);
  a.rain_rate = cell_data(v.rainfall.rain_rate, n);
  a.snow_swe = v.rainfall.snow_present ? cell_data(v.soil.snow_swe, n) : nullptr;
  a.lakes = run_lake_cells(v.project, v.grid, v.olake, v.channel);
  if (!a.sm_depth || !a.sm_top_store || !a.sm_low_store || !a.sm_store || !a.inf_since_et || !a.gw_recharge ||
      !a.cum_gw_recharge || !a.sm_drain_acc || !a.ov_depth || !a.yes_exfil)
    return;
  const et_zone_switches s{v.control.long_term != 0, v.project.et_calc_penman != 0};

  const et_zone_totals t = draw_et_zone(n, dt, s, a, zone_soil_of_cell, &v.soil);
  follow_surface_contents(v.soil, n, a.lakes);
  v.soil.et_step_depth = t.et_depth;
  v.soil.exfil_et_total += t.exfil_et;
  v.soil.tot_inf_depth += t.inf_depth;
  clock_mark_run(v.soil.et_clock, v.clock.current_time);
  const double area = v.clock.gridsize * v.clock.gridsize;
  v.soil.tot_et_vol += area * t.et_depth;
  // The run's balance: evaporation, of it the direct evaporation of surface
  // water, and the flux out of the bottom of the zone. With the aquifer
  // model the groundwater step books that flux when it takes it; without,
  // it leaves here, and the evaporation a water table feeds comes up here.
  v.soil.run_evap_vol += area * t.et_depth;
  v.soil.event_evap_vol += area * t.et_depth;
  v.soil.run_direct_evap_vol += area * t.surface_et;
  if (!v.groundwater.gw_simulation)
    v.soil.downward_flux_total += area * (t.bottom_drain - (v.groundwater.water_table ? t.exfil_et : 0.0));
}
