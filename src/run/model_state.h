// model_state: the whole state of one run. Created on the heap by the run
// driver before the project file is read, handed to every set-up and time-loop
// step, and destroyed after the run's files are closed. Members are grouped
// by owner; each subsystem adds its members in its own section.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "run/cards.h"
#include "run/clock.h"
#include "run/file_handle.h"
#include "run/safe_array.h"
#include "input/mapping_tables.h"
#include "surface/precip_input.h"
#include "surface/routing_state.h"

struct calib_output;  // calibration/calib_output.h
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

// One dike low spot: a stretch of dike between two cells over which water
// may cross. Side codes: 1 top, 2 right, 4 bottom, 8 left.
struct low_spot {
  int spot_row = 0;
  int spot_col = 0;
  int side = 0;
  double width_fraction = 0.0;  // of the cell size, 0.0 to 1.5
  double crest_elev = 0.0;      // m
  double spot_flow = 0.0;       // flow over the spot in the last step
};

// One overland lake.
struct olake_data {
  double wse = 0.0;             // water-surface elevation, m
  double min_wse = 0.0;         // minimum water-surface elevation (the initial one), m
  double pending_change = 0.0;  // volume change not yet spread over the lake, m3
  int cell_count = 0;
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
  // Cell numbers over [0..rows+1][0..cols+1]: 1..N at the active positions,
  // row 1 (north) first and west to east, 0 outside the watershed and on the
  // border rows and columns.
  array2d<int> mask;
  array2d<int> data;        // same shape; zeroed scratch grid of the soil maps
  int num_cells = 0;        // N, the active cells
  int outlet_cell = 0;      // cell at (outlet_row, outlet_col); 0 outside the watershed
  double watershed_area = 0.0;  // gridsize^2 x N, m2
  // Neighbour tables [0..N]: the cell on each side, 0 for none.
  array1d<int> rightcon, leftcon, belowcon, abovecon;

