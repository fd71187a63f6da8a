// The run's final stores and the general form of its water balances.
#include <cstddef>

#include "output/run_summary.h"
#include "run/model_state.h"

namespace {

double cell_area(const model_state& ms) { return ms.gridsize * ms.gridsize; }

// Sums f(j) over the cells 1..N whose index lies inside `a`.
template <class F>
double cell_sum(const model_state& ms, F f) {
  double s = 0.0;
  for (int j = 1; j <= ms.num_cells; ++j) s += f(j);
  return s;
}

bool inside(std::size_t size, int j) { return j >= 0 && static_cast<std::size_t>(j) < size; }

double final_lake_volume(const model_state& ms) {
  if (!ms.chan_lakes_on) return 0.0;
  double v = 0.0;
  for (int l = 1; l <= ms.lakes.num_lakes && inside(ms.lake_volume.size(), l); ++l) v += ms.lake_volume[l];
  return v;
}

double aquifer_volume(const model_state& ms) {
  const double a = cell_area(ms);
  return cell_sum(ms, [&](int j) {
    if (!inside(ms.elevgw.size(), j) || !inside(ms.bottom_elev.size(), j) || !inside(ms.gw_porosity.size(), j))
      return 0.0;
    return (ms.elevgw[j] - ms.bottom_elev[j]) * ms.gw_porosity[j] * a;
  });
}

// The overland lake of cell j now, 0 when none.
int overland_lake_of(const model_state& ms, int j) {
  if (!ms.project.overland_lake_map_on || !inside(ms.oland_lake_new.size(), j)) return 0;
  const int lake = ms.oland_lake_new[j];
  return lake > 0 && static_cast<std::size_t>(lake) < ms.olakes.size() && inside(ms.elevation.size(), j) ? lake : 0;
}

bool under_chan_lake(const model_state& ms, int j) {
  return ms.chan_lakes_on && inside(ms.lake_mask.size(), j) && ms.lake_mask[j] != 0;
}

// Water on the cells outside the channel and overland lakes.
double surface_volume(const model_state& ms) {
  const double a = cell_area(ms);
  return cell_sum(ms, [&](int j) {
    if (!inside(ms.ov_depth.size(), j) || under_chan_lake(ms, j) || overland_lake_of(ms, j) > 0) return 0.0;
    return ms.ov_depth[j] * a;
  });
}

// The overland lakes' water: every lake cell up to its lake's level.
double overland_lake_volume(const model_state& ms) {
  const double a = cell_area(ms);
  return cell_sum(ms, [&](int j) {
    const int lake = under_chan_lake(ms, j) ? 0 : overland_lake_of(ms, j);
    return lake > 0 ? (ms.olakes[static_cast<std::size_t>(lake)].wse - ms.elevation[j]) * a : 0.0;
  });
}

// Methods 2 and 3: the soil water depth of every cell, and with a water
// table the water between the soil-moisture depth and the table.
void soil_volumes(const model_state& ms, run_balance& b) {
  const double a = cell_area(ms);
  if (ms.infil_richards && ms.THETA) {
    // The Richards columns: the water of their unsaturated nodes.
    for (int j = 1; j <= ms.num_cells; ++j)
      for (int k = 1; k <= ms.numcells[j] - 1; ++k) b.final_soil += ms.THETA[j][k] * ms.DZ[j][k] / 100.0 * a;
    return;
  }
  if (!ms.infil_redist && !ms.infil_layered) return;
  for (int j = 1; j <= ms.num_cells; ++j) {
    const double water = inside(ms.sm_store.size(), j) ? ms.sm_store[j] / 100.0 * a : 0.0;
    b.final_soil += water;
    b.final_simple_soil += water;
    if (!ms.water_table || !inside(ms.elevgw.size(), j) || !inside(ms.elevation.size(), j)) continue;
    double depth_cm = ms.soil_moist_depth;
    if (ms.infil_layered && inside(ms.soiltype.size(), j)) {
      const int type = ms.soiltype[j];
      if (type >= 0 && static_cast<std::size_t>(type) < ms.soil_param_table.size())
        depth_cm = 2.0 * ms.soil_param_table[static_cast<std::size_t>(type)].values[22];
    }
    const double d = depth_cm / 100.0;
    const double below = ms.elevation[j] - ms.elevgw[j];
    const double theta = inside(ms.gw_inf_redist_theta.size(), j) ? ms.gw_inf_redist_theta[j] : 0.0;
    if (below > d) b.final_soil += (below - d) * theta * a;
  }
}

// Explicit routing: the water of every link that is neither a structure nor
// a lake nor taken over by a lake.
double channel_volume(const model_state& ms) {
  if (!ms.chan_explicit) return 0.0;
  double v = 0.0;
  for (int j = 1; j <= ms.num_links; ++j) {
    const int t = ms.ltype[j];
    if (t & (ltype_structure | ltype_lake)) continue;
    if ((t & (ltype_trapezoid | ltype_breakpoint | 16)) && (t & ltype_overtaken)) continue;
    const int last = ms.chan_lakes_on ? std::min(ms.nx[j], ms.og_nx1[j]) : ms.nx[j];
    for (int i = 1; i <= last; ++i) v += ms.area[i][j] * ms.chan_dx[j];
  }
  return v;
}

double snow_volume(const model_state& ms) {
  if (!ms.snow_present) return 0.0;
  const double a = cell_area(ms);
  return cell_sum(ms, [&](int j) { return inside(ms.snow_swe.size(), j) ? ms.snow_swe[j] * a : 0.0; });
}

}  // namespace

