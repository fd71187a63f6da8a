// constituents_record: overland, soil and channel constituents and the VOK
// nutrient module: switches, coefficients, the clocks of the constituent
// steps and the per-constituent balance arrays.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/clock.h"
#include "base/file_handle.h"
#include "base/safe_array.h"
#include "transport/chan_contam_record.h"
#include "transport/constituent_hot_start.h"
#include "transport/constituent_event.h"
#include "transport/constituent_work.h"
#include "transport/vok_parts.h"

// Named slots of the overland constituent clocks (entry 0 unused): three
// follow the overland clock, one the soil exchange (infiltration, or
// evapotranspiration with soil constituent transport), two the contaminants,
// three the nutrients and one the channel exchange.
enum ov_contam_slot : int {
  ov_contam_overland = 1,  // also the clock of the overland point sources
  ov_contam_nutrient_1 = 2,
  ov_contam_overland_2 = 3,
  ov_contam_soil = 4,
  ov_contam_contaminant_1 = 5,
  ov_contam_contaminant_2 = 6,
  ov_contam_overland_3 = 7,
  ov_contam_channel = 8,
  ov_contam_nutrient_2 = 9,
  ov_contam_nutrient_3 = 10,
};

// Named slots of the channel constituent clocks (entry 0 unused): decay of
// the contaminants, the nutrient kinetics, the stream-aquifer exchange, the
// transport step and the outlet booking.
enum chan_contam_slot : int {
  chan_contam_contaminants = 1,
  chan_contam_nutrients = 2,
  chan_contam_stream_losses = 3,
  chan_contam_transport = 4,
  chan_contam_outlet = 5,
};

// The channel and lake constituents are the base (chan_contam_record.h).
struct constituents_record : chan_contam_record {
  int ov_con_trans = 0;        // overland constituent transport (card ov_con_trans)
  int chan_con_trans = 0;      // channel constituent transport (card chan_con_trans)
  int all_contam_output = 0;
  int contaminants = 0;        // contaminants simulated (ov_con_trans 1)
  int nutrient_switch = 0;     // constituents simulated (ov_con_trans 1, chan_con_trans 1, nutrients)
  double mixing_layer_depth = 0.0;  // cm
  // The constituent stores a run continued from hot starts starts afresh
  // from its tables, joined into one line for the summary's warnings; empty
  // when none (set at set-up, constituents verbs).
  std::string stores_started_afresh;
  // The stores a continued run read from the constituent state file beside
  // its hot starts (set-up only; constituent_hot_start.h).
  carried_constituents carried;
  int num_contaminants = 0;    // contaminants among the constituents (1..num_contaminants)
  // The overland constituent steps, indexed by ov_contam_slot; one shared interval.
  std::array<process_clock, 11> ov_contam_clocks{};
  process_clock soil_contam_clock;  // the soil-column constituent step
  // The channel constituent steps, indexed by chan_contam_slot.
  std::array<process_clock, 6> chan_contam_clocks{};
  // Channel constituent coefficients (explicit channel routing only).
  double chan_decay_coef = 0.0;
  double chan_disp_coef = 0.0;
  double init_chan_conc = 0.0;
  int out_con_location = 0;
  int out_mass_location = 0;
  std::string con_output_name = "con_output";  // names the channel constituent output file

  // ---- Constituents: index space, overland and soil arrays ----
  // A constituent is an index c into the per-constituent arrays below:
  // contaminants 1..num_contaminants first, then the nutrient aquatic
  // species from first_vok_constituent on, then the nutrient soil-only
  // pools. Every array is used from index 1; 0 carries no value.
  int num_constituents = 0;
  int num_vok_constituents = 0;   // 9, or 13 with soil constituent transport
  int first_vok_constituent = 0;  // 0 while there is no nutrient constituent
  int num_contam_table = -1;      // NUM_CONTAM of the contaminant block; -1 until read
  int num_soil_layers = 0;        // layers of the constituent soil column, 1 to 3
  int contam_table_read = 0;      // 1 once the contaminant block is read
  // 1 contaminant, 2 nutrient aquatic species, 3 nutrient soil-only pool.
  safe_array<int> constituent_type{"constituent_type"};
  // Per contaminant 1..num_contaminants: the block's description (the name in
  // summaries and outputs) and output file name.
  std::vector<std::string> contam_descriptions, contam_output_names;