  // ---- Surface ----
  int ade_sweep = 1;
  // What the overland routing carries from call to call within the run (sweep
  // order, last sub-step, run counters) and its work arrays.
  overland_routing_state ov_routing;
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
  // Per-cell arrays [0..N], used from cell 1; allocated zero-filled by the
  // grid set-up unless noted.
  array1d<double> elevation;            // surface elevation, m
  array1d<double> slope_x, slope_y;     // toward the right / lower neighbour, positive downhill
  array1d<double> ov_depth, ov_depth_old;  // overland depth and its copy, m
  array1d<double> max_depth;            // largest depth (card flood_grid)
  array1d<double> rain_rate, net_rain;  // rain intensity and the rain past the canopy, mm/h
  array1d<double> ov_dh;                // depth change of the last routing pass, m
  array1d<double> ov_qx, ov_qy;         // face discharges, m3/s
  array1d<double> ov_xvol, ov_yvol;     // face volumes of the interval, m3
  array1d<double> ov_pred_depth, ov_pred_flux;  // predictor depths and discharges
  array1d<double> intercept_capacity, intercept_coeff, intercept_storage;  // with interception
  array1d<double> retention_depth;      // m
  array1d<double> roughness;            // Manning n
  array1d<int> oland_lake_mask, oland_lake_new;  // card overland_lake_map
  array1d<int> dike_mask;  // side codes carrying a dike (1 top, 2 right, 4 bottom, 8 left); read_dike_map
  std::vector<low_spot> low_spots;  // entries 1..low_spot_count, in file order
  int low_spot_count = 0;
  // Overland inputs: wetlands, boundary cells, the starting surface volume
  // and the point sources (surface/overland_inputs.h).
  array1d<int> wetland_mask;               // wetland number of the cell, 0 none; read_wetlands
  int wetland_count = 0;
  array1d<::wetland_props> wetland_props;  // records 1..wetland_count
  array1d<int> boundary_type;              // 0 none, 1 to 5 (ov_boundary_kind); read_ov_boundary
  array1d<double> boundary_value;          // the type as read; the overland step's value of the step
  array1d<double> boundary_param;          // slope, water level or time-series index
  array1d<double> point_source_rate;       // m3/s per cell; allocated by the constituent set-up
  double initial_surface_volume = 0.0;     // m3 on the cells outside the lakes at the start; init_ov_volume
  double point_source_total = 0.0;         // m3 of point-source inflow in the run
  double point_source_volume = 0.0;        // m3 of point-source inflow in the event; cleared at event start
  // Outflow and boundary totals of the overland step (m3): outflow of the
  // event and of the run (the channel step adds to both too), the four
  // boundary totals of the run (slope out, head out, head in, discharge in)
  // and the run's mass clean-up.
  double event_out_vol = 0.0, total_out_vol = 0.0;
  double vol_slope_bound_out = 0.0, vol_head_bound_out = 0.0, vol_head_bound_in = 0.0, vol_flow_bound_in = 0.0;
  double ov_cleanup_total = 0.0;
  // Rain application (m3 unless noted).
  double intercept_volume = 0.0;    // canopy interception of the run
  double rain_volume = 0.0;         // rain reaching the cells in the current event, net of the canopy
  double run_rain_volume = 0.0;     // all rain of the run, channel lakes included
  double step_rain_sum = 0.0;       // sum of the rates (mm/h) applied by the last application
  int rain_steps = 0;               // applications with rain in the current event
  int first_rain_pending = 0;       // set at event start, cleared by the first application with rain
  double first_rain_minutes = 0.0;  // minutes from the run start to the event's first rain
  int snow_present = 0;             // snow fell or lies on some cell
  // Rain on the channel-network lakes (m3): the running total that the
  // channel step shares, the event's and the run's.
  double chan_lake_rain_total = 0.0, chan_lake_rain_event = 0.0, chan_lake_rain_run = 0.0;
  // Overland step (surface/overland_step.h).
  int ov_water_present = 0;     // some cell outside the lakes holds more than 1e-16 m
  int ov_flow_present = 0;      // some face outside the lakes carries more than 1e-16 m3/s
  double contam_out_vol = 0.0;  // outlet outflow (m3) for the overland constituent sources, which clear it
  // Overland lakes: set by the rain application and the overland step, cleared by olake_step.
  int olake_step_needed = 0;
  // Overland lakes 1..count (entry 0 unused), numbered as in oland_lake_mask.
  std::vector<olake_data> olakes;
  // Volumes (m3) that entered and left the overland lakes during the run.
  double olake_inflow_total = 0.0, olake_outflow_total = 0.0;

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
  // Run totals of the channel step (m3): lateral inflow into the channels,
  // stream and lake point sources and sinks, and channel-lake evaporation.
  double lateral_inflow_total = 0.0;
  double stream_source_total = 0.0, stream_sink_total = 0.0;
  double lake_source_total = 0.0, lake_sink_total = 0.0;
  double lake_evap_total = 0.0;
  double ov_to_lakes_total = 0.0;  // overland inflow into the channel lakes
  // Channel lakes: the switch (1 when the network has lakes), their count,
  // the lake flooding each cell [0..N] (0 none) and each lake's volume, m3.
  int chan_lakes = 0;
  int chan_lake_count = 0;
  array1d<int> lake_mask;
  array1d<double> lake_volume;
  // Per channel lake [0..count], used from 1: the water-surface elevation (m;
  // only the channel step changes it) and the volumes that entered from and
  // left onto the overland during the last overland routing call (m3; the
  // overland step books and clears them). Run total of the lake outflow onto
  // the overland, m3.
  array1d<double> lake_elev, lake_in_dv, lake_out_dv;
  double lakes_to_ov_total = 0.0;
  // Size of the network, filled by the channel input reader: the link count
  // (card LINKS), the largest node count (card MAXNODES) and the node count
  // of every link [0..num_links], used from link 1.
  int num_links = 0;
  int max_link_nodes = 0;
  array1d<int> nx;

  // ---- Precipitation input and events ----
  precip_input precip_in;  // the current event's gauges, records and rates
  int events_ended = 0;            // events closed by end_event in this run
  double first_record_time = 0.0;  // Julian time of the current event's first record
  // Running peak and volume of calibration locations 1..100 (entry 0 unused),
  // allocated with 101 zeros when the optimisation output file opens.
  std::vector<double> optim_location_peak, optim_location_volume;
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
  double uniform_rain_start = 0.0;  // Julian time the uniform storm starts (the start of the first overland interval)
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

