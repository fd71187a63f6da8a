// The run's final stores and the general form of its water balances.
#include <cmath>
#include <cstddef>

#include "output/run_summary.h"
#include "output/summary_view.h"
#include "base/balance_error.h"
#include "subsurface/aquifer_storage.h"
#include "subsurface/green_ampt_aquifer.h"
#include "subsurface/groundwater_soil_zone.h"
#include "subsurface/subsurface_steps.h"

namespace {

double cell_area(const summary_view& v) { return v.clock.gridsize * v.clock.gridsize; }

// Sums f(j) over the cells 1..N whose index lies inside `a`.
template <class F>
double cell_sum(const summary_view& v, F f) {
  double s = 0.0;
  for (int j = 1; j <= v.grid.num_cells; ++j) s += f(j);
  return s;
}

bool inside(std::size_t size, int j) { return j >= 0 && static_cast<std::size_t>(j) < size; }

double final_lake_volume(const summary_view& v) {
  if (!v.channel.chan_lakes_on) return 0.0;
  double val = 0.0;
  for (int l = 1; l <= v.channel.lakes.num_lakes && inside(v.channel.lake_volume.size(), l); ++l)
    val += v.channel.lake_volume[l];
  return val;
}

double aquifer_volume(const summary_view& v) {
  return aquifer_water_volume(v.soil, v.groundwater, v.overland.elevation.data(), v.grid.num_cells, cell_area(v));
}

// What the soil, the surface, the streams, the lakes and the drains have
// handed to the aquifer, or taken from it, since its last step: moved on one
// side, not yet on the other.
double aquifer_in_transit(const summary_view& v) {
  const groundwater_record& gw = v.groundwater;
  const double a = cell_area(v);
  const bool zone = v.soil.infil->soil_zone;
  const auto at = [](const array1d<double>& x, int j) { return inside(x.size(), j) ? x[j] : 0.0; };
  return cell_sum(v, [&](int j) {
    double w = (at(v.soil.gw_recharge, j) / 100.0 - at(v.soil.gw_surface_out, j)) * a;
    if (zone) w += at(gw.gw_trickery, j) / 100.0 * a;
    if (v.channel.chan_explicit) w -= at(gw.gw_river_vol, j);
    if (v.channel.chan_lakes_on && v.channel.lake_loss_on) w -= at(gw.lake_source, j);
    return w - at(gw.gw_tile_volume, j) - at(v.sewer.vol_tile_grid, j);
  });
}

// The overland lake of cell j now, 0 when none.
int overland_lake_of(const summary_view& v, int j) {
  if (!v.project.overland_lake_map_on || !inside(v.olake.oland_lake_new.size(), j)) return 0;
  const int lake = v.olake.oland_lake_new[j];
  return lake > 0 && static_cast<std::size_t>(lake) < v.olake.olakes.size() && inside(v.overland.elevation.size(), j)
             ? lake
             : 0;
}

bool under_chan_lake(const summary_view& v, int j) {
  return v.channel.chan_lakes_on && inside(v.channel.lake_mask.size(), j) && v.channel.lake_mask[j] != 0;
}

// Water on the cells outside the channel and overland lakes.
double surface_volume(const summary_view& v) {
  const double a = cell_area(v);
  return cell_sum(v, [&](int j) {
    if (!inside(v.overland.ov_depth.size(), j) || under_chan_lake(v, j) || overland_lake_of(v, j) > 0) return 0.0;
    return v.overland.ov_depth[j] * a;
  });
}

// The overland lakes' water: every lake cell up to its lake's level.
double overland_lake_volume(const summary_view& v) {
  const double a = cell_area(v);
  return cell_sum(v, [&](int j) {
    const int lake = under_chan_lake(v, j) ? 0 : overland_lake_of(v, j);
    return lake > 0 ? (v.olake.olakes[static_cast<std::size_t>(lake)].wse - v.overland.elevation[j]) * a : 0.0;
  });
}

// The soil's water at the end: the Richards columns' unsaturated nodes; for
// methods 2 and 3 the soil water depth of every cell, and with a water table
// the water between the soil-moisture depth and the table.
struct soil_water {
  double all = 0.0;      // every store of the soil
  double zone = 0.0;     // methods 2 and 3: the zone's stores
  double drained = 0.0;  // of `all`: the drained column between the zone and the table
};

soil_water soil_volumes(const summary_view& v) {
  soil_water w;
  const double a = cell_area(v);
  if (v.soil.infil->type == infil_type::richards && v.soil.THETA) {
    // The Richards columns: the water of their unsaturated nodes.
    for (int j = 1; j <= v.grid.num_cells; ++j)
      for (int k = 1; k <= v.soil.numcells[j] - 1; ++k)
        w.all += v.soil.THETA[j][k] * v.soil.DZ[j][k] / 100.0 * a;
    return w;
  }
  if (v.soil.infil->type == infil_type::green_ampt && v.groundwater.gw_simulation) {
    // The plain method over a solved aquifer: the water the wetted profiles
    // hold above the fronts, infiltrated and not yet passed to the table.
    w.all += cell_sum(v, [&](int j) { return held_above_front(v.soil, static_cast<std::size_t>(j)) * a; });
    return w;
  }
  if (!v.soil.infil->soil_zone) return w;
  for (int j = 1; j <= v.grid.num_cells; ++j) {
    // The zone's stores, and what infiltrated since the evapotranspiration
    // step last took the infiltration into them.
    double water = inside(v.soil.sm_store.size(), j) ? v.soil.sm_store[j] / 100.0 * a : 0.0;
    if (inside(v.soil.inf_since_et.size(), j)) water += v.soil.inf_since_et[j] * a;
    w.all += water;
    w.zone += water;
    if (!v.groundwater.water_table || !inside(v.groundwater.elevgw.size(), j) ||
        !inside(v.overland.elevation.size(), j))
      continue;
    const double below_cm = (v.overland.elevation[j] - v.groundwater.elevgw[j]) * 100.0;
    const double drained = drained_column_water(v.soil, static_cast<std::size_t>(j), below_cm) / 100.0 * a;
    w.all += drained;
    w.drained += drained;
  }
  return w;
}

// Explicit routing: the water of every link that is neither a structure nor
// a lake nor taken over by a lake.
double channel_volume(const summary_view& v) {
  if (!v.channel.chan_explicit) return 0.0;
  double val = 0.0;
  for (int j = 1; j <= v.channel.num_links; ++j) {
    const int t = v.channel.ltype[j];
    if (t & (ltype_structure | ltype_lake)) continue;
    if ((t & (ltype_trapezoid | ltype_breakpoint | 16)) && (t & ltype_overtaken)) continue;
    const int last = v.channel.chan_lakes_on ? std::min(v.channel.nx[j], v.channel.og_nx1[j]) : v.channel.nx[j];
    for (int i = 1; i <= last; ++i) val += v.channel.area[i][j] * v.channel.chan_dx[j];
  }
  return val;
}

double snow_volume(const summary_view& v) {
  if (!v.rainfall.snow_present) return 0.0;
  const double a = cell_area(v);
  return cell_sum(v, [&](int j) { return inside(v.soil.snow_swe.size(), j) ? v.soil.snow_swe[j] * a : 0.0; });
}

// The aquifer's rows: the solver's net input and the head boundaries net,
// the XY boundaries each way; the water it moved is every exchange, each
// side once, by its size: the soil's recharge and the water between the soil
// zone and the table, exfiltration, the fixed heads, leakage, pumping, the
// tile drains, the inset model's boundaries, the streams and the lakes.
void aquifer_rows(const summary_view& v, double gw_end, water_ledger& l) {
  const groundwater_record& g = v.groundwater;
  constexpr unsigned A = run_aquifer;
  l.add(run_row::groundwater_start, ledger_side::initial_store, g.gw_init_volume, A);
  l.add(run_row::groundwater_end, ledger_side::final_store, gw_end, A);
  l.add("net input to groundwater", ledger_side::net_inflow, g.gw_net_input_total, A);
  l.add("groundwater head boundaries", ledger_side::net_inflow, g.gw_head_bound_total, A);
  l.add("XY boundaries in", ledger_side::inflow, g.gw_xy_gain_total, A);
  l.add("XY boundaries out", ledger_side::outflow, g.gw_xy_loss_total, A);
  l.add("soil zone and table", ledger_side::gross, g.gw_trickery_total, A);
  l.add("exfiltration", ledger_side::gross, v.soil.exfil_total, A);
  l.add("recharge", ledger_side::gross, v.soil.run_recharge_vol, A);
  l.add("groundwater head boundaries", ledger_side::gross, g.gw_head_bound_total, A);
  l.add("leakage", ledger_side::gross, g.gw_leakage_total, A);
  l.add("pumping", ledger_side::gross, g.gw_pumping_total, A);
  l.add("groundwater to tile drains", ledger_side::gross, v.sewer.gw_to_tile_total, A);
  l.add("groundwater to streams", ledger_side::gross, g.gw_to_river_total, A);
  l.add("streams to groundwater", ledger_side::gross, g.river_to_gw_total, A);
  l.add("groundwater to lakes", ledger_side::gross, g.gw_to_lakes_total, A);
  l.add("lakes to groundwater", ledger_side::gross, g.lakes_to_gw_total, A);
}

}  // namespace

