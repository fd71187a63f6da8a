// The run's final stores and the general form of its water balances.
#include <cmath>
#include <cstddef>

#include "output/run_summary.h"
#include "output/summary_view.h"
#include "base/balance_error.h"
#include "subsurface/aquifer_storage.h"
#include "subsurface/groundwater_soil_zone.h"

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
  const bool zone = v.soil.infil_redist || v.soil.infil_layered;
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

// Methods 2 and 3: the soil water depth of every cell, and with a water
// table the water between the soil-moisture depth and the table.
void soil_volumes(const summary_view& v, run_balance& b) {
  const double a = cell_area(v);
  if (v.soil.infil_richards && v.soil.THETA) {
    // The Richards columns: the water of their unsaturated nodes.
    for (int j = 1; j <= v.grid.num_cells; ++j)
      for (int k = 1; k <= v.soil.numcells[j] - 1; ++k)
        b.final_soil += v.soil.THETA[j][k] * v.soil.DZ[j][k] / 100.0 * a;
    return;
  }
  if (!v.soil.infil_redist && !v.soil.infil_layered) return;
  for (int j = 1; j <= v.grid.num_cells; ++j) {
    // The zone's stores, and what infiltrated since the evapotranspiration
    // step last took the infiltration into them.
    double water = inside(v.soil.sm_store.size(), j) ? v.soil.sm_store[j] / 100.0 * a : 0.0;
    if (inside(v.soil.inf_since_et.size(), j)) water += v.soil.inf_since_et[j] * a;
    b.final_soil += water;
    b.final_simple_soil += water;
    if (!v.groundwater.water_table || !inside(v.groundwater.elevgw.size(), j) ||
        !inside(v.overland.elevation.size(), j))
      continue;
    const double below_cm = (v.overland.elevation[j] - v.groundwater.elevgw[j]) * 100.0;
    const double drained = drained_column_water(v.soil, static_cast<std::size_t>(j), below_cm) / 100.0 * a;
    b.final_soil += drained;
    b.final_drained += drained;
  }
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

// Every volume the aquifer exchanged, each side once: the soil's recharge
// and the water between the soil zone and the table, exfiltration, the
// fixed heads, leakage, pumping, the streams, lakes and tile drains and the
// inset model's boundaries.
double aquifer_water_moved(const summary_view& v) {
  const groundwater_record& g = v.groundwater;
  return std::fabs(g.gw_trickery_total) + v.soil.exfil_total + std::fabs(v.soil.run_recharge_vol) +
         std::fabs(g.gw_head_bound_total) + g.gw_leakage_total + std::fabs(g.gw_pumping_total) +
         v.sewer.gw_to_tile_total + g.gw_xy_gain_total + g.gw_xy_loss_total + g.gw_to_river_total +
         g.river_to_gw_total + g.gw_to_lakes_total + g.lakes_to_gw_total;
}

}  // namespace