  // ---- Event control: event start, end tests and event end ----
  // Volumes in m3, discharges in m3/s, times in Julian days.
  double event_end_time = 0.0;  // end of a run without long_term and rux
  double event_started_at = -1.0;  // start time of the event start_event started last
  int event_infil_steps = 0;    // infiltration steps since the event started
  int section_overrun = 0;      // a channel depth left its cross-section table
  int progress_lines = 0;       // progress lines since the console was last flushed
  int wetland_elevation_lowered = 0;  // the wetland cells' surfaces were lowered by their offset
  // Hold of the last event while water is still on the surface: the surface
  // volume and the time it was last seen falling.
  double surface_hold_volume = -1.0;
  double surface_hold_time = 0.0;
  // Peak outlet discharge of the event, its time and date (year, month, day,
  // hour, minute, whole second).
  double peak_q = 0.0;
  double peak_time = 0.0;
  std::array<int, 6> peak_date{};
  double event_peak_q = 0.0;         // peak_q at the event's end
  double event_discharge_vol = 0.0;  // event_out_vol at the event's end
  // Initial stores of the event.
  double vol_init_ov = 0.0, vol_init_chan = 0.0, vol_init_lakes = 0.0, vol_init_snow = 0.0;
  double init_soil_water = 0.0;      // basin-average relative soil water at the start
  // Flows of the event.
  double vol_ov_to_lakes = 0.0, vol_lakes_to_ov = 0.0;
  double vol_infiltrated = 0.0, vol_exfiltrated = 0.0;
  double vol_direct_evap = 0.0, event_evap_vol = 0.0;
  double rich_net_infil = 0.0, rich_init_soil_vol = 0.0, rich_final_soil_vol = 0.0;
  int rich_cells_start = 0, rich_cells_end = 0;
  double rich_mb_error = 0.0;        // percent
  double recharge_depth_sum = 0.0;   // cm, summed over the cells
  double event_recharge_vol = 0.0;
  double vol_gw_to_chan = 0.0, vol_chan_to_gw = 0.0, vol_gw_to_lakes = 0.0, vol_lakes_to_gw = 0.0;
  double vol_gw_to_unsat = 0.0;      // Richards: groundwater to the unsaturated zone
  double vol_ov_to_sewer = 0.0, vol_sewer_to_ov = 0.0, vol_sewer_to_chan = 0.0, vol_gw_to_tile = 0.0;
  double vol_init_drains = 0.0, vol_final_drains = 0.0;  // storm-sewer network at the start and end
  double gw_xy_gain = 0.0, gw_xy_loss = 0.0;
  // Sacramento stores of the event.
  double sac_baseflow_vol = 0.0, sac_et_vol = 0.0, sac_infil_vol = 0.0;
  double sac_storage_start = 0.0, sac_storage_end = 0.0;
  // Wash load at the outlet (trials that optimise sediment).
  double event_max_washload_q = 0.0, event_washload_vol = 0.0;
  // Snapshots of run totals taken at the event's start, and the event's
  // share of each (run total at the end minus the snapshot).
  double exfil_at_event_start = 0.0;
  double lateral_inflow_at_event_start = 0.0;
  double intercept_at_event_start = 0.0, event_intercept_vol = 0.0;
  double cleanup_at_event_start = 0.0, event_cleanup_vol = 0.0;
  std::array<double, 4> bound_at_event_start{}, event_bound_vol{};  // slope out, head out, head in, flow in
  double stream_sources_at_event_start = 0.0, event_stream_sources = 0.0;
  double stream_sinks_at_event_start = 0.0, event_stream_sinks = 0.0;
  double lake_sources_at_event_start = 0.0, event_lake_sources = 0.0;
  double lake_sinks_at_event_start = 0.0, event_lake_sinks = 0.0;
  double lake_evap_at_event_start = 0.0, event_lake_evap = 0.0;
  // Final stores and the event balance.
  double vol_remaining_surface = 0.0, chan_storage = 0.0, vol_remaining_lakes = 0.0, vol_final_snow = 0.0;
  double olake_vol_at_event_ends = 0.0;  // overland-lake volumes summed at every event end
  double mass_in_total = 0.0, mass_out_total = 0.0;
  double mass_con_error = 0.0;       // (in - out) / in; -1 when no rain fell
  double final_soil_water = 0.0;

  // ---- Card records ----
  project_cards project;
  general_cards general;
  precip_cards precip;
  sediment_options sed_options;
  std::unique_ptr<ov_sed> ov_sediment;  // only when soil erosion is on
  // Overland sediment moved in the last erosion step, [cell][0..classes]
  // (entry 0 the all-class total), m3; filled by erosion_sediment_step.
  array2d<double> ov_sed_vol_eroded, ov_sed_vol_deposited;
  // Tables the mapping table files offer: entries 1..30 of the grid checklist
  // and 1..6 of the stream checklist.
  std::array<int, 31> mapping_table_presence{};
  std::array<int, 7> stream_table_presence{};
  // The TIME_SERIES_INDEX table of the mapping table file, in file order (a
  // look-up takes the later of two rows with one id), read once per run.
  std::vector<time_series_index_entry> time_series_index;
  int time_series_index_loaded = 0;

