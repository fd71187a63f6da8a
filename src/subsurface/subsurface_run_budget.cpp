// The soil's and the aquifer's rows of the run's water ledger.
#include "subsurface/subsurface_run_budget.h"

#include <cmath>
#include <cstddef>

#include "base/water_ledger.h"
#include "subsurface/aquifer_storage.h"
#include "subsurface/green_ampt_aquifer.h"
#include "subsurface/groundwater_record.h"
#include "subsurface/groundwater_soil_zone.h"
#include "subsurface/soil_hot_state.h"
#include "subsurface/soil_record.h"

namespace {

bool inside(std::size_t size, int j) { return j >= 0 && static_cast<std::size_t>(j) < size; }

double at(const array1d<double>& x, int j) { return inside(x.size(), j) ? x[j] : 0.0; }

// What the soil, the surface, the streams, the lakes and the drains have
// handed to the aquifer, or taken from it, since its last step: moved on one
// side, not yet on the other.
double aquifer_in_transit(const groundwater_record& gw, const soil_record& soil, const subsurface_run_context& c) {
  const double a = c.cell_area;
  double s = 0.0;
  for (int j = 1; j <= c.num_cells; ++j) {
    // gw_trickery: what the soil zone, a Richards column's rebuild or a
    // nearly dry cell's claims leave for the aquifer's next step.
    double w = (at(soil.gw_recharge, j) / 100.0 - at(soil.gw_surface_out, j) + at(gw.gw_trickery, j) / 100.0) * a;
    if (c.explicit_channels) w -= at(gw.gw_river_vol, j);
    if (c.lake_seepage) w -= at(gw.lake_source, j);
    s += w - at(gw.gw_tile_volume, j) - at(c.tile_volumes, j);
  }
  return s;
}

// The aquifer's rows: the solver's net input and the head boundaries net,
// the XY boundaries each way; the water it moved is every exchange, each
// side once, by its size: the soil's recharge and the water between the soil
// zone and the table, exfiltration, the fixed heads, leakage, pumping, the
// tile drains, the inset model's boundaries, the streams and the lakes.
void aquifer_rows(const groundwater_record& g, const soil_record& soil, const subsurface_run_context& c,
                  double gw_end, water_ledger& l) {
  constexpr unsigned A = run_aquifer;
  l.add(run_row::groundwater_start, ledger_side::initial_store, g.gw_init_volume, A);
  l.add(run_row::groundwater_end, ledger_side::final_store, gw_end, A);
  l.add("net input to groundwater", ledger_side::net_inflow, g.gw_net_input_total, A);
  l.add("groundwater head boundaries", ledger_side::net_inflow, g.gw_head_bound_total, A);
  l.add("XY boundaries in", ledger_side::inflow, g.gw_xy_gain_total, A);
  l.add("XY boundaries out", ledger_side::outflow, g.gw_xy_loss_total, A);
  l.add("soil zone and table", ledger_side::gross, g.gw_trickery_total, A);
  l.add("exfiltration", ledger_side::gross, soil.exfil_total, A);
  l.add("recharge", ledger_side::gross, soil.run_recharge_vol, A);
  l.add("groundwater from head boundaries", ledger_side::gross, g.gw_head_bound_in_total, A);
  l.add("groundwater to head boundaries", ledger_side::gross, g.gw_head_bound_out_total, A);
  l.add("leakage", ledger_side::gross, g.gw_leakage_total, A);
  l.add("pumping", ledger_side::gross, g.gw_pumping_total, A);
  l.add("groundwater to tile drains", ledger_side::gross, c.gw_to_tile_total, A);
  l.add("groundwater to streams", ledger_side::gross, g.gw_to_river_total, A);
  l.add("streams to groundwater", ledger_side::gross, g.river_to_gw_total, A);
  l.add("groundwater to lakes", ledger_side::gross, g.gw_to_lakes_total, A);
  l.add("lakes to groundwater", ledger_side::gross, g.lakes_to_gw_total, A);
}

// The Sacramento zones (uztwc, uzfwc, lztwc, lzfpc, lzfsc) are the soil and
// the groundwater of the balance; the outflow booked but not yet taken by
// the channels is still the groundwater's.
void sacramento_rows(const soil_record& soil, const subsurface_run_context& c, water_ledger& l) {
  const sac_totals& s = soil.sac_run;
  const double k = c.cell_area * c.num_cells / 1000.0;
  const auto& i0 = s.initial;
  const auto& z = s.current;
  constexpr unsigned O = run_overall, S = run_surface, OS = run_overall | run_surface;
  constexpr ledger_side in = ledger_side::inflow, out = ledger_side::outflow;
  l.add(run_row::soil_start, ledger_side::initial_store, (i0[0] + i0[2]) * k, O);
  l.add(run_row::groundwater_start, ledger_side::initial_store, (i0[1] + i0[3] + i0[4]) * k, O);
  l.add(run_row::soil_end, ledger_side::final_store, (z[0] + z[2]) * k, O);
  l.add(run_row::groundwater_end, ledger_side::final_store,
        (z[1] + z[4] + z[3]) * k + (s.outflow_volume - s.routed_volume), O);
  l.add("evaporation", out, s.aet * k, O);
  l.add("direct evaporation", out, soil.run_direct_evap_vol, OS);
  l.add("recharge to deep groundwater", out, s.deep_recharge * k, O);
  // The surface takes the Sacramento outflow that reached the channels and
  // gives the infiltration to the zones.
  l.add("Sacramento outflow taken by the channels", in, s.routed_volume, S);
  l.add("infiltration", out, soil.run_infil_vol, S);
}

}  // namespace

