// model_state: the whole state of one run. Created on the heap by the run
// driver before the project file is read, handed to every set-up and time-loop
// step, and destroyed after the run's files are closed. Members are grouped
// by owner; each subsystem adds its members in its own section.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "run/cards.h"
#include "run/file_handle.h"

struct calib_output;  // calibration/calibration_drivers.h
struct analyzer_list;

// Date of one precipitation record.
struct precip_stamp {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, spare = 0;
};

// One soil type's parameters.
struct soil_params {
  std::array<double, 50> values{};
};
void clear_soil_params(soil_params& p);

inline constexpr int max_precip_records = 100000;
inline constexpr int max_events = 1999;
inline constexpr int max_soil_types = 10000;

struct model_state {
  // ---- Input and output files, named after the card of their file ----
  file_handle elevation_file, watershed_mask_file, soil_type_map_file, precip_file_file, moisture_file,
      roughness_file, conductivity_file, contam_map_file, capillary_file, porosity_file, pore_index_file,
      residual_sat_file, storage_capacity_file, interception_coeff_file, reten_depth_file,
      in_hyd_location_file, in_gwflux_location_file, superlink_node_location_file,
      superlink_junc_location_file, superlink_junc_flow_file, superlink_node_flow_file, hmet_file,
      albedo_file, vheight_file, tcoeff_file, canopy_file, wilting_point_file, in_sed_loc_file,
      stream_cell_file, dike_map_file, lowspot_file_file, overland_lake_map_file, overland_lake_file_file,
      chan_hotstart_in_file, sacramento_file, water_table_file, end_output_file_1, end_output_file_2,
      end_output_file_3, aquifer_bottom_file, summary_file, virn_exchange_file, out_hyd_location_file,
      out_gwflux_location_file, out_dep_location_file, out_con_location_file, out_mass_location_file,
      in_theta_location_file, out_theta_location_file, soil_layer_input_file_file, sed_location_out_file,
      optimize_file, out_well_location_file, chan_output_file, sig_outlet_hydro_file, lake_output_file;
  std::array<file_handle, 11> dataset_files;  // gridded data-set outputs
  // Link/node output files.
  file_handle chan_depth_file, chan_discharge_file, chan_velocity_file, chan_stage_file,
      chan_sed_flux_file;
  // Storm-sewer network files.
  file_handle storm_sewer_file, grid_pipe_file;
  // Channel network files.
  file_handle channel_input_file, channel_input2_file, explic_hotstart_file, chan_hotstart_out_file_1,
      chan_hotstart_out_file_2, outlet_hydro_file, kep_hydro_file, out_hyd_readback_file;
  file_handle chan_point_input_file, chan_con_output_file;
  // Soil water, groundwater and exchange files.
  file_handle fyssi_file, bed_elevation_file, gw_boundfile_file, gw_hycond_map_file,
      gw_fluxboundtable_file, gw_porosity_map_file, gw_well_level_file, maskmap_file, evap_out_file,
      virn_exchange_out_file, rux_summary_file, area_reduction_file, flood_stream_file, init_snow_file;
  // Hot starts, storm-sewer outputs and nutrient totals.
  file_handle ov_init_depth_file, write_ov_hotstart_file, read_sm_hotstart_file, write_sm_hotstart_file,
      pipe_head_file, pipe_tile_file, pipe_flow_file, total_chan_n_file, total_chan_p_file,
      total_chan_kn_file;

  // ---- Run values ----
  int running = 0;           // cleared by the steps that end the run
  int optimize = 0;          // a calibration trial
  int optimize_sed = 0;
  calib_output* calib = nullptr;  // the trial's record; not owned
  int super_quiet = 0;
  int quiet = 0;
  int long_term = 0;
  int units = 0;
  int qout_cfs = 0;
  double cfs_factor = 35.314667;
  int all_contam_output = 0;
  int ov_con_trans = 0;
  int chan_con_trans = 0;
  int analyzers = 0;
  std::string analyzer_file;
  analyzer_list* analyzer_items = nullptr;  // managed by the analyzer module

  // ---- Calendar and clocks ----
  double current_time = 0.0;  // Julian days

  // ---- Surface ----
  int ade_sweep = 1;

  // ---- Overland constituents ----
  int ov_contam_sweep = 1;

  // ---- Channel network ----
  int chan_first_step = 1;

  // ---- Precipitation input and events ----
  std::array<precip_stamp, max_precip_records> precip_dates{};
  std::array<double, max_events> event_start_times{};

  // ---- Card records ----
  project_cards project;
  general_cards general;
  precip_cards precip;
  sediment_options sed_options;
  std::unique_ptr<ov_sed> ov_sediment;  // only when soil erosion is on

  // ---- Soil water and groundwater ----
  int gw_sweep = 1;
  int num_contaminants = -1;
  double snow_latent_heat = 80.0;
  double snow_longwave_offset = 27.0;
  std::array<soil_params, max_soil_types> soil_param_table{};

  // ---- Channel constituent output ----
  std::string con_output_name = "con_output";

  model_state();
  ~model_state();
  model_state(const model_state&) = delete;
  model_state& operator=(const model_state&) = delete;
};

// Creates a run's record with every member at its initial value.
std::unique_ptr<model_state> init_model_state();
// Frees what the record owns and closes its files; the caller releases the record.
void free_model_state(model_state& ms);
