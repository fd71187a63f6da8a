// The card records: the values of the project file's cards, and the two
// records of the overland sediment process.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/alloc.h"
#include "base/file_handle.h"
#include "base/vok_cards.h"
#include "base/xy_cards.h"

struct general_cards {
  int units = 0;
  int rows = 0;
  int cols = 0;
  double gridsize = 0.0;
  int tot_time = 0;            // minutes
  double timestep = 0.0;       // seconds
  std::array<int, 3> start_date{};  // year, month, day
  std::array<int, 2> start_time{};  // hour, minute
  int outrow = 0;
  int outcol = 0;
  double latitude = 0.0;
  double longitude = 0.0;
  int latitude_given = 0;   // the card latitude was given
  int longitude_given = 0;  // the card longitude was given
  double gmt = 0.0;
  int gmt_given = 0;
  int qout_cfs = 0;
  int quiet = 0;
  double outslope = 0.0;
  double hyd_freq = 0.0;       // minutes
  int map_freq = 0;
  int map_type = 0;
  int project_not_opened = 0;  // the project file could not be opened
  int infil_method = 0;        // the infil_type of the chosen method (subsurface/infil_method.h), 0 none
  int chan_method = 0;         // 1 to 5
  std::array<int, 5> end_time{};  // year, month, day, hour, minute
  double st_time_step = 0.0;
  int gw_flux_table_given = 0;
};

struct precip_cards {
  int precip_source = 0;        // 0 uniform rain, 1 the precipitation event file
  int gauge_interpolation = 0;  // 0 inverse distance squared, 1 nearest gauge
  double rain_intensity = 0.0;  // mm/h
  int rain_duration = 0;        // minutes
  std::string precip_file;
};

// One member per value a card stores, named after its card: a file card foo
// keeps `std::string foo`, a file card that also sets a flag adds `int foo_on`,
// flag, int and word cards an int, number cards a double. A number card that
// also sets a flag adds `int foo_on`; a flag card that also reads an int keeps
// that int in `foo_value`. Keywords that share a card share one member. The
// nutrient cards other than nutrients store into the nutrient container, the
// cards of the outer model's XY boundary outputs into `xy_output`. The reader clears the record and stores the card defaults
// before the first card.
struct project_cards {
  // ---- Grid maps and overland flow ----
  std::string watershed_mask;
  std::string elevation;
  std::string mapping_table;
  int mapping_table_on = 0;
  std::string st_mapping_table;
  int st_mapping_table_on = 0;
  std::string materials;
  int overtype = 0;  // 1 explicit, 2 ADE, 3 ADE-PC
  double manning_n = 0.0;
  int manning_n_on = 0;  // uniform roughness
  std::string roughness;
  int roughness_on = 0;
  std::string initial_depth;
  int initial_depth_on = 0;
  std::string storage_capacity;
  int storage_capacity_on = 0;
  std::string interception_coeff;
  int interception_coeff_on = 0;  // interception on (cards interception_coeff, interception)
  double retention = 0.0;
  int retention_on = 0;  // uniform retention (cards retention, reten_depth with a number)
  std::string reten_depth;
  int reten_depth_on = 0;  // retention map
  std::string area_reduction;
  int area_reduction_on = 0;
  double unif_area_reduction = 0.0;
  int unif_area_reduction_on = 0;
  int overland_backwater = 0;
  int head_bound = 0;
  double bound_depth = 0.0;
  std::string bound_ts;
  int bound_ts_on = 0;
  int ov_boundary = 0;
  std::string dike_map;  // cards dike_map, embankment
  int dike_map_on = 0;
  std::string lowspot_file;
  int lowspot_file_on = 0;
  std::string overland_lake_map;
  int overland_lake_map_on = 0;
  std::string overland_lake_file;
  std::string ov_pump;
  int ov_pump_on = 0;
  double init_elev_head = 0.0;
  int init_elev_head_on = 0;

