// soil_record: soil water, infiltration, evapotranspiration and the
// Sacramento accounting: switches, cards taken at
// set-up, the soil parameter table, the per-cell soil arrays, the process
// clocks and the soil's lines of the event balance. Volumes in m3.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/clock.h"
#include "subsurface/infil_method.h"
#include "subsurface/sac_record.h"
#include "subsurface/richards_work.h"
#include "subsurface/soil_hot_state.h"

// One soil type's parameters.
struct soil_params {
  std::array<double, 50> values{};
};

inline constexpr int max_soil_types = 10000;

// The Sacramento accounting's run totals for the end-of-run summary: zone
// contents (uztwc, uzfwc, lztwc, lzfpc, lzfsc) at set-up and now, with their
// capacities (uztwm, uzfwm, lztwm, lzfpm, lzfsm), mm; the depth totals (mm),
// their volume-form twins, the outflow volume (m3) and the balance residual
// kept by the step (mm).
struct sac_totals {
  std::array<double, 5> initial{}, current{}, capacity{};
  double init_storage = 0.0, rainfall = 0.0, pet = 0.0, aet = 0.0, runoff = 0.0, deep_recharge = 0.0;
  double vol_init_storage = 0.0, vol_et = 0.0, vol_precip = 0.0, vol_outflow = 0.0;
  double outflow_volume = 0.0;
  // What of the outflow the channels' lateral inflow has taken so far, m3;
  // the rest is still on its way to the streams.
  double routed_volume = 0.0;
  double balance_error = 0.0;
};

