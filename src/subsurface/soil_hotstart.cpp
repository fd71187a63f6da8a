// The soil-moisture hot start: the surface water content of every cell read
// from a map (card read_sm_hotstart) into the moisture of the chosen
// infiltration method.
#include "input/mapping_tables.h"
#include "input/setup_notice.h"
#include "base/file_handle.h"
#include "subsurface/subsurface_setup_view.h"
#include "subsurface/richards_curves.h"
#include "subsurface/soil_setup.h"
#include "input/cell_maps.h"

void load_sm_hotstart(const subsurface_setup_view& v) {
  if (!v.project.read_sm_hotstart_on || !v.soil.surf_theta) return;
  file_handle& file = v.files.read_sm_hotstart_file;
  if (!file.is_open()) return;  // the opening has stored its failure
  const std::string& name = v.project.read_sm_hotstart;
  setup_notice(notices_of(v), "reading soil moisture hotstart map from file: %s\n", name.c_str());
  if (!read_cell_map(v.grid, file, name, cell_output(v.soil.surf_theta))) return;
  if (!check_cell_values(v.grid, cell_output(v.soil.surf_theta), "hot-start water content",
                         map_source("READ_SM_HOTSTART", name), 0.0, 1.0))
    return;
  const int n = v.grid.num_cells;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double theta = v.soil.surf_theta[k];
    if (v.soil.infil_green_ampt) {
      v.soil.theta_init[k] = theta;
    } else if (v.soil.infil_redist) {
      v.soil.theta_init[k] = v.soil.theta_wet[k] = v.soil.theta_top[k] = theta;
    } else if (v.soil.infil_layered) {
      v.soil.THETA_ML[k][1] = theta;
    } else if (v.soil.infil_richards && v.soil.THETA) {
      v.soil.THETA[k][1] = theta;
      head_from_theta(v.soil, i, 1, v.project.richards_c_option);
    }
  }
}