  // ---- Channel network ----
  std::string channel_input;
  std::string links;
  std::string nodes;
  std::string section_table;
  std::string stream_cell;
  int non_ortho_channels = 0;  // also set by chan_explic and diffusive_wave
  int overbank_flow = 0;
  double max_courant_number = 0.0;
  double first_order_chan_q = 0.0;
  std::string write_chan_hotstart;  // also named by explic_backwater
  int write_chan_hotstart_on = 0;
  std::string read_chan_hotstart;  // also named by explic_hotstart
  int read_chan_hotstart_on = 0;
  int explic_backwater_on = 0;
  int explic_hotstart_on = 0;
  int hotstart_is_depth = 0;
  double k_river = 0.0;
  double m_river = 0.0;
  int stream_loss = 0;
  std::string chan_point_input;
  std::string dis_profile;
  std::string dis_profile_out;
  std::string wat_surf_profile;
  std::string wat_surf_profile_out;
  std::string lake_output;
  int lake_output_on = 0;
  double m_lake = 0.0;
  std::string lake_pump;
  int lake_pump_on = 0;

  // ---- Soil water and infiltration ----
  std::string soil_type_map;
  std::string soil_layer_input_file;
  std::string conductivity;
  int conductivity_on = 0;
  std::string capillary;
  int capillary_on = 0;
  std::string porosity;
  int porosity_on = 0;
  std::string moisture;
  int moisture_on = 0;
  std::string pore_index;
  int pore_index_on = 0;
  std::string residual_sat;
  int residual_sat_on = 0;
  double soil_moist_depth = 0.0;
  double top_layer_depth = 0.0;
  int no_cont_inf_redist = 0;
  double richards_weight = 0.0;
  double richards_dtheta_max = 0.0;
  int richards_iter_max = 0;
  int richards_k_option = 0;      // 1 arithmetic, 2 geometric
  int richards_c_option = 0;      // 1 brooks, 2 havercamp
  int richards_upper_option = 0;  // 2 green_ampt, 3 average, otherwise 0
  int seasonal_rs = 0;
  std::string water_table;
  int water_table_on = 0;
  std::string aquifer_bottom;
  double aquifer_delta_z = 0.0;

  // ---- Evapotranspiration, weather and snow ----
  int long_term = 0;
  int et_calc_penman = 0;
  int et_calc_deardorff = 0;
  std::string albedo;
  int albedo_on = 0;
  std::string vheight;
  int vheight_on = 0;
  std::string tcoeff;
  int tcoeff_on = 0;
  std::string canopy;
  int canopy_on = 0;
  std::string wilting_point;
  int wilting_point_on = 0;
  std::string hmet_file;  // shared by hmet_surfaways, hmet_samson, hmet_zub
  int hmet_surfaways_on = 0;
  int hmet_samson_on = 0;
  int hmet_zub_on = 0;
  double event_min_q = 0.0;
  int strict_julian_date = 0;
  int topo_index = 0;
  int init_swe_depth = 0;  // initial snow mode: 1 map, 3 uniform depth
  double init_swe_depth_value = 0.0;
  std::string init_swe_depth_map;
  std::string snow_swe_file;
  int snow_swe_file_on = 0;

  // ---- Groundwater and Sacramento ----
  int gw_simulation = 0;
  int gw_assign_theta = 0;
  int gw_lsor_dir = 0;
  double gw_timestep = 0.0;
  double gw_lsor_con = 0.0;
  double single_unsat_sat = 0.0;
  double gw_leakage_rate = 0.0;
  double gw_relax_coeff = 0.0;
  std::string gw_fluxboundtable;  // cards gw_fluxboundtable, gw_flux_boundtable; flag in general_cards
  std::string gw_boundfile;
  int gw_boundfile_on = 0;
  std::string gw_output;
  int gw_output_on = 0;
  std::string gw_porosity_map;
  int gw_porosity_map_on = 0;
  double gw_unif_porosity = 0.0;
  int gw_unif_porosity_on = 0;
  std::string gw_hycond_map;
  int gw_hycond_map_on = 0;
  double gw_unif_hycond = 0.0;
  int gw_unif_hycond_on = 0;
  std::string gw_well_level;
  int gw_well_level_on = 0;
  std::string out_well_location;
  int use_wells = 0;
  std::string sacramento;  // cards sacramento, sacramento_pars
  int sacramento_on = 0;

