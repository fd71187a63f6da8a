// subsurface_setup_view: what the set-up readers of the soil and the aquifer
// (soil parameters, Richards soils, the soil hot start, the aquifer's maps,
// boundaries and wells) work on. The driver builds it
// (run/subsurface_setup_view_of.h).
#pragma once

#include <vector>

#include "input/grid_record.h"
#include "input/input_record.h"
#include "input/input_view.h"
#include "output/run_files.h"
#include "base/cards.h"
#include "base/run_clock.h"
#include "base/run_control.h"
#include "subsurface/groundwater_record.h"
#include "subsurface/soil_record.h"
#include "surface/overland_record.h"

struct subsurface_setup_view {
  soil_record& soil;
  groundwater_record& groundwater;
  // The soil and aquifer maps are read by input/'s shared raster and
  // mapping-table readers (tables_of), which leave each map's header in the
  // grid's map_header; the first mapping table read loads the time-series
  // index (the wells' pumping series among them).
  raster_header& map_header;
  std::vector<time_series_index_entry>& time_series_index;
  int& time_series_index_loaded;
  // The soil type map is read into the grid's zeroed scratch grid, then
  // copied onto the cells.
  array2d<int>& data;
  // The set-up maps and files are opened where no card opened them, read
  // and closed (run files): the soil parameters' and evapotranspiration
  // maps, the moisture, soil type and layer files, the area reduction, the
  // water table and aquifer bottom, the soil hot start, the aquifer's
  // boundary, conductivity and porosity maps, the well locations.
  file_handle& conductivity_file;
  file_handle& capillary_file;
  file_handle& porosity_file;
  file_handle& pore_index_file;
  file_handle& residual_sat_file;
  file_handle& albedo_file;
  file_handle& vheight_file;
  file_handle& tcoeff_file;
  file_handle& canopy_file;
  file_handle& wilting_point_file;
  file_handle& moisture_file;
  file_handle& soil_type_map_file;
  file_handle& soil_layer_input_file_file;
  file_handle& area_reduction_file;
  file_handle& water_table_file;
  file_handle& aquifer_bottom_file;
  file_handle& read_sm_hotstart_file;
  file_handle& gw_boundfile_file;
  file_handle& gw_hycond_map_file;
  file_handle& gw_porosity_map_file;
  file_handle& out_well_location_file;
  // A water table without the groundwater model puts the aquifer bottom
  // 0.1 m below it, and the Richards columns take that depth from the card.
  double& aquifer_delta_z;
  const grid_record& grid;    // the mask and the cell count the maps are read onto
  const input_record& input;  // the mapping table's checklist
  const run_files& files;     // the summary file the set-up notices go to
  const run_control& control;
  const run_clock& clock;
  const overland_record& overland;  // the ground elevation
  const project_cards& project;
  const general_cards& general;
};

// Where the set-up notices go.
inline notice_target notices_of(const subsurface_setup_view& v) { return {v.control, v.files.summary_file}; }
// The shared table and map readers' view, bound from the set-up's.
inline input_view tables_of(const subsurface_setup_view& v) {
  return {v.map_header, v.time_series_index, v.time_series_index_loaded, v.grid, v.input, notices_of(v)};
}
