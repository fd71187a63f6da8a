#include "subsurface/soil_checks.h"
#include "run/text_format.h"
#include "input/grid_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "input/raster_map.h"
#include "run/error_record.h"
#include "run/file_handle.h"
#include "run/model_state.h"
#include "surface/overland_inputs.h"

void stop_soil_setup(const std::string& explanation) {
  print_message(summary_log, explanation);
  error_record.set(own_message_code);
  report_error(error_record);
}

bool read_soil_map_second(model_state& ms, file_handle& file, const std::string& name, std::span<double> values) {
  const bool ok = read_grid_map(ms, file, name, map_kind_real_second, int_grid_ref(ms.mask), {}, values, {});
  close_file_handle(file);
  return ok;
}

bool soil_table_present(const model_state& ms, int checklist_entry) {
  return ms.project.mapping_table_on != 0 &&
         ms.mapping_table_presence[static_cast<std::size_t>(checklist_entry)] != 0;
}

bool check_conductivity_values(const model_state& ms, std::span<const double> values, const std::string& source,
                               double low, double high) {
  const int n = std::min<int>(ms.num_cells, static_cast<int>(values.size()) - 1);
  for (int i = 1; i <= n; ++i) {
    const double v = values[static_cast<std::size_t>(i)];
    if (!std::isfinite(v) || v == 0.0 || (v >= low && v <= high)) continue;
    stop_soil_setup(format_text("\nThe saturated hydraulic conductivity of %s is %g cm/h, outside the range %g to %g "
                                "cm/h of soils (or 0 for ground that takes no water).\nIt was read from ",
                                cell_label(ms, i).c_str(), v, low, high) +
                    source + "; is the map in another unit than cm/h?  TORVA terminating.\n");
    return false;
  }
  return true;
}