  // ---- Sediment ----
  int soil_erosion = 0;
  int soil_erosion_value = 0;  // the number given with soil_erosion (1 when the card is absent)
  int adjust_channel_bed = 0;
  std::string soil_erodability;
  std::string crop_management;
  std::string conservation_practice;
  std::string sand_map;
  std::string silt_map;
  double sand_size = 0.0;
  double silt_size = 0.0;
  double clay_size = 0.0;
  double water_temp = 0.0;
  double sed_porosity = 0.0;
  std::string in_sed_loc;
  int in_sed_loc_on = 0;
  std::string vol_sed_susp;
  int vol_sed_susp_on = 0;
  std::string max_sed_flux;
  int max_sed_flux_on = 0;
  std::string net_sed_volume;
  int net_sed_volume_on = 0;
  std::string outlet_sed_flux;
  std::string out_sed_loc;
  std::string outlet_sed_tss;
  int outlet_sed_tss_on = 0;
  std::string out_tss_loc;
  int out_tss_loc_on = 0;
  std::string adjust_elev;
  int adjust_elev_on = 0;
  int optimize_sed = 0;
  std::string fyssi;
  int fyssi_on = 0;

  // ---- Contaminants ----
  std::string contam_map;
  int contam_map_on = 0;
  double mixing_layer_depth = 0.0;
  int chan_con_trans = 0;
  double chan_decay_coef = 0.0;
  double chan_disp_coef = 0.0;
  double init_chan_conc = 0.0;
  int ov_con_trans = 0;
  int all_contam_output = 0;
  std::string ov_point_source;
  int ov_point_source_on = 0;
  std::string ov_con_map;
  int ov_con_map_on = 0;
  double ov_decay_coef = 0.0;
  double ov_disp_coef = 0.0;
  double ov_uptake_rate = 0.0;
  double ov_mass_load = 0.0;
  double kinetics_timestep_factor = 0.0;
  double soil_kinetics_timestep_factor = 0.0;
  int soil_con_trans = 0;  // cards soil_con_trans, soil_contam
  int soil_static_conc = 0;
  int sediment_contam = 0;
  std::string out_con_location;
  int out_con_location_on = 0;
  std::string out_mass_location;
  int out_mass_location_on = 0;

  // ---- Nutrients ----
  int nutrients = 0;
  // Created by the card nutrients; read_run_parameters hands it to model_state.
  std::unique_ptr<vok_container> nutrient_container;
  std::string sourcefile;
  int sourcefile_on = 0;
  std::string total_ov_n;
  int total_ov_n_on = 0;
  std::string total_ov_p;
  int total_ov_p_on = 0;
  std::string total_chan_n;
  int total_chan_n_on = 0;
  std::string total_chan_kn;
  int total_chan_kn_on = 0;
  std::string total_chan_p;
  int total_chan_p_on = 0;
  double chan_ph = 0.0;
  int soils_vok_p = 0;  // 2 when the card is given
  int soils_vok_c = 0;
  int soils_vok_n = 0;
  // Sorption coefficients, slots 0-5 no2_km..dp_km, 6-11 no2_koc..dp_koc;
  // created by the first sorption card, slots of absent cards are 0.
  std::unique_ptr<std::array<double, 12>> vok_sorption_coefs;

  // ---- Storm sewer ----
  std::string storm_sewer;
  int storm_sewer_on = 0;
  std::string grid_pipe;
  int superlink_c_opt = 0;
  int high_head_release = 0;
  int superlink_drainmod = 0;
  std::string pipe_flow;
  int pipe_flow_on = 0;
  std::string pipe_head;
  int pipe_head_on = 0;
  std::string pipe_tile;
  int pipe_tile_on = 0;
  std::string superlink_junc_location;
  int superlink_junc_location_on = 0;
  std::string superlink_node_location;
  int superlink_node_location_on = 0;
  std::string superlink_junc_flow;
  int superlink_junc_flow_on = 0;
  std::string superlink_node_flow;
  int superlink_node_flow_on = 0;