run_balance compute_run_balance(const summary_view& v) {
  run_balance b;
  b.final_lakes = final_lake_volume(v);
  if (v.groundwater.gw_simulation) {
    b.gw_end = aquifer_volume(v);
    const double change = b.gw_end - v.groundwater.gw_init_volume;
    const double net_in = v.groundwater.gw_net_input_total + v.groundwater.gw_head_bound_total +
                          v.groundwater.gw_xy_gain_total - v.groundwater.gw_xy_loss_total;
    b.gw_moved = aquifer_water_moved(v);
    b.gw_error = balance_percent(net_in - change, b.gw_moved);
  }
  b.final_surface = surface_volume(v);
  b.final_olakes = overland_lake_volume(v);
  soil_volumes(v, b);
  b.final_channels = channel_volume(v);
  b.final_snow = snow_volume(v);
  if (v.project.ov_boundary)
    b.net_boundary_loss = v.overland.vol_slope_bound_out + v.overland.vol_head_bound_out - v.overland.vol_head_bound_in;

  const double init_soils = v.soil.init_soil_volume;
  b.initial_total = v.overland.initial_surface_volume + v.olake.olake_init_volume + v.channel.init_chan_volume +
                    init_soils + v.groundwater.gw_init_volume + v.channel.init_lake_volume + v.soil.init_snow_volume;
  // A soil zone over a solved aquifer may hold water one side has moved and
  // the other not yet taken.
  const bool soil_zone_on_aquifer =
      v.groundwater.gw_simulation && (v.soil.infil_richards || v.soil.infil_redist || v.soil.infil_layered);
  if (soil_zone_on_aquifer) b.gw_in_transit = aquifer_in_transit(v);
  b.final_storage = b.final_channels + b.final_surface + b.final_olakes + b.final_soil + b.gw_end + b.final_snow +
                    b.final_lakes + v.sewer.vol_final_drains + b.gw_in_transit;
  double in = v.rainfall.run_rain_volume + v.groundwater.gw_head_bound_total + v.overland.point_source_total +
              v.channel.chan_point_total + v.overland.vol_flow_bound_in;
  double out = v.overland.tot_outlet_vol + v.soil.run_evap_vol + b.net_boundary_loss + v.channel.lake_evap_total;
  // The storm-sewer outfalls' fixed heads give and take water at the model's edge.
  in += v.sewer.bound_to_drains_total;
  out += v.sewer.drains_to_bound_total;
  // The aquifer is a store of the balance when it is simulated (the solver
  // moves its heads under every soil method); otherwise it lies outside, and
  // what the soil passes down and the streams, lakes and drains exchange
  // with it comes in or leaves. The plain Green-Ampt soil is no store: its
  // infiltration leaves the balance, and what of it passed the wetting
  // fronts comes back as the aquifer's recharge.
  const double soil_out = v.soil.infil_green_ampt ? v.soil.run_infil_vol : v.soil.downward_flux_total;
  if (!v.groundwater.gw_simulation) {
    out += soil_out + v.groundwater.river_to_gw_total + v.groundwater.lakes_to_gw_total;
    in += v.groundwater.gw_to_river_total + v.groundwater.gw_to_lakes_total + v.sewer.gw_to_tile_total;
  } else {
    out += soil_out - v.soil.run_recharge_vol + v.groundwater.gw_leakage_total + v.groundwater.gw_pumping_total +
           v.groundwater.gw_xy_loss_total;
    in += v.groundwater.gw_xy_gain_total;
  }
  b.inputs = in;
  b.outputs = out;
  b.overall_moved = in + out;
  b.overall_error = balance_percent(b.initial_total + in - (b.final_storage + out), b.overall_moved);

  const double s = v.rainfall.run_rain_volume + v.soil.init_snow_volume + v.groundwater.gw_to_river_total +
                   v.groundwater.gw_to_lakes_total + v.soil.exfil_total + v.overland.point_source_total +
                   v.channel.chan_point_total + v.sewer.drains_to_chan_total + v.sewer.drains_to_ov_total +
                   v.overland.vol_flow_bound_in;
  const double s0 = v.channel.init_lake_volume + v.channel.init_chan_volume + v.overland.initial_surface_volume +
                    v.olake.olake_init_volume;
  const double fs = b.final_channels + b.final_snow + b.final_surface + b.final_olakes + b.final_lakes;
  const double surface_out = v.groundwater.lakes_to_gw_total + v.groundwater.river_to_gw_total +
                             v.soil.run_direct_evap_vol + v.overland.tot_outlet_vol + v.soil.run_infil_vol +
                             b.net_boundary_loss + v.channel.lake_evap_total + v.sewer.ov_to_drains_total;
  b.surface_moved = s - v.soil.init_snow_volume + surface_out;  // the snow at the start is a store
  b.surface_error = balance_percent((s0 + s) - (surface_out + fs), b.surface_moved);
  if (v.soil.infil_redist || v.soil.infil_layered) {
    const double soil_out =
        (v.soil.run_evap_vol - v.soil.run_direct_evap_vol - v.soil.layered_et_total) + v.soil.downward_flux_total;
    b.simple_soil_moved = v.soil.run_infil_vol + std::fabs(soil_out);
    b.simple_soil_error =
        balance_percent(v.soil.run_infil_vol + v.soil.init_simple_soil_volume - b.final_simple_soil - soil_out,
                        b.simple_soil_moved);
  }
  return b;
}
