// The soil-moisture hot start: the surface water content of every cell read
// from a map (card read_sm_hotstart) into the moisture of the chosen
// infiltration method, then the method's state from the state file beside
// the map (soil_hot_state.h).
#include "input/mapping_tables.h"
#include "input/setup_notice.h"
#include "base/file_handle.h"
#include "subsurface/infiltration_methods.h"
#include "subsurface/subsurface_setup_view.h"
#include "subsurface/richards_curves.h"
#include "subsurface/soil_hot_state.h"
#include "subsurface/soil_setup.h"
#include "input/cell_maps.h"

void load_sm_hotstart(const subsurface_setup_view& v) {
  if (!v.project.read_sm_hotstart_on || !v.soil.surf_theta) return;
  file_handle& file = v.read_sm_hotstart_file;
  if (!file.is_open()) return;  // the opening has stored its failure
  const std::string& name = v.project.read_sm_hotstart;
  setup_notice(notices_of(v), "reading soil moisture hotstart map from file: %s\n", name.c_str());
  if (!read_cell_map(v.grid, v.map_header, file, name, cell_output(v.soil.surf_theta))) return;
  if (!check_cell_values(v.grid, cell_output(v.soil.surf_theta), "hot-start water content",
                         map_source("READ_SM_HOTSTART", name), 0.0, 1.0))
    return;
  const int n = v.grid.num_cells;
  if (v.soil.infil->hot_start)
    for (int i = 1; i <= n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      v.soil.infil->hot_start(v, k, v.soil.surf_theta[k]);
    }
  // What the map cannot describe comes from the state file beside it, over
  // what the map gave.
  load_soil_hot_state(v, name);
}

void green_ampt_hot_start(const subsurface_setup_view& v, std::size_t cell, double theta) {
  v.soil.theta_init[cell] = theta;
}

void redistribution_hot_start(const subsurface_setup_view& v, std::size_t cell, double theta) {
  v.soil.theta_init[cell] = v.soil.theta_wet[cell] = v.soil.theta_top[cell] = theta;
}

void layered_hot_start(const subsurface_setup_view& v, std::size_t cell, double theta) {
  v.soil.THETA_ML[cell][1] = theta;
}

void richards_hot_start(const subsurface_setup_view& v, std::size_t cell, double theta) {
  if (!v.soil.THETA) return;
  v.soil.THETA[cell][1] = theta;
  head_from_theta(v.soil, static_cast<int>(cell), 1, v.project.richards_c_option);
}
