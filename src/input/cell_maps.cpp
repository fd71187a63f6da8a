/*
 * Fills per-cell arrays from real raster maps and tests the values for finiteness and range.
 * Reading and testing are separate calls, so a caller has to run the check after a successful
 * read. The source texts built here fit the check's message, and a refused value is printed and
 * reported before false is returned.
 */
#include "input/cell_maps.h"

#include <algorithm>
#include <cmath>

#include "input/grid_record.h"
#include "input/grid_setup.h"
#include "input/raster_map.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/text_format.h"

void stop_cell_input(const std::string& explanation, const std::string& file_name) {
  print_message(summary_log, explanation);
  error_record.set(own_message_code, {}, file_name);
  report_error(error_record);
}

std::string map_source(const std::string& card, const std::string& file_name) {
  return "the map " + file_name + " (card " + card + ")";
}

std::string table_source(const std::string& table, const std::string& mapping_table) {
  return "the " + table + " table of the mapping table file " + mapping_table;
}

bool read_cell_map(const grid_record& grid, raster_header& header, file_handle& file, const std::string& file_name,
                   std::span<double> values, bool keep_open) {
  const bool ok = read_grid_map(grid, header, file, file_name, map_kind_real, values, {}, {});
  // The result is kept first, so the file is closed after a failed read too.
  if (!keep_open) close_file_handle(file);
  return ok;
}

bool check_cell_values(const grid_record& grid, std::span<const double> values, const char* quantity,
                       const std::string& source, double low, double high) {
  // Slot 0 is unused, hence the minus one. An empty span gives -1, so the loop is skipped and the
  // check passes.
  const int n = std::min<int>(grid.num_cells, static_cast<int>(values.size()) - 1);
  for (int i = 1; i <= n; ++i) {
    const double v = values[static_cast<std::size_t>(i)];
    if (std::isfinite(v) && v >= low && v <= high) continue;
    std::string text = format_text("\nThe %s of %s is %g", quantity, cell_label(grid, i).c_str(), v);
    if (std::isfinite(v))
      text += format_text(", outside the range %g to %g.\n", low, high);
    else
      text += ", which is not a number.\n";
    text += "It was read from " + source + ".  TORVA terminating.\n";
    stop_cell_input(text);
    return false;
  }
  return true;
}