soil_water soil_water_at_end(const soil_record& soil, const groundwater_record& gw, const subsurface_run_context& c) {
  soil_water w;
  const double a = c.cell_area;
  if (soil.infil->type == infil_type::richards && soil.THETA) {
    // The Richards columns: the water of their unsaturated nodes.
    for (int j = 1; j <= c.num_cells; ++j)
      for (int k = 1; k <= soil.numcells[j] - 1; ++k) w.all += soil.THETA[j][k] * soil.DZ[j][k] / 100.0 * a;
    return w;
  }
  if (soil.infil->type == infil_type::green_ampt && gw.gw_simulation) {
    // The plain method over a solved aquifer: the water the wetted profiles
    // hold above the fronts, infiltrated and not yet passed to the table.
    for (int j = 1; j <= c.num_cells; ++j) w.all += held_above_front(soil, static_cast<std::size_t>(j)) * a;
    return w;
  }
  if (!soil.infil->soil_zone) return w;
  for (int j = 1; j <= c.num_cells; ++j) {
    // The zone's stores, and what infiltrated since the evapotranspiration
    // step last took the infiltration into them.
    double water = inside(soil.sm_store.size(), j) ? soil.sm_store[j] / 100.0 * a : 0.0;
    if (inside(soil.inf_since_et.size(), j)) water += soil.inf_since_et[j] * a;
    w.all += water;
    w.zone += water;
    if (!gw.water_table || !inside(gw.elevgw.size(), j) || !inside(c.ground.size(), j)) continue;
    const double below_cm = (c.ground[j] - gw.elevgw[j]) * 100.0;
    const double drained = drained_column_water(soil, static_cast<std::size_t>(j), below_cm) / 100.0 * a;
    w.all += drained;
    w.drained += drained;
  }
  return w;
}