  // ---- Outputs ----
  std::string summary;
  std::string outlet_hydro;
  std::string sig_outlet_hydro;
  int sig_outlet_hydro_on = 0;
  std::string kep_hydro;
  int kep_hydro_on = 0;
  std::string cell_hydro;
  std::string depth;
  int depth_on = 0;
  std::string inf_depth;
  int inf_depth_on = 0;
  std::string surf_moist;
  int surf_moist_on = 0;
  std::string rate_of_infil;
  int rate_of_infil_on = 0;
  std::string dis_rain;
  int dis_rain_on = 0;
  std::string gw_recharge_cum;
  int gw_recharge_cum_on = 0;
  std::string gw_recharge_inc;
  int gw_recharge_inc_on = 0;
  std::string discharge;
  int discharge_on = 0;
  std::string chan_depth;
  int chan_depth_on = 0;
  std::string chan_sed_flux;
  int chan_sed_flux_on = 0;
  std::string chan_discharge;
  int chan_discharge_on = 0;
  std::string chan_stage;
  int chan_stage_on = 0;
  std::string chan_velocity;
  int chan_velocity_on = 0;
  int include_channel_depth = 0;
  std::string in_hyd_location;
  int in_hyd_location_on = 0;
  std::string in_gwflux_location;
  int in_gwflux_location_on = 0;
  std::string in_theta_location;
  int in_theta_location_on = 0;
  std::string out_hyd_location;
  std::string out_gwflux_location;
  std::string out_theta_location;
  std::string out_dep_location;
  int out_dep_location_on = 0;
  std::string flood_grid;
  int flood_grid_on = 0;
  std::string flood_stream;
  int flood_stream_on = 0;
  std::string daily_output;
  int daily_output_on = 0;
  std::string write_ov_hotstart;
  int write_ov_hotstart_on = 0;
  std::string read_ov_hotstart;  // cards read_ov_hotstart, ov_init_depth
  int read_ov_hotstart_on = 0;
  std::string write_sm_hotstart;
  int write_sm_hotstart_on = 0;
  std::string read_sm_hotstart;
  int read_sm_hotstart_on = 0;
  int stream_info = 0;
  int suppress_printing = 0;
  int pause = 0;
  int flush_buffer = 0;
  int flush_buffer_value = 0;  // progress lines between console flushes
  int super_quiet = 0;

  // ---- Couplings ----
  int rux = 0;
  int rux_event_num = 0;
  int rux_event_num_on = 0;
  std::string virn;
  int virn_on = 0;
  int virn_first = 0;
  std::string moist_to_virn;
  int moist_to_virn_on = 0;
  std::string ksat_to_virn;
  int ksat_to_virn_on = 0;
  std::string rough_to_virn;
  int rough_to_virn_on = 0;
  std::string poros_to_virn;
  int poros_to_virn_on = 0;
  std::string erosivity_to_virn;
  int erosivity_to_virn_on = 0;
  std::string crop_fact_to_virn;
  int crop_fact_to_virn_on = 0;
  std::string net_erosion_to_virn;
  int net_erosion_to_virn_on = 0;
  std::string moist_from_virn;
  int moist_from_virn_on = 0;
  std::string ksat_from_virn;
  int ksat_from_virn_on = 0;
  std::string rough_from_virn;
  int rough_from_virn_on = 0;
  std::string erosivity_from_virn;
  int erosivity_from_virn_on = 0;
  std::string crop_fact_from_virn;
  int crop_fact_from_virn_on = 0;
  std::string et_demand_from_virn;
  int et_demand_from_virn_on = 0;
  std::string q5_input;
  int q5_input_on = 0;
  int q5_fluxes = 0;
  std::string q5_nodes_to_segs;
  std::string q5_segment_map;
  std::string q5_segment_fluxes;
  std::string zern_file;
  std::string zern_base_grid;
  std::string zern_base_stream;
  std::string zern_datasetgroup;
  int zern_compression = 0;
  // The boundary input files, read when their cards are met.
  std::string xybdyinput_ovdep;
  std::string xybdyinput_gwhead;
  std::string xybdyinput_stflow;
  std::string xybdyinput_sttimeseries;
  // The outer model's boundary outputs; the cards xybdyoutput_pts,
  // xybdyoutput_mask, xybdyoutput_ovdep, xybdyoutput_gwhead and
  // xybdyoutput_stflow fill its switch, source kind and names.
  ::xy_output xy_output;
  // The inset model's boundary inputs, filled by the xybdyinput cards.
  ::xy_input xy_input;

