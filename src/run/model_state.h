// model_state: the whole state of one run. Created on the heap by the run
// driver before the project file is read, handed to every set-up and time-loop
// step, and destroyed after the run's files are closed. Members are grouped
// by owner; each subsystem adds its members in its own section.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "run/cards.h"
#include "run/clock.h"
#include "run/file_handle.h"
#include "run/safe_array.h"

struct calib_output;  // calibration/calibration_drivers.h
struct analyzer_list;

// Date of one precipitation record.
struct precip_stamp {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, spare = 0;
};

// Date of one hour of the weather data.
struct hmet_date {
  int year = 0, month = 0, day = 0, hour = 0;
};

// The current hour of the weather data: its date (the hourly values belong
// to the weather reader).
struct hmet_record {
  int year = 0, month = 0, day = 0, hour = 0;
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
  // Nutrient species at the hydrograph locations (cards out_hyd_no2 to out_hyd_do):
  // the ".conc" and ".mass" files, indexed by species.
  std::array<file_handle, vok_output_species> out_hyd_conc_files, out_hyd_mass_files;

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
  double time_step = 0.0;       // model time step, s: the smaller of timestep and st_time_step
  double time_step_days = 0.0;  // the same in days
  double time_tolerance = 0.0;  // clock tolerance in days (0.01 s), set by the clock set-up
  double run_start = 0.0;       // Julian dates of the start and end of the run
  double run_end = 0.0;
  double base_time = 0.0;       // current time at the end of set-up; passes count from it
  int step_counter = 0;         // passes since set-up (0 on the first pass)
  int pass_started = 0;         // passes begun; 0 until the first pass
  int event_step_counter = 0;   // passes since the event started (1 on its first pass)
  double elapsed_minutes = 0.0; // step_counter x time_step / 60
  calendar_fields current_date; // calendar date and time of current_time
  int current_whole_second = 0;
  int day_of_year = 0;
  int hyd_steps = 0;            // hydrograph and map write intervals in passes (at least 1)
  int map_steps = 0;
  int start_date_given = 0;     // a long-term run whose start_date card is given
  int first_event = 0;          // events that start before that start date
  // Copies of the outlet, location and duration cards made by the timing check.
  int tot_time = 0;             // minutes
  int outlet_row = 0;
  int outlet_col = 0;
  double outlet_slope = 0.0;
  double latitude = 0.0;
  double longitude = 0.0;
  double gridsize = 0.0;
  double gmt_offset = 0.0;      // hours
  int gmt_given = 0;
  // The process clocks.
  process_clock overland_clock, infiltration_clock, channel_clock, hmet_clock, et_clock,
      groundwater_clock, sacramento_clock, superlink_clock;
  // The overland constituent steps: pairs 1..10 (4 follows infiltration, 5 and 6
  // contaminants, 2, 9 and 10 nutrients, 8 the channel); one shared interval.
  std::array<process_clock, 11> ov_contam_clocks{};
  process_clock soil_contam_clock;  // the soil-column constituent step
  // The channel constituent steps: 1 contaminants, 2 nutrients, 3 stream losses.
  std::array<process_clock, 4> chan_contam_clocks{};
  int end_time_set = 0;   // card end_time given
  double end_time = 0.0;  // its Julian date

  // ---- Grid ----
  int rows = 0;  // grid size, from the cards rows and cols
  int cols = 0;
  // Header of the raster map read last; every map read overwrites them.
  double north = 0.0;
  double south = 0.0;
  double east = 0.0;
  double west = 0.0;
  int header_rows = 0;
  int header_cols = 0;

  // ---- Surface ----
  int ade_sweep = 1;
  int ov_active = 0;      // the overland process is active
  double outlet_q = 0.0;  // outlet discharge of the current step, m3/s
  // Switches and values of the run parameters. Card values that are copied
  // unchanged stay in the card records (project, general, precip).
  int interception = 0;            // canopy interception (cards interception_coeff, interception)
  int roughness_map = 0;           // roughness by map or mapping table
  int wetlands = 0;                // the mapping table has wetlands
  double uniform_retention = 0.0;  // uniform retention depth, 0 without the uniform card
  int overland_backwater = 0;      // these three with explicit channel routing only
  int head_bound = 0;
  double bound_depth = 0.0;
  int bound_ts = 0;                // boundary time series (name in project.bound_ts)

  // ---- Overland constituents ----
  int ov_contam_sweep = 1;
  int contaminants = 0;        // contaminants simulated (ov_con_trans 1)
  int nutrient_switch = 0;     // constituents simulated (ov_con_trans 1, chan_con_trans 1, nutrients)
  double mixing_layer_depth = 0.0;  // cm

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