  // Per constituent; totals in kg.
  safe_array<double> precip_conc{"precip_conc"};  // g/m3 in rain
  safe_array<double> water_soil_partition_coef{"water_soil_partition_coef"};
  safe_array<double> OV_MASS_INIT{"OV_MASS_INIT"};
  safe_array<double> OV_MASS_FINAL{"OV_MASS_FINAL"};
  safe_array<double> OV_MASS_OUT{"OV_MASS_OUT"};
  safe_array<double> OV_QLAT_MASS{"OV_QLAT_MASS"};
  safe_array<double> OV_MASS_DECAY{"OV_MASS_DECAY"};
  safe_array<double> OV_POINT_MASS{"OV_POINT_MASS"};
  safe_array<double> OV_EXFIL_MASS{"OV_EXFIL_MASS"};
  safe_array<double> OV_PRECIP_MASS{"OV_PRECIP_MASS"};
  safe_array<double> OV_INFIL_MASS{"OV_INFIL_MASS"};
  safe_array<double> OV_MASS_ERROR{"OV_MASS_ERROR"};  // percent
  safe_array<double> OV_LAND_MASS_INIT{"OV_LAND_MASS_INIT"};
  safe_array<double> OV_LAND_MASS_FINAL{"OV_LAND_MASS_FINAL"};
  safe_array<double> OV_UPTAKE_MASS{"OV_UPTAKE_MASS"};
  safe_array<double> ov_vok_gain_mass, ov_vok_loss_mass;
  safe_array<double> event_ov_mass_init{"event_ov_mass_init"};
  safe_array<double> event_ov_decay_mass{"event_ov_decay_mass"};
  safe_array<double> event_ov_uptake_mass{"event_ov_uptake_mass"};
  safe_array<double> event_ov_infil_mass{"event_ov_infil_mass"};
  safe_array<double> event_ov_exfil_mass{"event_ov_exfil_mass"};
  safe_array<double> event_ov_qlat_mass{"event_ov_qlat_mass"};
  safe_array<double> event_ov_mass_out{"event_ov_mass_out"};
  safe_array<double> event_ov_point_mass{"event_ov_point_mass"};
  safe_array<double> event_ov_precip_mass{"event_ov_precip_mass"};
  safe_array<double> event_ov_land_mass{"event_ov_land_mass"};
  safe_array<double> event_ov_neg_mass{"event_ov_neg_mass"};
  safe_array<double> event_ov_vok_gain_mass, event_ov_vok_loss_mass;
  // Mass of the last overland step by process (g).
  safe_array<double> ov_out_dmt{"ov_out_dmt"};
  safe_array<double> ov_point_dmt{"ov_point_dmt"};
  safe_array<double> ov_decay_dmt{"ov_decay_dmt"};
  safe_array<double> ov_infil_dmt{"ov_infil_dmt"};
  safe_array<double> ov_qlat_dmt{"ov_qlat_dmt"};
  safe_array<double> ov_uptake_dmt{"ov_uptake_dmt"};
  safe_array<double> ov_precip_dmt{"ov_precip_dmt"};
  safe_array<double> ov_vok_dmt{"ov_vok_dmt"};
  safe_array<double> ov_vok_dmt_in{"ov_vok_dmt_in"};
  safe_array<double> ov_vok_dmt_out{"ov_vok_dmt_out"};
  safe_array<double> ov_exfil_dmt;
  safe_array<double> ov_exit_mass{"ov_exit_mass"};
  // Whole-watershed balance.
  safe_array<double> GLOBAL_MASS_CON_ERROR{"GLOBAL_MASS_CON_ERROR"};
  safe_array<double> GLOBAL_MASS_DECAY{"GLOBAL_MASS_DECAY"};
  safe_array<double> GLOBAL_MASS_INIT{"GLOBAL_MASS_INIT"};
  safe_array<double> GLOBAL_MASS_FINAL{"GLOBAL_MASS_FINAL"};
  safe_array<double> GLOBAL_POINT_SOURCE{"GLOBAL_POINT_SOURCE"};
  safe_array<double> GLOBAL_MASS_OUT{"GLOBAL_MASS_OUT"};
  safe_array<double> GLOBAL_GW_MASS{"GLOBAL_GW_MASS"};
  safe_array<double> global_precip_mass, global_vok_gain_mass, global_vok_loss_mass;