  // ---- Calibration and run control ----
  // The keywords of the cards the project file gave, in lower case and in
  // file order (a repeated card once per line).
  std::vector<std::string> cards_given;
  // Where each card read stands, in the same order: the project file as the
  // messages name it, and per card its line and its line as written, so a
  // check that refuses a card's value names the line to correct.
  std::string project_file_shown;
  std::vector<int> card_lines;
  std::vector<std::string> card_texts;
  // Cards the reader does not know and let pass (stored project files may
  // carry cards of other tools): "line 12: OLD_CARD", for the summary.
  std::vector<std::string> unknown_cards;
  // Cards given twice, one message per pair, said at set-up on the console
  // and in the summary: with the same value (a warning; the repeat is not
  // read), and with two values (an error; set-up refuses the run).
  std::vector<std::string> repeated_cards;
  std::vector<std::string> conflicting_cards;
  // Every value a file card that may stand on several lines was given (its
  // field keeps the last), by card id: each is a file the run reads.
  std::vector<std::pair<int, std::string>> repeated_file_values;
  std::string optimize;
  int optimize_on = 0;
  int calib_comp_data = 0;  // 0 DAILY, 1 EVENT, 2 not given
  std::string calib_obs_data;
  int calib_obj_func = 0;  // 0 RMSE, 1 HMLE, 2 not given
  std::string analyzers;
  int analyzers_on = 0;
  std::string time_series_file;  // the last one given
  std::string elev_series_file;
  std::string replace_params;
  std::string replace_vals;
  int replace_line = 0;
  std::string output_folder;   // cards output_folder, replace_folder
  std::string project_folder;  // cards project_folder, project_path
  int num_threads = 0;

  // ---- Live plotting window (stored only) ----
  int xwindows = 0;
  int xrain = 0;
  int xgwrecharge = 0;
  int xdepth = 0;
  int xinfdep = 0;
  int xsurf = 0;
  int xchan = 0;
  int xbig = 0;
  int x_freq = 0;
  int xwin_width = 0;
  int xwin_height = 0;

  file_handle spare_file;  // never opened; closed by the destructor
};

struct sediment_options {
  int erosion_on = 0;
  int erosion_method = 0;
  int adjust_channel_bed = 0;
  double water_temp = 0.0;
  double viscosity_term = 0.0;
  int num_sed_classes = 0;
  int net_sed_volume_on = 0;
  int vol_sed_susp_on = 0;
  int max_sed_flux_on = 0;
  // vol_sed_susp, max_sed_flux, net_sed_volume, outlet_sed_flux, outlet_sed_tss, out_tss_loc
  std::array<std::string, 6> output_names;
  std::array<file_handle, 6> output_files;
};

// The overland sediment record; exists only when soil erosion is on. Class
// arrays run over the size classes 1..num_sed_classes, cell arrays over the
// cells 1..N; index 0 carries no value.
struct ov_sed {
  std::array<double, 7> step_totals{};  // [0] is the sediment outflow of the step
  // Per class, from the SEDIMENTS table.
  array1d<double> spec_grav;
  array1d<double> part_diam;
  array1d<double> f_bind;
  std::vector<std::string> output_filename;
  std::vector<file_handle> class_output_files;  // one output file per class
  // Per cell: columns 1 to 8 of the SOIL_EROSION_PROPS table.
  array1d<double> tc_coeff, tc_exp, tc_crit, splash_K, detach_coef, detach_exp, detach_crit, sed_K;
  array3d<double> sed_fract;  // [cell][class][4]; entry 1 holds the class fraction
  array3d<double> vol_sed;    // [cell][class][4]
  array2d<double> sand_vol_deposited_lakebank;  // [lake][cell], with channel lakes
  array1d<double> qsx, qsy;
  array1d<double> ov_qsmax_total;  // with max_sed_flux
  array2d<double> ov_qsmax;        // [cell][class], with max_sed_flux
  array2d<double> ov_qsvol, ov_qsconc;  // [cell][class]
  array1d<double> ov_conc;
  array2d<double> tot_sed;     // [class][4]
  array1d<double> ov_net_sed;  // with net_sed_volume
  array1d<int> sed_class;
};
