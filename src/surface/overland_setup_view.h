// overland_setup_view: what the set-up readers of the overland and the
// overland lakes work on: the dikes and low spots, the wetlands, the
// boundary cells, interception, retention and roughness, the starting water,
// the lake map and lake file, and the initial surface volume. The driver
// builds it (run/overland_setup_view_of.h).
#pragma once

#include <vector>

#include "input/grid_record.h"
#include "input/input_record.h"
#include "input/input_view.h"
#include "output/run_files.h"
#include "base/cards.h"
#include "base/run_clock.h"
#include "base/run_control.h"
#include "subsurface/soil_record.h"
#include "surface/olake_record.h"
#include "surface/overland_record.h"
#include "surface/precip_record.h"

struct overland_setup_view {
  overland_record& overland;
  // The overland lakes' map and file are read here: the lake of each cell at
  // the start and now (oland_lake_mask, oland_lake_new), each lake's level
  // and cells (olakes), and the lakes' water at the start (olake_init_volume,
  // with the surface's initial volume). The rest of the record is read only.
  array1d<int>& oland_lake_mask;
  array1d<int>& oland_lake_new;
  std::vector<olake_data>& olakes;
  double& olake_init_volume;
  // The canopy's per-cell properties are read with the surface's, and
  // snow_present is set when snow lies on the ground at the start of a
  // long-term run (precipitation record).
  array1d<double>& intercept_capacity;
  array1d<double>& intercept_coeff;
  int& snow_present;
  // The starting snow of a long-term run is read with the surface's
  // starting water (soil record).
  array1d<double>& snow_swe;
  double& init_snow_volume;
  // The set-up maps and files are opened, read and closed here; the
  // overland hot-start map stays open for the end-of-run summary to close.
  file_handle& dike_map_file;
  file_handle& lowspot_file_file;
  file_handle& storage_capacity_file;
  file_handle& interception_coeff_file;
  file_handle& reten_depth_file;
  file_handle& roughness_file;
  file_handle& init_snow_file;
  file_handle& ov_init_depth_file;
  file_handle& overland_lake_map_file;
  file_handle& overland_lake_file_file;
  // input/'s shared readers, which the set-up calls through their view
  // (tables_of): each map read leaves its header in the grid's map_header,
  // the first mapping table read loads the time-series index (input).
  raster_header& map_header;
  std::vector<time_series_index_entry>& time_series_index;
  int& time_series_index_loaded;
  const olake_record& olake;
  const grid_record& grid;  // the mask and the cell count the maps are read onto
  const input_record& input;  // the mapping table's checklist
  const precip_record& rainfall;
  const soil_record& soil;
  const run_files& files;
  const run_control& control;  // long_term; where the notices go
  const run_clock& clock;      // the cell size
  const project_cards& project;
};

// Where the set-up notices go.
inline notice_target notices_of(const overland_setup_view& v) { return {v.control, v.files.summary_file}; }
// The shared table and map readers' view, bound from the set-up's.
inline input_view tables_of(const overland_setup_view& v) {
  return {v.map_header, v.time_series_index, v.time_series_index_loaded, v.grid, v.input, notices_of(v)};
}