  // Per constituent, with soil constituent transport only (kg; the three
  // step accumulators in g, cleared by every soil step).
  safe_array<double> soil_infil_mass, soil_surface_exchange_mass, soil_gw_down_mass, soil_gw_up_mass,
      soil_exfil_mass, soil_decay_mass, soil_mass_final, soil_mass_error;
  safe_array<double> event_soil_mass_init, event_soil_infil_mass, event_soil_gw_down_mass, event_soil_gw_up_mass,
      event_soil_decay_mass, event_soil_to_water_mass, event_water_to_soil_mass, event_soil_exfil_mass;
  safe_array<double> soil_step_decay_mass, soil_step_gw_down_mass, soil_step_gw_up_mass;

  // Per constituent and cell [c][1..N] (g, g/m3; rates per second once set up).
  safe_array_2d<double> ov_conc{"ov_conc"}, ov_max_conc{"ov_max_conc"}, ov_mass{"ov_mass"};
  safe_array_2d<double> ov_disp{"ov_disp"}, ov_decay{"ov_decay"}, ov_uptake{"ov_uptake"};
  // Mass held by the land or the top soil layer: kg or mg/kg as read, g once set up.
  safe_array_2d<double> land_mass{"land_mass"};
  safe_array_2d<double> gw_conc{"gw_conc"};
  safe_array_2d<double> soil_partition_coef{"soil_partition_coef"};  // Kd
  safe_array_2d<double> soil_decay{"soil_decay"};                    // soil transport only
  safe_array_2d<double> cell_precip_mass{"cell_precip_mass"}, cell_chan_mass{"cell_chan_mass"},
      cell_infil_mass{"cell_infil_mass"}, cell_soil_infil_mass{"cell_soil_infil_mass"},
      cell_decay_mass{"cell_decay_mass"}, cell_soil_exchange_mass{"cell_soil_exchange_mass"},
      cell_vok_mass{"cell_vok_mass"}, cell_subsurface_mass{"cell_subsurface_mass"};
  // Soil transport only: the mixing layer's mass open to the surface
  // exchange, and the mass carried up out of the soil surface by exfiltration.
  safe_array_2d<double> cell_mixing_mass{"cell_mixing_mass"}, cell_soil_work{"cell_soil_work"};

  // The constituent soil column (soil transport only). Layer thickness and
  // bottom (m) per layer 1..3; mass (g) and concentration (mg/kg) per
  // [c][cell][layer]; the dissolved-fraction factor; the one-constituent
  // work copies [cell][layer]; the exfiltrated water volume of the step per
  // cell (m3). The layers' water content is THETA [cell][layer] (the soil
  // record's array; Richards keeps its own column there).
  safe_array<double> soil_layer_thickness{"soil_layer_thickness"}, soil_layer_bottom{"soil_layer_bottom"};
  safe_array_3d<double> soil_mass{"soil_mass"};
  safe_array_3d<double> soil_conc{"soil_conc"};
  safe_array_3d<double> soil_diss_factor{"soil_diss_factor"};
  safe_array_2d<double> soil_mass_work{"soil_mass_work"}, soil_conc_work{"soil_conc_work"},
      soil_diss_factor_work{"soil_diss_factor_work"};
  safe_array<double> soil_cell_work{"soil_cell_work"};
  soil_contam_column soil_column;

