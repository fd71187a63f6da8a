/*
 * Gives the soil set-up readers a common way to stop the run, read a real map, look up a mapping
 * table and reject conductivities that suggest a wrong unit.
 */
#include "subsurface/soil_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "input/grid_record.h"
#include "input/grid_setup.h"
#include "input/input_record.h"
#include "input/raster_map.h"
#include "base/cards.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/text_format.h"

void stop_soil_setup(const std::string& explanation) {
  print_message(summary_log, explanation);
  error_record.set(own_message_code);
  report_error(error_record);
}

bool read_soil_map_second(const grid_record& grid, raster_header& header, file_handle& file, const std::string& name,
                          std::span<double> values) {
  // The result is kept so that the file is closed whether or not the map could be read.
  const bool ok = read_grid_map(grid, header, file, name, map_kind_real_second, {}, values, {});
  close_file_handle(file);
  return ok;
}

bool soil_table_present(const project_cards& project, const input_record& input, int checklist_entry) {
  return project.mapping_table_on != 0 && input.mapping_table_presence[static_cast<std::size_t>(checklist_entry)] != 0;
}

bool check_conductivity_values(const grid_record& grid, std::span<const double> values, const std::string& source,
                               double low, double high) {
  // Cell values start at index 1, so the last usable index is size - 1; an empty span gives -1 and
  // passes unchecked.
  const int n = std::min<int>(grid.num_cells, static_cast<int>(values.size()) - 1);
  for (int i = 1; i <= n; ++i) {
    const double v = values[static_cast<std::size_t>(i)];
    // Values that are not finite are passed over here. With a range of 0.01 to 100, 0 passes while
    // 250 and -1 stop the run at that cell.
    if (!std::isfinite(v) || v == 0.0 || (v >= low && v <= high)) continue;
    stop_soil_setup(format_text("\nThe saturated hydraulic conductivity of %s is %g cm/h, outside the range %g to %g "
                                "cm/h of soils (or 0 for ground that takes no water).\nIt was read from ",
                                cell_label(grid, i).c_str(), v, low, high) +
                    source + "; is the map in another unit than cm/h?  TORVA terminating.\n");
    return false;
  }
  return true;
}