struct soil_record {
  process_clock infiltration_clock, et_clock, sacramento_clock;
  int redist_restart = 0;  // restart flag of Green-Ampt with redistribution
  // Run totals of the soil steps (m3): exfiltration, evaporation,
  // infiltration, direct evaporation and groundwater recharge.
  double exfil_total = 0.0, run_evap_vol = 0.0, run_infil_vol = 0.0, run_direct_evap_vol = 0.0,
         run_recharge_vol = 0.0;
  // The hour's basin averages: water content, actual evapotranspiration
  // (cm/h), infiltration rate (cm/h) and bottom drainage (cm).
  double theta_avg = 0.0, aet_hour = 0.0, avg_inf_rate = 0.0, avg_bottom_drain = 0.0;
  // The evapotranspiration step: evaporated volume of the run (m3) and at the
  // previous weather hour, the depth of its last step summed over the cells
  // (m), the evapotranspiration of cells whose water table reaches the
  // surface (m) and the infiltration handed to the zone (m).
  double tot_et_vol = 0.0, tot_et_vol_prev = 0.0, et_step_depth = 0.0, exfil_et_total = 0.0, tot_inf_depth = 0.0;
  double init_snow_volume = 0.0;  // snow water at set-up (m3)
  // The infiltration method's row (the set-up sets it from the card).
  const infil_method* infil = &no_infiltration;
  int evapotranspiration = 0;  // Penman-Monteith or Deardorff chosen
  int sacramento = 0;
  // Soil and evapotranspiration inputs given by map or mapping table.
  int moisture_map = 0, conductivity_map = 0, capillary_map = 0, porosity_map = 0, pore_index_map = 0,
      residual_sat_map = 0;
  int albedo_map = 0, vheight_map = 0, tcoeff_map = 0, canopy_map = 0, wilting_point_map = 0;
  double soil_moist_depth = 0.0;  // cm
  double top_layer_depth = 0.0;   // cm
  int rate_of_infil = 0;          // infiltration rate maps, with an infiltration method only
  // By soil type id, at most max_soil_types of them; the multi-layer and the
  // Richards soil-table readers size it (cleared records) when their method
  // runs, empty otherwise.
  std::vector<soil_params> soil_param_table;
  int richards_max_nodes = 0;  // largest Richards node count + 2, set by the soil set-up
  // The infiltration step: some cell's water table reaches the surface
  // (exfiltration runs); the deficit heads of the plain method are filled
  // (on its first step of the run).
  int exfil_on = 0;
  int ga_deficit_ready = 0;
  // Volumes at the start of the run (m3), set by the initial soil state: the
  // accounting zones of methods 2 and 3, the water above the water table,
  // the aquifer and the overland lakes; and the starting totals of the
  // groundwater balance (cm summed over the cells).
  double init_simple_soil_vol = 0.0, init_unsat_vol = 0.0, init_gw_vol = 0.0, init_olake_vol = 0.0;
  double unsat_water_total = 0.0, gw_water_total = 0.0, water_total = 0.0;
  // Per-cell soil arrays [0..N], allocated zero-filled by the grid set-up
  // (alloc_cell_arrays) under the conditions noted.
  array1d<int> yes_exfil;  // always: the water table reaches the surface
  // Green-Ampt parameters, each with its map switch.
  array1d<double> ksat, cap_head, soil_porosity, pore_dist_index, resid_sat;
  array1d<double> area_red_factor;  // card area_reduction
  // Any infiltration method.
  array1d<double> theta_init, theta_top, cum_inf, inf_depth_acc, cum_inf_old, inf_rate, surf_theta,
      ga_deficit_head, gw_recharge, cum_gw_recharge, gw_surface_out;
  // Method 1: what of the event's infiltration has passed the wetting front
  // into the aquifer (m); the rest is held behind the front.
  array1d<double> ga_passed;
  // Method 2 (redistribution).
  array1d<int> iter_pond_1, iter_n, no_wat_prof, iter_i_less_k;
  array1d<double> theta_wet, pulse_inf, ga_col6_theta, wilt_point;
  // Methods 2 and 3: the moisture accounting zone; with groundwater two more.
  array1d<double> sm_depth, sm_top_store, sm_low_store, sm_store, inf_since_et, sm_drain_acc;
  array1d<double> gw_inf_redist_theta, sm_bottom_loss;
  array1d<double> topo_dex;  // with the cards sacramento and topo_index
  // Methods 3 and 4.
  array1d<int> soiltype;
  array1d<double> wetdep;  // method 3
  array2d<double> THETA_ML;  // method 3: [0..N][0..4]
  // Method 4 (Richards), per cell: volume change and mass error of the
  // column, its current sub-step (dtr, hours), the depth-weighted mean
  // saturated conductivity (avgks, cm/h), the column depth (totaldz, cm) and
  // the accumulated infiltration depth (inf_rich, m).
  array1d<double> VOLCHANGE, MASSERROR, dtr, avgks, totaldz, inf_rich;
  // Method 4, per soil type id (151 + 1 entries): num1, num2, num3, the
  // index of the last node of soil layers 1, 2 and 3 (cumulative node
  // counts). Per cell: numcells, the active nodes of the column; numtot, the
  // nodes down to the aquifer bottom; bound_type, the state of the upper
  // boundary (1 flux, 2 head, 3 saturated surface).
  array1d<int> num1, num2, num3, numcells, numtot, bound_type;
  // Method 4: the Richards columns [cell 0..N][node 0..richards_max_nodes],
  // node 0 a ghost above the surface, node 1 at the surface: pressure head
  // (cm), relative conductivity, water content, moisture capacity (1/cm),
  // flux across the node's top face (cm/h, downward), source (1/h), node
  // thickness (cm), saturated conductivity (cm/h); the saturated, residual,
  // wilting-point and field-capacity contents; the Brooks-Corey lambda,
  // bubbling pressure (cm, negative), near-saturation content and head; the
  // Havercamp alpha, beta, A and B (soil curve 2 only).
  array2d<double> PHEAD, KHEAD, THETA, WATCAP, WATFLUX, SOURCE, DZ, KS, THETAS, THETAR, THETAWP, THETAFC, LAM, BP,
      thehac, BChc, ALPHA, BETA, AHAV, BHAV;
  richards_work richards_scratch;  // the column step's work arrays, grown as needed
  // Long-term runs; the last three with Penman-Monteith.
  array1d<double> pet_rate, et_demand_rate, et_albedo, snow_swe, cfgi_cell, root_depth, surf_et_acc, sm_top_drain_acc,
      melt_vol_acc;
  array1d<double> et_veg_height, et_trans_coef, et_canopy_res;
  // Long-term runs: the surface temperature (K) and the energy-balance
  // residual (kW/m2) of the last weather hour.
  array1d<double> surf_temp, energy_resid;
  // Richards, groundwater and channel processes: [0..max(N, richards_max_nodes)],
  // the heads at the start of a Richards sub-step.
  array1d<double> PHEADOLD;
  // The event: infiltration steps since it started, infiltrated, exfiltrated
  // and directly evaporated volumes, evaporation, the Richards balance, the
  // recharge, snow at its start and end, the basin-average relative soil
  // water at its start and end, and the exfiltration total at its start.
  int event_infil_steps = 0;
  double vol_infiltrated = 0.0, vol_exfiltrated = 0.0;
  double vol_direct_evap = 0.0, event_evap_vol = 0.0;
  double rich_net_infil = 0.0, rich_init_soil_vol = 0.0, rich_final_soil_vol = 0.0;
  int rich_cells_start = 0, rich_cells_end = 0;
  double rich_mb_error = 0.0;        // percent
  double recharge_depth_sum = 0.0;   // cm, summed over the cells
  double event_recharge_vol = 0.0;
  // Over a solved aquifer: what the soil had handed down (downward flux and
  // recharge not yet taken) at the event's start, m3; and what the plain
  // Green-Ampt profiles hold above their wetting fronts at its end, m3.
  double recharge_at_event_start = 0.0, ga_held_vol = 0.0;
  double vol_init_snow = 0.0, vol_final_snow = 0.0;
  double init_soil_water = 0.0, final_soil_water = 0.0;
  double exfil_at_event_start = 0.0;
  // Sacramento stores of the event.
  double sac_baseflow_vol = 0.0, sac_et_vol = 0.0, sac_infil_vol = 0.0;
  double sac_storage_start = 0.0, sac_storage_end = 0.0;
  sac_totals sac_run;
  // The Sacramento accounting (card sacramento): its parameters and zone
  // contents, the basin count of its file (not used further), the stream
  // cells' share of the topographic indices (per cell, [0..N] once the
  // weights are computed), their count and index sum.
  sac_data sac;
  int num_basins = 0;
  array1d<double> sac_stream_topo;
  int stream_cell_count = 0;
  double topo_sum = 0.0;
  // The hourly step: infiltration summed over the cells since the run began
  // and at the last step (m), the steps taken, the step's input,
  // evaporation and outflow with the previous outflow and the mean of the
  // two (mm), the outflow as a discharge into the streams (m3/s), the
  // watershed area (m2), and whether the first step has run.
  double sac_inf_acc = 0.0, sac_inf_last = 0.0;
  int sac_step_count = 0;
  double sac_input = 0.0, sac_et = 0.0, sac_outflow = 0.0, sac_outflow_prev = 0.0, sac_outflow_avg = 0.0;
  double sac_outflow_rate = 0.0, sac_area = 0.0;
  int sac_first_done = 0;
  // Run totals for the end-of-run summary: the soil water at the start (m3;
  // the simple soil over the soil-moisture depth for methods 2 and 3), the
  // downward flux out of the unsaturated zone (m3), the evapotranspiration
  // the multi-layer routine keeps apart (m3), and per cell the direct
  // evaporation depth of long-term runs (cm, [0..N] when kept).
  double init_soil_volume = 0.0, init_simple_soil_volume = 0.0, downward_flux_total = 0.0, layered_et_total = 0.0;
  array1d<double> direct_evap_depth;
  // The soil-moisture hot start's state file, read at set-up until the
  // starting state takes its stores (soil_hot_state.h).
  soil_hot_state hot_state;
};