void soil_run_budget(const soil_record& soil, const groundwater_record& gw, const subsurface_run_context& c,
                     water_ledger& l) {
  constexpr unsigned O = run_overall, S = run_surface, OS = run_overall | run_surface;
  constexpr ledger_side initial = ledger_side::initial_store, final = ledger_side::final_store;
  constexpr ledger_side in = ledger_side::inflow, out = ledger_side::outflow;
  double snow = 0.0;
  if (c.snow_present)
    for (int j = 1; j <= c.num_cells; ++j) snow += at(soil.snow_swe, j) * c.cell_area;
  l.add(run_row::snow_start, initial, soil.init_snow_volume, OS);
  l.add(run_row::snow_end, final, snow, OS);
  const soil_water w = soil_water_at_end(soil, gw, c);
  if (soil.infil->soil_zone) {
    l.add(run_row::drained_start, initial, gw.gw_drained_init_volume, run_drained_column);
    l.add(run_row::drained_end, final, w.drained, run_drained_column);
  }
  if (soil.sacramento) {
    sacramento_rows(soil, c, l);
    return;
  }
  l.add(run_row::soil_start, initial, soil.init_soil_volume, O);
  l.add(run_row::soil_end, final, w.all, O);
  l.add("evaporation", out, soil.run_evap_vol, O);
  // Without the aquifer the plain Green-Ampt soil is no store: its
  // infiltration leaves the balance. A solved aquifer is a store of the
  // balance: what the soil passes down less the recharge leaves it.
  const double passed_down = soil.infil->type == infil_type::green_ampt && !gw.gw_simulation
                                 ? soil.run_infil_vol
                                 : soil.downward_flux_total;
  if (!gw.gw_simulation)
    l.add("soil water passed down", out, passed_down, O);
  else
    l.add("soil water passed down, less the recharge", out, passed_down - soil.run_recharge_vol, O);
  l.add("exfiltration", in, soil.exfil_total, S);
  l.add("direct evaporation", out, soil.run_direct_evap_vol, S);
  l.add("infiltration", out, soil.run_infil_vol, S);
  if (!soil.infil->soil_zone) return;
  // The soil zone: the infiltration in; evapotranspiration (less what the
  // surface and the layers' own account took) and the downward flux out,
  // booked on the side its sign gives.
  constexpr unsigned Z = run_simple_soil;
  l.add("soil zone at the start", initial, soil.init_simple_soil_volume, Z);
  l.add("soil zone at the end", final, w.zone, Z);
  l.add("infiltration", in, soil.run_infil_vol, Z);
  const double zone_out = (soil.run_evap_vol - soil.run_direct_evap_vol - soil.layered_et_total) +
                          soil.downward_flux_total;
  if (zone_out >= 0.0)
    l.add("evapotranspiration and downward flux", out, zone_out, Z);
  else
    l.add("upward flux less evapotranspiration", in, -zone_out, Z);
  // What the zone handed to the aquifer since its last step (drainage, the
  // water a rising table displaced, less the evaporation a table at the
  // ground fed) has left the zone; the aquifer takes it at its next step.
  if (!gw.gw_simulation) return;
  // What the run a hot start came from handed down and its aquifer had not
  // taken: this run's aquifer takes it, through the zone's downward flux.
  l.add("handed to the aquifer before the run", in, soil.hot_state.transit_recharge_volume, Z);
  double handed = 0.0;
  for (int j = 1; j <= c.num_cells; ++j) handed += at(soil.gw_recharge, j) / 100.0 * c.cell_area;
  if (handed >= 0.0)
    l.add("handed to the aquifer, not yet taken", out, handed, Z);
  else
    l.add("taken from the aquifer, not yet handed", in, -handed, Z);
}

