// constituents_record: overland, soil and channel constituents and the VOK
// nutrient module: switches, coefficients, the clocks of the constituent
// steps and the per-constituent balance arrays.
#pragma once

#include <array>
#include <string>

#include "run/clock.h"
#include "run/file_handle.h"
#include "run/safe_array.h"
#include "transport/constituent_event.h"
#include "transport/vok_container.h"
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

// Named slots of the channel constituent clocks (entry 0 unused).
enum chan_contam_slot : int {
  chan_contam_contaminants = 1,
  chan_contam_nutrients = 2,
  chan_contam_stream_losses = 3,
};

struct constituents_record {
  int ov_con_trans = 0;        // overland constituent transport (card ov_con_trans)
  int chan_con_trans = 0;      // channel constituent transport (card chan_con_trans)
  int all_contam_output = 0;
  int ov_contam_sweep = 1;     // sweep order of the overland transport step, alternating 1 and 2
  int contaminants = 0;        // contaminants simulated (ov_con_trans 1)
  int nutrient_switch = 0;     // constituents simulated (ov_con_trans 1, chan_con_trans 1, nutrients)
  double mixing_layer_depth = 0.0;  // cm
  int num_contaminants = -1;   // not yet read; set by the contaminant table reader
  // The overland constituent steps, indexed by ov_contam_slot; one shared interval.
  std::array<process_clock, 11> ov_contam_clocks{};
  process_clock soil_contam_clock;  // the soil-column constituent step
  // The channel constituent steps, indexed by chan_contam_slot.
  std::array<process_clock, 4> chan_contam_clocks{};
  // Channel constituent coefficients (explicit channel routing only).
  double chan_decay_coef = 0.0;
  double chan_disp_coef = 0.0;
  double init_chan_conc = 0.0;
  int out_con_location = 0;
  int out_mass_location = 0;
  std::string con_output_name = "con_output";  // names the channel constituent output file

  // ---- Overland constituent balances and soil constituent arrays ----
  // Per-constituent arrays, each printing its member name in its messages.
  safe_array<double> precip_conc{"precip_conc"};
  safe_array<double> OV_MASS_INIT{"OV_MASS_INIT"};
  safe_array<double> OV_MASS_FINAL{"OV_MASS_FINAL"};
  safe_array<double> OV_MASS_OUT{"OV_MASS_OUT"};
  safe_array<double> OV_QLAT_MASS{"OV_QLAT_MASS"};
  safe_array<double> OV_MASS_DECAY{"OV_MASS_DECAY"};
  safe_array<double> OV_POINT_MASS{"OV_POINT_MASS"};
  safe_array<double> OV_EXFIL_MASS{"OV_EXFIL_MASS"};
  safe_array<double> OV_PRECIP_MASS{"OV_PRECIP_MASS"};
  safe_array<double> OV_INFIL_MASS{"OV_INFIL_MASS"};
  safe_array<double> OV_MASS_ERROR{"OV_MASS_ERROR"};
  safe_array<double> OV_LAND_MASS{"OV_LAND_MASS"};
  safe_array<double> OV_LAND_MASS_INIT{"OV_LAND_MASS_INIT"};
  safe_array<double> OV_LAND_MASS_FINAL{"OV_LAND_MASS_FINAL"};
  safe_array<double> OV_UPTAKE_MASS{"OV_UPTAKE_MASS"};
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
  safe_array<double> ov_out_dmt{"ov_out_dmt"};
  safe_array<double> ov_point_dmt{"ov_point_dmt"};
  safe_array<double> ov_decay_dmt{"ov_decay_dmt"};
  safe_array<double> ov_infil_dmt{"ov_infil_dmt"};
  safe_array<double> ov_qlat_dmt{"ov_qlat_dmt"};
  safe_array<double> ov_uptake_dmt{"ov_uptake_dmt"};
  safe_array<double> ov_vok_dmt{"ov_vok_dmt"};
  safe_array<double> ov_vok_dmt_in{"ov_vok_dmt_in"};
  safe_array<double> ov_vok_dmt_out{"ov_vok_dmt_out"};
  safe_array<double> ov_precip_dmt{"ov_precip_dmt"};
  safe_array<double> ov_exit_mass{"ov_exit_mass"};
  safe_array<double> GLOBAL_MASS_CON_ERROR{"GLOBAL_MASS_CON_ERROR"};
  safe_array<double> GLOBAL_MASS_DECAY{"GLOBAL_MASS_DECAY"};
  safe_array<double> GLOBAL_MASS_INIT{"GLOBAL_MASS_INIT"};
  safe_array<double> GLOBAL_MASS_FINAL{"GLOBAL_MASS_FINAL"};
  safe_array<double> GLOBAL_POINT_SOURCE{"GLOBAL_POINT_SOURCE"};
  safe_array<double> GLOBAL_MASS_OUT{"GLOBAL_MASS_OUT"};
  safe_array<double> GLOBAL_GW_MASS{"GLOBAL_GW_MASS"};
  safe_array<int> constituent_type{"constituent_type"};
  safe_array<double> water_soil_partition_coef{"water_soil_partition_coef"};
  safe_array_3d<double> soil_mass{"soil_mass"};
  safe_array_3d<double> soil_conc{"soil_conc"};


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
};