  // Constituents bound to sediment (card sediment_contam); their contents
  // are the business of the sediment-bound step.
  // Per constituent, the mass sorbed to the overland suspension a continued
  // run carried in, kg (empty for a run that carried none).
  std::vector<double> sorbed_initial;
  safe_array<double> sed_attached_susp, sed_attached_total, soil_sed_mass, event_soil_sed_mass, ov_sed_source_mass,
      event_ov_sed_source_mass, ov_sed_source_step, sed_attached_out, event_sed_attached_out;
  array1d<double> outlet_sed_volume;  // per class 0..n, m3 past the outlet; not per constituent
  safe_array_2d<double> ov_sed_contam_mass{"ov_sed_contam_mass"}, soil_sed_source{"soil_sed_source"},
      cell_sed_diss_mass{"cell_sed_diss_mass"}, ov_diss_frac{"ov_diss_frac"},
      cell_sed_contam_out{"cell_sed_contam_out"};
  safe_array_3d<double> ov_sed_contam_conc{"ov_sed_contam_conc"}, ov_sed_attached_frac{"ov_sed_attached_frac"};
  array2d<double> ov_sed_vol_qsx, ov_sed_vol_qsy, ov_sed_vol_susp, ov_vol_sed_susp;  // [cell][0..classes]

  // Per-cell work arrays [0..N], made once by the first constituent call:
  // the overland point-source flow of the step, the rain depth of the rain
  // steps, the channel step's work, four arrays of the overland transport
  // step, and the contaminant load map (card contam_map).
  array1d<double> ov_point_flow, cell_rain_depth, cell_chan_work;
  std::array<array1d<double>, 4> ov_transport_cell_work;
  array1d<double> contam_map;

  // ---- Nutrient module ----
  int nutrients = 0;
  vok_container* vok = nullptr;  // the container of the card nutrients, owned by the card record
  // The module's parts, sized by the nutrient set-up of the run; empty without nutrients.
  vok_parts vok_state;
  // Nutrient species at the hydrograph locations (cards out_hyd_no2 to out_hyd_do):
  // the ".conc" and ".mass" files, indexed by species.
  std::array<file_handle, vok_output_species> out_hyd_conc_files, out_hyd_mass_files;

  // The event amounts and balance errors the event summary reads and keeps.
  constituent_events con_events;

  // ---- Overland constituent steps: sources, sediment-bound mass, transport ----
  int ov_sweep_order = 1;  // which way the next transport step sweeps first: 1 rows, 2 columns
  // Per cell: the depth of the last transport step (m), which the rain load
  // and the decay bookkeeping use.
  array1d<double> contam_depth;
  // The step of each source's last run (s; the two nutrient ones in days),
  // which tells the transport step what share of an accumulated amount is due.
  double precip_load_dt = 0.0, infil_carry_dt = 0.0, partition_dt = 0.0, decay_limit_dt = 0.0;
  double outlet_exit_dt = 0.0, chan_exchange_dt = 0.0, vok_dt = 0.0, vok_ov_dt = 0.0;
  // The net sediment change [cell][0..classes] the overland step has already
  // put into the sediment volume while the sediment-bound step keeps the
  // erosion volumes (card sediment_contam), m3; cleared with them.
  array2d<double> ov_sed_net_booked;
  ov_transport_work ov_transport_scratch;  // work rows of the transport, reused
  constituent_cell_work con_cell_work;      // lake flags and soil-step cells, sized at set-up
  // Per constituent: the overland dissolved mass that entered the channel
  // lakes net of what came back (the shore flows and the mass of lake cells
  // that dried), in the event and in the run (kg).
  safe_array<double> event_ov_lake_mass{"event_ov_lake_mass"}, OV_LAKE_MASS{"OV_LAKE_MASS"};
  // Work rows [cell] of the sediment-bound step, reused from step to step.
  std::vector<double> sed_contam_fine_fraction, sed_contam_soil_1, sed_contam_factor_1;
  // Per cell: the water that infiltrated since the transport last took the
  // mass it carries (m3), the part of it the current transport step takes,
  // and the mass a sub-step's share of it carried (g).
  std::vector<double> cell_infil_water, cell_infil_taken, cell_infil_given;
  std::vector<unsigned char> sed_contam_fine;  // per class: 1 a fine class
  sed_carry_work sed_carry_scratch;
};