run_balance compute_run_balance(const summary_view& v) {
  run_balance b;
  water_ledger& l = b.ledger;
  constexpr unsigned O = run_overall, S = run_surface, OS = run_overall | run_surface;
  constexpr ledger_side initial = ledger_side::initial_store, final = ledger_side::final_store;
  constexpr ledger_side in = ledger_side::inflow, out = ledger_side::outflow;
  const bool sacramento = v.soil.sacramento != 0;
  const double gw_end = v.groundwater.gw_simulation ? aquifer_volume(v) : 0.0;
  if (v.groundwater.gw_simulation) aquifer_rows(v, gw_end, l);
  const soil_water soil = soil_volumes(v);
  b.final_drained = soil.drained;
  // A soil over a solved aquifer may hold water one side has moved and the
  // other not yet taken.
  const bool soil_on_aquifer = v.groundwater.gw_simulation && any_infiltration(v.soil);

  // The stores: with the Sacramento zones, the soil's and the groundwater's
  // come with its block.
  l.add(run_row::surface_start, initial, v.overland.initial_surface_volume, OS);
  l.add(run_row::olakes_start, initial, v.olake.olake_init_volume, OS);
  l.add(run_row::channels_start, initial, v.channel.init_chan_volume, OS);
  if (!sacramento) {
    l.add(run_row::soil_start, initial, v.soil.init_soil_volume, O);
    l.add(run_row::groundwater_start, initial, v.groundwater.gw_init_volume, O);
  }
  l.add(run_row::lakes_start, initial, v.channel.init_lake_volume, OS);
  l.add(run_row::snow_start, initial, v.soil.init_snow_volume, OS);
  l.add(run_row::channels_end, final, channel_volume(v), OS);
  l.add(run_row::surface_end, final, surface_volume(v), OS);
  l.add(run_row::olakes_end, final, overland_lake_volume(v), OS);
  if (!sacramento) {
    l.add(run_row::soil_end, final, soil.all, O);
    l.add(run_row::groundwater_end, final, gw_end, O);
  }
  l.add(run_row::snow_end, final, snow_volume(v), OS);
  l.add(run_row::lakes_end, final, final_lake_volume(v), OS);
  l.add(run_row::drains_end, final, v.sewer.vol_final_drains, O);
  if (!sacramento) l.add(run_row::in_transit, final, soil_on_aquifer ? aquifer_in_transit(v) : 0.0, O);

  // What comes in and goes out at the edges, both forms.
  const double boundary_loss = v.project.ov_boundary ? v.overland.vol_slope_bound_out +
                                                           v.overland.vol_head_bound_out - v.overland.vol_head_bound_in
                                                     : 0.0;
  l.add(run_row::boundary_loss, out, boundary_loss, OS);
  if (sacramento) return b;
  l.add("precipitation", in, v.rainfall.run_rain_volume, OS);
  l.add("groundwater head boundaries", in, v.groundwater.gw_head_bound_total, O);
  l.add("overland point sources", in, v.overland.point_source_total, OS);
  l.add("channel point sources", in, v.channel.chan_point_total, OS);
  l.add("overland discharge boundaries in", in, v.overland.vol_flow_bound_in, OS);
  l.add("discharge", out, v.overland.tot_outlet_vol, OS);
  l.add("evaporation", out, v.soil.run_evap_vol, O);
  l.add("lake evaporation", out, v.channel.lake_evap_total, OS);
  // The storm-sewer outfalls' fixed heads give and take water at the model's edge.
  l.add("outfall fixed heads to drains", in, v.sewer.bound_to_drains_total, O);
  l.add("drains to outfall fixed heads", out, v.sewer.drains_to_bound_total, O);
  // The aquifer is a store of the balance when it is simulated (the solver
  // moves its heads under every soil method); otherwise it lies outside, and
  // what the soil passes down and the streams, lakes and drains exchange
  // with it comes in or leaves. Without the aquifer the plain Green-Ampt
  // soil is no store: its infiltration leaves the balance.
  const double soil_out = v.soil.infil->type == infil_type::green_ampt && !v.groundwater.gw_simulation
                              ? v.soil.run_infil_vol
                              : v.soil.downward_flux_total;
  const unsigned gw_outside = v.groundwater.gw_simulation ? S : OS;
  l.add("groundwater to streams", in, v.groundwater.gw_to_river_total, gw_outside);
  l.add("groundwater to lakes", in, v.groundwater.gw_to_lakes_total, gw_outside);
  l.add("streams to groundwater", out, v.groundwater.river_to_gw_total, gw_outside);
  l.add("lakes to groundwater", out, v.groundwater.lakes_to_gw_total, gw_outside);
  if (!v.groundwater.gw_simulation) {
    l.add("soil water passed down", out, soil_out, O);
    l.add("groundwater to tile drains", in, v.sewer.gw_to_tile_total, O);
  } else {
    l.add("soil water passed down, less the recharge", out, soil_out - v.soil.run_recharge_vol, O);
    l.add("leakage", out, v.groundwater.gw_leakage_total, O);
    l.add("pumping", out, v.groundwater.gw_pumping_total, O);
    l.add("XY boundaries in", in, v.groundwater.gw_xy_gain_total, O);
    l.add("XY boundaries out", out, v.groundwater.gw_xy_loss_total, O);
  }

  // The surface: what the aquifer, the soil and the drains give it and take.
  l.add("exfiltration", in, v.soil.exfil_total, S);
  l.add("drains to channels", in, v.sewer.drains_to_chan_total, S);
  l.add("drains to overland", in, v.sewer.drains_to_ov_total, S);
  l.add("direct evaporation", out, v.soil.run_direct_evap_vol, S);
  l.add("infiltration", out, v.soil.run_infil_vol, S);
  l.add("overland to drains", out, v.sewer.ov_to_drains_total, S);

  if (v.soil.infil->soil_zone) {
    // The soil zone: the infiltration in; evapotranspiration (less what the
    // surface and the layers' own account took) and the downward flux out,
    // booked on the side its sign gives.
    constexpr unsigned Z = run_simple_soil;
    l.add("soil zone at the start", initial, v.soil.init_simple_soil_volume, Z);
    l.add("soil zone at the end", final, soil.zone, Z);
    l.add("infiltration", in, v.soil.run_infil_vol, Z);
    const double zone_out =
        (v.soil.run_evap_vol - v.soil.run_direct_evap_vol - v.soil.layered_et_total) + v.soil.downward_flux_total;
    if (zone_out >= 0.0)
      l.add("evapotranspiration and downward flux", out, zone_out, Z);
    else
      l.add("upward flux less evapotranspiration", in, -zone_out, Z);
  }
  return b;
}
