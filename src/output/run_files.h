// run_files: every input and output file of a run, one handle per card that
// names a file (member = card name + "_file"), and the handles of files that
// no card names, by their role. Opened at set-up by open_run_files and by the
// readers that own them; all are closed at the end of the run.
#pragma once

#include <array>

#include "output/map_quantity.h"
#include "base/file_handle.h"

struct run_files {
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
  std::array<file_handle, map_quantity_count> dataset_files;  // gridded data-set outputs, by map quantity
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
};
