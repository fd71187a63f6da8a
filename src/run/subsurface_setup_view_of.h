// The driver's builder of the subsurface set-up readers' view
// (subsurface/subsurface_setup_view.h).
#pragma once

#include "run/model_state.h"
#include "subsurface/subsurface_setup_view.h"

// Gathers the run's input files, map header and time-series index beside the run's record, so that
// the soil parameters, the soil moisture hot start and the groundwater set-up are read through one
// kind of view, built afresh for each of those steps.
inline subsurface_setup_view view_of_subsurface_setup(model_state& ms) {
  // The order is the only link between a file and its slot: two neighbours of one type, if
  // exchanged, would still compile.
  return {ms,
          ms,
          ms.map_header,
          ms.time_series_index,
          ms.time_series_index_loaded,
          ms.data,
          ms.conductivity_file,
          ms.capillary_file,
          ms.porosity_file,
          ms.pore_index_file,
          ms.residual_sat_file,
          ms.albedo_file,
          ms.vheight_file,
          ms.tcoeff_file,
          ms.canopy_file,
          ms.wilting_point_file,
          ms.moisture_file,
          ms.soil_type_map_file,
          ms.soil_layer_input_file_file,
          ms.area_reduction_file,
          ms.water_table_file,
          ms.aquifer_bottom_file,
          ms.read_sm_hotstart_file,
          ms.gw_boundfile_file,
          ms.gw_hycond_map_file,
          ms.gw_porosity_map_file,
          ms.out_well_location_file,
          ms.project.aquifer_delta_z,
          ms, ms, ms, ms, ms, ms, ms.project, ms.general};
}
