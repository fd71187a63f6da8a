// Names of the numbered error codes that the sites store (base/error_record.h),
// and of the readers' refusals (reader_msg); their messages are the rows of
// the message tables (base/error_messages.cpp).
#pragma once

enum error_code : int {
  err_project_not_found = 3,
  err_file_open = 4,
  err_manning_and_roughness = 6,
  err_penman_and_deardorff = 7,
  err_two_hydromet_formats = 8,
  err_no_et_method = 9,
  err_two_rain_sources = 10,
  err_no_precipitation = 11,
  err_long_term_no_redistribution = 20,
  err_no_albedo = 21,
  err_no_vegetation_height = 22,
  err_no_transmission_coeff = 23,
  err_no_canopy_resistance = 24,
  err_no_wilting_point = 25,
  err_no_aquifer_delta_z = 32,
  err_implicit_channel = 35,
  err_gw_porosity_twice = 38,
  warn_gw_porosity_none = 39,
  err_gw_hycond_twice = 40,
  warn_gw_hycond_none = 41,
  err_gw_and_sacramento = 42,
  err_rux_no_model = 43,
  err_rux_event_num_missing = 44,
  err_rux_groundwater = 45,
  err_virn_without_rux = 46,
  err_theta_location_output = 48,
  err_concentration_location_output = 49,
  err_depth_location_output = 50,
  err_hydrograph_location_output = 51,
  err_zero_time_step = 52,
  warn_no_hydrograph_step = 55,
  err_no_outlet_slope = 56,
  err_no_latitude_longitude = 57,
  err_no_gmt_offset = 58,
  err_output_file_open = 59,
  err_mapping_table_open = 64,
  err_index_map_open = 65,
  err_mapping_table_empty = 66,
  err_wetland_id_count = 67,
  err_too_many_wetlands = 68,
  err_contaminant_tables = 69,
  err_index_id_over_table = 71,
  err_map_rows_cols = 72,
  err_map_rows = 73,
  err_map_cols = 74,
  err_aq_env_open = 76,
  err_aq_env_header = 77,
  err_aq_env_id_over = 78,
  err_nutrients_card_first = 79,
  err_nutrient_file_open = 80,
  err_aq_env_map_open = 81,
  err_no_overland_boundary_table = 84,
  err_rating_curve_series_missing = 85,
  err_rating_curve_series_unknown = 86,
  err_release_series_missing = 87,
  err_release_series_unknown = 88,
  err_rule_curve_series_missing = 89,
  err_rule_curve_series_unknown = 90,
  err_sediment_class_count = 91,
  err_sediments_missing = 92,
  err_erosion_props_missing = 93,
  warn_q5_no_segments = 95,
  warn_q5_nothing_to_report = 96,
  err_q5_pair_segment = 97,
  err_q5_output_open = 98,
  err_too_many_superjunctions = 99,
  err_too_many_link_nodes = 100,
  err_too_many_superlinks = 101,
  err_radar_mapping = 102,
  err_calib_comp_data = 103,
  err_calib_obj_func = 104,
  err_stream_map_open = 115,
  err_stream_map_header = 116,
  err_stream_map_size = 117,
  err_stream_map_data = 118,
  err_grid_no_nutrient_table = 119,
  err_stream_no_nutrient_table = 120,
  err_culvert_no_convergence = 122,
  err_arch_culvert = 123,
  err_no_contaminants = 125,
  err_groundwater_table_setup = 126,
  err_head_bound_series = 127,
  err_pipe_below_aquifer = 131,
  err_richards_soil_map = 132,
  err_tile_exchange_not_a_number = 133,
  err_superlink_update = 134,
  err_observed_data_format = 135,
  err_linknode_interval = 160,
  warn_q5_fluxes_without_input = 161,
  err_file_not_written = 170,
  warn_channel_without_routing = 191,
  err_long_term_no_weather = 192,
};

// The refusals of the input readers, each printed with the fields its reader
// names (reader_text, base/error_record.h).
enum class reader_msg : int {
  card_value_refused,           // the value, the card, why
  card_lacks_value,             // the card, the range it allows in " (...)" or empty
  mapping_count_missing,        // the file, the line, the table's word
  mapping_count_refused,        // the file, the line, the word, the value, why
  mapping_concentration,        // the file, the line, the index, the keyword, the value, why
  mapping_row_value,            // the file, the line, the value's index, the id, the table, the value, why
  mapping_row_range,            // the file, the line, the value's index, the field, the id, the table, the value, the range
  mapping_row_short,            // the file, the line, the id, the table, the values read, the values taken
  mapping_row_long,             // the file, the line, the id, the table, the values taken, what follows
  mapping_line_missing,         // the file, the line, what belongs there, what stands there
  mapping_line_refused,         // the file, the line, why
  mapping_id_without_row,       // the index map, row, column, id, table, mapping file
  stream_mapping_count_refused, // the file, the line, the word, the value, why
  series_point_refused,         // the point line, the kind of series, its name, the file, why, the line
  parameter_list_count,         // the file, the line, the count found, why
  value_file_value,             // the file, the line, why
  value_file_long,              // the file, the line, the parameters, what follows
  value_file_short,             // the file, the lines read, the line asked for
  file_written_over_input,      // who writes, the name given, the file, who reads it
  file_written_twice,           // who writes first, who writes second, the name given, the file
  file_over_map_folder,         // who writes the file, the name given, the file, who makes the folder
  end_file_folder_unwritable,   // who writes the file, the name given, the folder, why
  card_never_written,           // the card, the file it names (a warning's text, without a line end)
  card_never_read,              // the card, the file it names (a warning's text, without a line end)
};
