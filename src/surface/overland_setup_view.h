// overland_setup_view: what the set-up readers of the overland and the
// overland lakes work on: the dikes and low spots, the wetlands, the
// boundary cells, interception, retention and roughness, the starting water,
// the lake map and lake file, and the initial surface volume. The driver
// builds it (run/overland_setup_view_of.h).
#pragma once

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
  olake_record& olake;
  // Writes intercept_capacity and intercept_coeff, the canopy's per-cell
  // properties, read with the surface's; and snow_present when snow lies on
  // the ground at the start of a long-term run.
  precip_record& rainfall;
  // Writes snow_swe and init_snow_volume: the starting snow of a long-term
  // run is read with the surface's starting water.
  soil_record& soil;
  // Writes the header of the last map read (north .. header_cols): the maps
  // are read by the shared raster and mapping-table readers, which leave it
  // there.
  grid_record& grid;
  // Writes the time-series index, which the first mapping table read loads.
  input_record& input;
  // Opens and closes the set-up maps and files (dike map, low spots, lake
  // map and lake file, the property maps, the starting snow); the overland
  // hot-start map stays open for the end-of-run summary to close.
  run_files& files;
  const run_control& control;  // long_term; where the notices go
  const run_clock& clock;      // the cell size
  const project_cards& project;
};

// Where the set-up notices go.
inline notice_target notices_of(const overland_setup_view& v) { return {v.control, v.files.summary_file}; }
// The shared table and map readers' view, bound from the set-up's.
inline input_view tables_of(const overland_setup_view& v) { return {v.grid, v.input, notices_of(v)}; }
