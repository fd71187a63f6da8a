// The soil-moisture hot start: the surface water content of every cell read
// from a map (card read_sm_hotstart) into the moisture of the chosen
// infiltration method.
#include "input/mapping_tables.h"
#include "input/setup_notice.h"
#include "run/file_handle.h"
#include "run/model_state.h"
#include "subsurface/richards_curves.h"
#include "subsurface/soil_setup.h"
#include "surface/overland_inputs.h"

void load_sm_hotstart(model_state& ms) {
  if (!ms.project.read_sm_hotstart_on || !ms.surf_theta) return;
  file_handle& file = ms.read_sm_hotstart_file;
  if (!file.is_open()) return;  // the opening has stored its failure
  const std::string& name = ms.project.read_sm_hotstart;
  setup_notice(ms, "reading soil moisture hotstart map from file: %s\n", name.c_str());
  if (!read_cell_map(ms, file, name, cell_output(ms.surf_theta))) return;
  if (!check_cell_values(ms, cell_output(ms.surf_theta), "hot-start water content",
                         map_source("READ_SM_HOTSTART", name), 0.0, 1.0))
    return;
  const int n = ms.num_cells;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double theta = ms.surf_theta[k];
    if (ms.infil_green_ampt) {
      ms.theta_init[k] = theta;
    } else if (ms.infil_redist) {
      ms.theta_init[k] = ms.theta_wet[k] = ms.theta_top[k] = theta;
    } else if (ms.infil_layered) {
      ms.THETA_ML[k][1] = theta;
    } else if (ms.infil_richards && ms.THETA) {
      ms.THETA[k][1] = theta;
      head_from_theta(ms, i, 1, ms.project.richards_c_option);
    }
  }
}