  // ---- Channel network ----
  int chan_first_step = 1;
  double chan_time_step = 0.0;  // channel routing step, minutes (set by the clock set-up)
  int channel_flowing = 0;      // the channel must run from the start
  int chan_lake_start = 0;      // a channel lake starts above its minimum level
  // Channel routing switches, from the channel method.
  int chan_explicit = 0, chan_implicit = 0, chan_implicit_drain = 0, chan_mesh = 0;
  // Channel cards, taken only with explicit routing.
  int overbank_flow = 0;
  double k_river = 0.0;
  double m_river = 0.0;
  double m_lake = 0.0;
  int stream_loss = 0;         // also switched on by groundwater simulation
  double first_order_chan_q = 0.0;
  double chan_decay_coef = 0.0;
  double chan_disp_coef = 0.0;
  double init_chan_conc = 0.0;
  int out_con_location = 0;
  int out_mass_location = 0;
  int grid_stream = 0;         // grid-stream links (name in project.stream_cell)
  int write_chan_hotstart = 0; // cards explic_backwater, write_chan_hotstart
  int read_chan_hotstart = 0;  // cards explic_hotstart, read_chan_hotstart
  // Channel hot-start names: read for depth and discharge; written with
  // ".qht" (discharge) and ".dht" (depth) appended.
  std::string hotstart_in_depth, hotstart_in_q, hotstart_out_q, hotstart_out_depth;
  int chan_sediment = 0;       // channel sediment transport (explicit routing with erosion)

  // ---- Precipitation input and events ----
  std::array<precip_stamp, max_precip_records> precip_dates{};
  std::array<double, max_events> event_start_times{};
  // Event control. event_state: 0 no event loaded, 1 loaded, 2 no further
  // event, 3 rain of the last event over.
  int event_state = 0;
  int event_number = 0;       // events loaded so far; entry event_number of event_start_times is the next
  int num_events = 0;
  double next_record_time = 0.0;  // clock of the precipitation input
  int record_index = 0;       // next precipitation record to apply
  int record_count = 0;       // records of the current event (uniform rain: rain steps)
  int uniform_rain_steps = 0; // uniform rain applications so far, plus 1
  int rain_falling = 0;
  int event_in_progress = 0;
  int event_ended = 0;
  int exchange_due = 0;
  // Precipitation switches: uniform rain or the event file, its gauge
  // interpolation, and the uniform-event flag.
  int uniform_rain = 0, precip_from_file = 0, rain_inv_distance = 0, rain_nearest = 0;
  int uniform_event = 0;
  double rain_intensity = 0.0;  // uniform rain, mm/h
  double rain_duration = 0.0;   // uniform rain, minutes
  calendar_fields event_date;   // start of the uniform event
  int start_hhmm = 0;           // start as hour x 100 + minute
  int start_yyyymmdd = 0;       // and as year x 10000 + month x 100 + day
  double event_min_q = 0.0;     // outlet discharge that ends an event, m3/s

  // ---- Card records ----
  project_cards project;
  general_cards general;
  precip_cards precip;
  sediment_options sed_options;
  std::unique_ptr<ov_sed> ov_sediment;  // only when soil erosion is on
  // Tables the mapping table files offer: entries 1..30 of the grid checklist
  // and 1..6 of the stream checklist.
  std::array<int, 31> mapping_table_presence{};
  std::array<int, 7> stream_table_presence{};

  // ---- Soil water and groundwater ----
  int gw_sweep = 1;
  int gw_at_surface = 0;   // the water table reaches the ground in some cell
  int redist_restart = 0;  // restart flag of Green-Ampt with redistribution
  // Date of the current weather hour and of the last hour of the weather data.
  hmet_record hmet_values;
  hmet_date hmet_last_date;
  // Infiltration method switches (methods 1 to 4) and the layered-redistribution switch.
  int infil_green_ampt = 0, infil_redist = 0, infil_layered = 0, infil_richards = 0;
  int layered_redist = 0;
  int evapotranspiration = 0;  // Penman-Monteith or Deardorff chosen
  int gw_simulation = 0;       // saturated groundwater model (needs water_table)
  double gw_timestep = 0.0;    // s
  int sacramento = 0;
  int water_table = 0;
  int gw_assign_theta = 0;     // with water_table only
  // Soil and evapotranspiration inputs given by map or mapping table.
  int moisture_map = 0, conductivity_map = 0, capillary_map = 0, porosity_map = 0, pore_index_map = 0,
      residual_sat_map = 0;
  int albedo_map = 0, vheight_map = 0, tcoeff_map = 0, canopy_map = 0, wilting_point_map = 0;
  double soil_moist_depth = 0.0;  // cm
  double top_layer_depth = 0.0;   // cm
  int rate_of_infil = 0;          // infiltration rate maps, with an infiltration method only
  double soil_fixed_value = 0.0;  // 0.15, copied to every cell by the soil set-up
  int num_contaminants = -1;
  double snow_latent_heat = 80.0;
  double snow_longwave_offset = 27.0;
  std::array<soil_params, max_soil_types> soil_param_table{};

  // ---- Storm-sewer network ----
  int superlink_gw_exchange = 0;  // the network exchanges water with groundwater

  // ---- Outputs and couplings ----
  int grid_maps = 0, dataset_maps = 0, binary_maps = 0;  // map type 0, 1, 2
  int q5_output = 0;  // card q5_input or q5_fluxes

  // ---- Nutrient module ----
  int nutrients = 0;
  vok_container* vok = nullptr;  // the container of the card nutrients, owned by the card record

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