void groundwater_run_budget(const groundwater_record& gw, const soil_record& soil, const subsurface_run_context& c,
                            water_ledger& l) {
  constexpr unsigned O = run_overall, S = run_surface, OS = run_overall | run_surface;
  constexpr ledger_side in = ledger_side::inflow, out = ledger_side::outflow;
  const double gw_end =
      gw.gw_simulation ? aquifer_water_volume(soil, gw, c.ground.data(), c.num_cells, c.cell_area) : 0.0;
  if (gw.gw_simulation) aquifer_rows(gw, soil, c, gw_end, l);
  if (soil.sacramento) return;
  // A solved aquifer may hold water one side has moved and the other not yet
  // taken: the soil's, the streams', the lakes' and the drains', and what a
  // dry cell still owes for the claims beyond its water.
  l.add(run_row::groundwater_start, ledger_side::initial_store, gw.gw_init_volume, O);
  l.add(run_row::groundwater_end, ledger_side::final_store, gw_end, O);
  l.add(run_row::in_transit, ledger_side::final_store, gw.gw_simulation ? aquifer_in_transit(gw, soil, c) : 0.0, O);
  // A soil hot start hands over what the run that wrote it left in transit;
  // the aquifer takes it at its first step.
  l.add(run_row::in_transit_start, ledger_side::initial_store,
        gw.gw_simulation ? soil.hot_state.transit_volume : 0.0, O);
  l.add("groundwater from head boundaries", in, gw.gw_head_bound_in_total, O);
  l.add("groundwater to head boundaries", out, gw.gw_head_bound_out_total, O);
  // The aquifer is a store of the balance when it is simulated (the solver
  // moves its heads under every soil method); otherwise it lies outside, and
  // what the streams and lakes exchange with it comes in or leaves.
  const unsigned outside = gw.gw_simulation ? S : OS;
  l.add("groundwater to streams", in, gw.gw_to_river_total, outside);
  l.add("groundwater to lakes", in, gw.gw_to_lakes_total, outside);
  l.add("streams to groundwater", out, gw.river_to_gw_total, outside);
  l.add("lakes to groundwater", out, gw.lakes_to_gw_total, outside);
  if (!gw.gw_simulation) return;
  // What the streams and lakes exchanged since the aquifer's last step: the
  // surface has moved it, the aquifer takes it at its next step (the overall
  // balance holds it in transit).
  double to_surface = 0.0, from_surface = 0.0;
  for (int j = 1; j <= c.num_cells; ++j) {
    const double river = c.explicit_channels ? at(gw.gw_river_vol, j) : 0.0;
    const double lake = c.lake_seepage ? at(gw.lake_source, j) : 0.0;
    for (double x : {river, lake}) (x > 0.0 ? to_surface : from_surface) += std::fabs(x);
  }
  l.add("seepage the aquifer has not yet given", in, to_surface, S);
  l.add("seepage the aquifer has not yet taken", out, from_surface, S);
  // What the run a soil hot start came from left of it in transit: that
  // run's surface moved it, this run's aquifer books it at its first step.
  l.add("seepage the aquifer gave before the run", out, soil.hot_state.seepage_given, S);
  l.add("seepage the aquifer took before the run", in, soil.hot_state.seepage_taken, S);
  l.add("leakage", out, gw.gw_leakage_total, O);
  l.add("pumping", out, gw.gw_pumping_total, O);
  l.add("XY boundaries in", in, gw.gw_xy_gain_total, O);
  l.add("XY boundaries out", out, gw.gw_xy_loss_total, O);
}

water_ledger sacramento_zone_ledger(const sac_totals& s) {
  double final_content = 0.0;
  for (double c : s.current) final_content += c;
  water_ledger l(ledger_unit::mm);
  constexpr ledger_side in = ledger_side::inflow, out = ledger_side::outflow;
  l.add(sac_row::start, ledger_side::initial_store, s.init_storage, sac_zones);
  l.add(sac_row::rain, in, s.rainfall, sac_zones);
  l.add(sac_row::et, out, s.aet, sac_zones);
  l.add(sac_row::outflow, out, s.runoff, sac_zones);
  l.add(sac_row::deep_recharge, out, s.deep_recharge, sac_zones);
  l.add(sac_row::start, ledger_side::initial_store, s.vol_init_storage, sac_zone_volumes);
  l.add(sac_row::et, out, s.vol_et, sac_zone_volumes);
  l.add(sac_row::rain, in, s.vol_precip, sac_zone_volumes);
  l.add(sac_row::outflow, out, s.vol_outflow, sac_zone_volumes);
  l.add(sac_row::end, ledger_side::final_store, final_content, sac_zones | sac_zone_volumes);
  return l;
}
