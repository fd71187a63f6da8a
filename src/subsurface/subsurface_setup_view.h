// subsurface_setup_view: what the set-up readers of the soil and the aquifer
// (soil parameters, Richards soils, the soil hot start, the aquifer's maps,
// boundaries and wells) work on. The driver builds it
// (run/subsurface_setup_view_of.h).
#pragma once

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
  // Writes the header of the last map read (north .. header_cols) and the
  // scratch grid `data`: the soil and aquifer maps are read by the shared
  // raster and mapping-table readers, which leave them there.
  grid_record& grid;
  // Writes the time-series index, which the first mapping table read loads
  // (the wells' pumping series among them).
  input_record& input;
  // Closes the set-up maps once they are read (soil types, moisture, water
  // table, aquifer bottom and the aquifer's own maps); whole, as the soil
  // parameters' table names each map's handle as a member of it.
  run_files& files;
  // A water table without the groundwater model puts the aquifer bottom
  // 0.1 m below it, and the Richards columns take that depth from the card.
  double& aquifer_delta_z;
  const run_control& control;
  const run_clock& clock;
  const overland_record& overland;  // the ground elevation
  const project_cards& project;
  const general_cards& general;
};

// Where the set-up notices go.
inline notice_target notices_of(const subsurface_setup_view& v) { return {v.control, v.files.summary_file}; }
// The shared table and map readers' view, bound from the set-up's.
inline input_view tables_of(const subsurface_setup_view& v) { return {v.grid, v.input, notices_of(v)}; }