run_balance compute_run_balance(const model_state& ms) {
  run_balance b;
  b.final_lakes = final_lake_volume(ms);
  if (ms.gw_simulation) {
    b.gw_end = aquifer_volume(ms);
    const double change = b.gw_end - ms.gw_init_volume;
    const double net_in = ms.gw_net_input_total + ms.gw_head_bound_total + ms.gw_xy_gain_total - ms.gw_xy_loss_total;
    // Measured against the aquifer's water at the start; an empty aquifer
    // has nothing to measure against.
    b.gw_error = ms.gw_init_volume > 0.0 ? (change - net_in) / ms.gw_init_volume * 100.0 : 0.0;
  }
  b.final_surface = surface_volume(ms);
  b.final_olakes = overland_lake_volume(ms);
  soil_volumes(ms, b);
  b.final_channels = channel_volume(ms);
  b.final_snow = snow_volume(ms);
  if (ms.project.ov_boundary)
    b.net_boundary_loss = ms.vol_slope_bound_out + ms.vol_head_bound_out - ms.vol_head_bound_in;

  const double init_soils = ms.init_soil_volume;
  b.initial_total = ms.initial_surface_volume + ms.olake_init_volume + ms.init_chan_volume + init_soils +
                    ms.gw_init_volume + ms.init_lake_volume + ms.init_snow_volume;
  b.final_storage = b.final_channels + b.final_surface + b.final_olakes + b.final_soil + b.gw_end + b.final_snow +
                    b.final_lakes + ms.vol_final_drains;
  double in = ms.run_rain_volume + ms.gw_head_bound_total + ms.point_source_total + ms.chan_point_total +
              ms.vol_flow_bound_in;
  double out = ms.tot_outlet_vol + ms.run_evap_vol + b.net_boundary_loss + ms.lake_evap_total;
  // The aquifer is a store of the balance when the solver moves its heads;
  // otherwise (no groundwater, or a table that stays under plain Green-Ampt)
  // it lies outside, and what the soil passes down and the streams, lakes
  // and drains exchange with it comes in or leaves.
  const bool aquifer_moves = ms.gw_simulation && (ms.infil_richards || ms.infil_redist || ms.infil_layered);
  if (!aquifer_moves) {
    out += (ms.infil_green_ampt ? ms.run_infil_vol : ms.downward_flux_total) + ms.river_to_gw_total +
           ms.lakes_to_gw_total;
    in += ms.gw_to_river_total + ms.gw_to_lakes_total + ms.gw_to_tile_total;
  } else {
    out += ms.downward_flux_total - ms.run_recharge_vol + ms.gw_leakage_total + ms.gw_pumping_total +
           ms.gw_xy_loss_total;
    in += ms.gw_xy_gain_total;
  }
  b.inputs = in;
  b.outputs = out;
  const double ip = b.initial_total + in;
  b.overall_error = ip <= 0.0 ? 0.0 : (ip - (b.final_storage + out)) * 100.0 / ip;

  const double s = ms.run_rain_volume + ms.init_snow_volume + ms.gw_to_river_total + ms.gw_to_lakes_total +
                   ms.exfil_total + ms.point_source_total + ms.chan_point_total + ms.drains_to_chan_total +
                   ms.drains_to_ov_total + ms.vol_flow_bound_in;
  const double s0 = ms.init_lake_volume + ms.init_chan_volume + ms.initial_surface_volume + ms.olake_init_volume;
  const double fs = b.final_channels + b.final_snow + b.final_surface + b.final_olakes + b.final_lakes;
  b.surface_base = s0 + s;
  b.surface_error = s + s0 <= 0.0 ? 0.0
                                  : ((s0 + s) - (ms.lakes_to_gw_total + ms.river_to_gw_total + ms.run_direct_evap_vol +
                                                 ms.tot_outlet_vol + ms.run_infil_vol + b.net_boundary_loss +
                                                 ms.lake_evap_total + ms.ov_to_drains_total + fs)) *
                                        100.0 / (s0 + s);
  b.simple_soil_base = ms.run_infil_vol + init_soils;
  if ((ms.infil_redist || ms.infil_layered) && init_soils > 0.0)
    b.simple_soil_error =
        ((ms.run_infil_vol + ms.init_simple_soil_volume - b.final_simple_soil) -
         (ms.run_evap_vol - ms.run_direct_evap_vol - ms.layered_et_total) - ms.downward_flux_total) *
        100.0 / (ms.run_infil_vol + init_soils);
  return b;
}
