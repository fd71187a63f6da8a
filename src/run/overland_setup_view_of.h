// The driver's builder of the overland set-up readers' view
// (surface/overland_setup_view.h).
#pragma once

#include "run/model_state.h"
#include "surface/overland_setup_view.h"

// Each set-up reader gets a view built for its own call (on_setup_view in run/overland_verbs.cpp),
// so a reader hands its results to the next one through the run, not through a shared view.
// Entries go by position; the run of bare ms entries must keep its count and place.
inline overland_setup_view view_of_overland_setup(model_state& ms) {
  return {ms,
          ms.oland_lake_mask,
          ms.oland_lake_new,
          ms.olakes,
          ms.olake_init_volume,
          ms.intercept_capacity,
          ms.intercept_coeff,
          ms.snow_present,
          ms.snow_swe,
          ms.init_snow_volume,
          ms.dike_map_file,
          ms.lowspot_file_file,
          ms.storage_capacity_file,
          ms.interception_coeff_file,
          ms.reten_depth_file,
          ms.roughness_file,
          ms.init_snow_file,
          ms.ov_init_depth_file,
          ms.overland_lake_map_file,
          ms.overland_lake_file_file,
          ms.map_header,
          ms.time_series_index,
          ms.time_series_index_loaded,
          ms,
          ms,
          ms,
          ms,
          ms,
          ms,
          ms,
          ms,
          ms.project};
}
