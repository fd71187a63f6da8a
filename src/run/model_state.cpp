/*
 * Sets up a run's record and takes it down again. The constructor fills in the process table, the
 * exchange slots and the card defaults. One list of file handles then serves three passes, which
 * check, close and free the files, so all three cover the same files in the same order. Taking the
 * record down also empties series and replacement lists that belong to no record, so destroying
 * one record clears them for the whole program.
 */
#include "run/model_state.h"

#include <cstdio>

#include "calibration/analyzers.h"
#include "input/replace_values.h"
#include "input/time_series.h"
#include "base/error_record.h"
#include "run/exchange_steps.h"
#include "base/process_verbs.h"
#include "base/run_record.h"
#include "run/run_simulation.h"
#include "run/process_table.h"
#include "run/cards.h"

model_state::model_state() {
  processes = process_table();
  install_exchange_slots(*this);
  init_sediment_options(sed_options);
  init_project_cards(project);
  init_general_cards(general);
}

// The body runs before any member or base record is destroyed, so the frees can still reach the
// whole record.
model_state::~model_state() { free_model_state(*this); }

std::unique_ptr<model_state> init_model_state() { return std::make_unique<model_state>(); }

namespace {

// Every file handle member, in the order the run's files are closed; the
// summary file comes among the last.
template <class F>
void for_each_file_handle(model_state& ms, F&& fn) {
  // A new single file handle has to be added here, or it is neither checked, closed nor freed by
  // the passes below. The last entry is not a member of the record but a handle shared by the
  // program.
  file_handle* handles[] = {
      &ms.elevation_file, &ms.watershed_mask_file, &ms.soil_type_map_file, &ms.precip_file_file,
      &ms.moisture_file, &ms.roughness_file, &ms.conductivity_file, &ms.contam_map_file,
      &ms.capillary_file, &ms.porosity_file, &ms.pore_index_file, &ms.residual_sat_file,
      &ms.storage_capacity_file, &ms.interception_coeff_file, &ms.reten_depth_file,
      &ms.in_hyd_location_file, &ms.in_gwflux_location_file, &ms.superlink_node_location_file,
      &ms.superlink_junc_location_file, &ms.superlink_junc_flow_file, &ms.superlink_node_flow_file,
      &ms.hmet_file, &ms.albedo_file, &ms.vheight_file, &ms.tcoeff_file, &ms.canopy_file,
      &ms.wilting_point_file, &ms.in_sed_loc_file, &ms.stream_cell_file, &ms.dike_map_file,
      &ms.lowspot_file_file, &ms.overland_lake_map_file, &ms.overland_lake_file_file,
      &ms.chan_hotstart_in_file, &ms.sacramento_file, &ms.water_table_file, &ms.end_output_file_1,
      &ms.end_output_file_2, &ms.end_output_file_3, &ms.aquifer_bottom_file, &ms.virn_exchange_file,
      &ms.out_hyd_location_file, &ms.out_gwflux_location_file, &ms.out_dep_location_file,
      &ms.out_con_location_file, &ms.out_mass_location_file, &ms.in_theta_location_file,
      &ms.out_theta_location_file, &ms.soil_layer_input_file_file, &ms.sed_location_out_file,
      &ms.optimize_file, &ms.out_well_location_file, &ms.chan_output_file, &ms.sig_outlet_hydro_file,
      &ms.lake_output_file, &ms.chan_depth_file, &ms.chan_discharge_file, &ms.chan_velocity_file,
      &ms.chan_stage_file, &ms.chan_sed_flux_file, &ms.storm_sewer_file, &ms.grid_pipe_file,
      &ms.channel_input_file, &ms.channel_input2_file, &ms.explic_hotstart_file,
      &ms.chan_hotstart_out_file_1, &ms.chan_hotstart_out_file_2, &ms.outlet_hydro_file,
      &ms.kep_hydro_file, &ms.out_hyd_readback_file, &ms.chan_point_input_file,
      &ms.chan_con_output_file, &ms.fyssi_file, &ms.bed_elevation_file, &ms.gw_boundfile_file,
      &ms.gw_hycond_map_file, &ms.gw_fluxboundtable_file, &ms.gw_porosity_map_file,
      &ms.gw_well_level_file, &ms.maskmap_file, &ms.evap_out_file, &ms.virn_exchange_out_file,
      &ms.rux_summary_file, &ms.area_reduction_file, &ms.flood_stream_file, &ms.init_snow_file,
      &ms.ov_init_depth_file, &ms.write_ov_hotstart_file, &ms.read_sm_hotstart_file,
      &ms.write_sm_hotstart_file, &ms.pipe_head_file, &ms.pipe_tile_file, &ms.pipe_flow_file,
      &ms.total_chan_n_file, &ms.total_chan_p_file, &ms.total_chan_kn_file, &superlink_flows_file,
  };
  for (file_handle* h : handles) fn(*h);
  // These groups are walked as they stand at the time of the call, so handles added to them during
  // set-up need no entry in the list above.
  for (file_handle& h : ms.dataset_files) fn(h);
  for (file_handle& h : ms.out_hyd_conc_files) fn(h);
  for (file_handle& h : ms.out_hyd_mass_files) fn(h);
  // The segment record is null unless it was set up, and its output handle lives inside it.
  if (ms.q5_segments) fn(ms.q5_segments->output);
  // The summary comes last, so it is still open while the files before it are handled.
  fn(ms.summary_file);
}

}  // namespace

bool check_model_files(model_state& ms, bool flush) {
  bool ok = true;
  // The check stands to the left of the && so that it runs for every handle. The other way round,
  // the first failure would skip the check and the flush of the files after it.
  for_each_file_handle(ms, [&ok, flush](file_handle& h) { ok = check_written(h, flush) && ok; });
  return ok;
}

void close_model_files(model_state& ms) {
  for_each_file_handle(ms, [](file_handle& h) { close_file_handle(h); });
}

// The order matters towards the end: the file pass reaches into q5_segments for its output handle,
// so that record is released only afterwards.
void free_model_state(model_state& ms) {
  // The analyzers' report files close with the run.
  free_analyzers(ms);
  ms.ov_sediment.reset();
  // The run's time and elevation series and replacement pairs go with it.
  free_time_series_list();
  free_elev_series_list();
  free_replace_list();
  free_project_cards(ms.project);
  close_sediment_files(ms.sed_options);
  for_each_file_handle(ms, [](file_handle& h) { free_file_handle(h); });
  ms.q5_segments.reset();
  // The global log pointer is cleared once the summary file has been freed, so it does not outlive
  // the run's files.
  summary_log = nullptr;
}
