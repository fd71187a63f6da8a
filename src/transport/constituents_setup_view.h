// constituents_setup_view: what the set-up readers of the contaminants and
// the nutrients (the contaminant table and load map, the aquatic
// environment, the nutrient parts and their tables and maps) work on. The
// driver builds it (run/constituents_setup_view_of.h).
#pragma once

#include <vector>

#include "channel/channel_record.h"
#include "input/grid_record.h"
#include "input/input_record.h"
#include "input/input_view.h"
#include "output/run_files.h"
#include "base/cards.h"
#include "base/run_control.h"
#include "subsurface/soil_record.h"
#include "surface/overland_record.h"
#include "transport/constituents_record.h"
#include "transport/sediment_record.h"

struct constituents_setup_view {
  constituents_record& constituents;
  // The soil column's top layer depth is settled from the depth cards, and
  // its moisture profile THETA made for the constituent layers (empty when
  // the infiltration method keeps none); the nutrient soil part links to
  // THETA's rows (soil record).
  double& top_layer_depth;
  array2d<double>& THETA;
  // The load map, the aquatic environment's index map and the nutrient maps
  // are read by input/'s shared raster and mapping-table readers, which
  // leave each map's header in the grid's map_header; the first mapping
  // table read loads the time-series index (input).
  raster_header& map_header;
  std::vector<time_series_index_entry>& time_series_index;
  int& time_series_index_loaded;
  const grid_record& grid;  // the mask and the cell count the maps are read onto
  const input_record& input;  // the mapping and stream tables' checklists
  const soil_record& soil;
  const run_files& files;  // the summary file the set-up notices go to
  const run_control& control;
  const overland_record& overland;  // the surface depths the nutrient masses start from
  const channel_record& channel;    // the network and lakes the stream and lake parts follow
  const sediment_record& sediment;  // the size classes of the sediment-bound constituents
  const project_cards& project;
  const general_cards& general;
};

// Where the set-up notices go.
inline notice_target notices_of(const constituents_setup_view& v) { return {v.control, v.files.summary_file}; }
// The shared table and map readers' view, bound from the set-up's.
inline input_view tables_of(const constituents_setup_view& v) {
  return {v.map_header, v.time_series_index, v.time_series_index_loaded, v.grid, v.input, notices_of(v)};
}