  // ---- Soil water and groundwater ----
  int gw_sweep = 1;
  int gw_at_surface = 0;   // the water table reaches the ground in some cell
  int redist_restart = 0;  // restart flag of Green-Ampt with redistribution
  // Run totals of the soil steps (m3): exfiltration, evaporation,
  // infiltration, direct evaporation and groundwater recharge.
  double exfil_total = 0.0, run_evap_vol = 0.0, run_infil_vol = 0.0, run_direct_evap_vol = 0.0,
         run_recharge_vol = 0.0;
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
  int richards_max_nodes = 0;  // largest Richards node count + 2, set by the soil set-up
  // Per-cell soil and groundwater arrays [0..N], allocated zero-filled by the
  // grid set-up (alloc_cell_arrays) under the conditions noted.
  array1d<int> yes_exfil;  // always: the water table reaches the surface
  // Green-Ampt parameters, each with its map switch.
  array1d<double> ksat, cap_head, soil_porosity, pore_dist_index, resid_sat;
  array1d<double> area_red_factor;  // card area_reduction
  // Any infiltration method.
  array1d<double> theta_init, theta_top, cum_inf, inf_depth_acc, cum_inf_old, inf_rate, surf_theta,
      ga_deficit_head, gw_recharge, cum_gw_recharge, gw_surface_out;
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
  // Method 4 (Richards); num1..num3 hold 151 + 1 entries.
  array1d<double> VOLCHANGE, MASSERROR, dtr, avgks, totaldz, inf_rich;
  array1d<int> num1, num2, num3, numcells, numtot, bound_type;
  array1d<double> elevgw, gw_flux, bottom_elev;  // also allocated for groundwater without method 4
  array1d<int> gwbound;        // water table, stream losses or channel constituents / sediment
  array1d<double> gw_river_vol;  // with those and explicit channel routing
  // Exchange volumes of groundwater and transport (groundwater, constituents, nutrients or method 4).
  array1d<double> ov_infil_volume, ov_exfil_volume, gw_recharge_volume, gw_lateral_volume, soil_et_volume,
      soil_drain_volume, gw_sink_volume;
  // Groundwater model (card gw_simulation).
  array1d<double> gw_kx, gw_ky, gw_porosity, gw_storage, gw_dx, gw_dy, gw_static_flux, gw_well_rate, gw_leakage,
      gw_head_old, gw_trickery, gw_trickery_step, cum_gw_recharge_prev, gw_sink, gw_lateral_flux;
  array1d<int> num_unsat_cells;
  array1d<double> A, B, C, D;  // tridiagonal work arrays (groundwater without method 4)
  // Long-term runs; the last three with Penman-Monteith.
  array1d<double> pet_rate, et_demand_rate, et_albedo, swe, cfgi_cell, root_depth, surf_et_acc, sm_top_drain_acc,
      melt_vol_acc;
  array1d<double> et_veg_height, et_trans_coef, et_canopy_res;
  // Richards, groundwater and channel processes: [0..max(N, richards_max_nodes)].
  array1d<double> PHEADOLD;

  // ---- Storm-sewer network ----
  int superlink_gw_exchange = 0;  // the network exchanges water with groundwater
  int sewer_ov_exchange = 0;      // an inlet exchanged water with an overland cell in the last update
  int superlink_counter = 0;        // step counter of the network; 1 again at every event start
  int superlink_event_start = 0;    // set at every event start, cleared by the network step
  double superlink_init_volume = 0.0;  // network volume at the event's start, kept by the network step

  // ---- Outputs and couplings ----
  int grid_maps = 0, dataset_maps = 0, binary_maps = 0;  // map type 0, 1, 2
  int q5_output = 0;  // card q5_input or q5_fluxes
  // Hydrograph output locations 1..hyd_location_count: link and node of each.
  int hyd_location_count = 0;
  array1d<int> hlink, hnode;
  int sed_location_count = 0;  // sediment output locations
  // Per-cell buffers [0..N] of the map and exchange writers.
  array1d<double> exchange_map_buffer, map_depth;
  array1d<double> map_discharge;  // cards discharge, chan_discharge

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
