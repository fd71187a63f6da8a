// The tables of the subsurface in the mapping table file: WELL_TABLE and the
// Richards soil tables.
#include <cmath>
#include <climits>

#include "input/mapping_table_assign.h"
#include "input/mapping_table_file.h"
#include "input/mapping_table_special.h"
#include "base/error_record.h"
#include "subsurface/soil_tables.h"
#include "subsurface/subsurface_setup_view.h"
#include "subsurface/richards_soil_table.h"
#include "subsurface/well_list.h"

namespace {

// A table value truncated toward zero, held inside the range of int.
int truncated(double value) {
  // Converting NaN or a value outside the range of int is undefined behaviour in C++, so both are
  // handled before the cast; 2.9 gives 2 and -2.9 gives -2.
  if (std::isnan(value)) return 0;
  const double t = std::trunc(value);
  if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(t);
}

}  // namespace

bool read_well_table(groundwater_record& groundwater, const input_view& v, const std::string& file_name) {
  const std::string table = mapping_card_text(mapping_card_well_table);
  if (!v.input.time_series_index_loaded && !read_time_series_index(v, file_name)) return false;
  int largest_cell = 0;
  if (!mask_ready(v.grid, "table " + table, largest_cell)) return false;
  mapping_file file;
  table_location loc;
  int count = 0;
  if (!open_table(file_name, mapping_card_well_table, file, loc, count) || !table_has_rows(file, loc, table, count)) return false;
  if (!skip_table_header(file)) return false;
  table_rows rows;
  // The rows are read before the map because the largest id found in them is passed to
  // load_index_map.
  if (!read_table_rows(file, mapping_card_well_table, count, 3, rows)) return false;
  close_mapping_file(file);

  array2d<int> index_data;
  if (!load_index_map(v, loc.map_file, rows.largest_id, true, index_data, true)) return false;
  if (!wells_inside_mask(index_data, v.grid.mask, v.grid.rows, v.grid.cols, loc.map_file)) return false;
  std::vector<well_entry> well_table = well_table_entries(rows);
  build_well_list(groundwater, well_table, index_data, v.grid.mask, v.grid.rows, v.grid.cols);
  return true;
}

std::vector<well_entry> well_table_entries(const table_rows& rows) {
  std::vector<well_entry> entries;
  for (int r = 0; r < rows.count(); ++r) {
    const double first = rows.value(r, 1);
    const double second = rows.value(r, 2);
    well_entry entry;
    entry.cell_or_id = rows.ids[static_cast<std::size_t>(r)];
    entry.series_flag = truncated(first);
    // The test is on the value as read, before truncation. A row with 0 and -0.5 gives a constant
    // rate of -0.5 and series 0; a row with 2 and 3 gives flag 2, rate 0 and series 3.
    entry.rate = first == 0.0 ? second : 0.0;
    entry.series_index = first == 0.0 ? 0 : truncated(second);
    entries.push_back(entry);
  }
  return entries;
}

int read_richards_soil_maps(const subsurface_setup_view& v, const std::string& file_name, int soil_curve, std::span<int> soil_type) {
  mapping_file file;
  if (!open_table_file(file, file_name)) return -1;
  // The table file must stay open from here to the last line: read_richards_soil_table reads on
  // from this position, while the map has a handle of its own.
  const table_location loc = locate_table(file, richards_table_card(soil_curve));
  // Without the card or without a declared map the name stays empty and goes through the same open
  // below as a declared one.
  const std::string map_file = loc.card_found && loc.map_declared ? loc.map_file : std::string();
  file_handle map;
  if (!open_file_handle(map, map_file, "r")) {
    report_code(err_richards_soil_map, {}, map_file);
    return -1;
  }
  // The outcome is held until the map is closed, so a failed read does not leave that handle open.
  const bool read = read_grid_map(v.grid, v.map_header, map, map_file, map_kind_category, {}, {}, soil_type);
  close_file_handle(map);
  if (!read) return -1;
  // The file stands after the table's card line.
  return read_richards_soil_table(v, file.handle, soil_curve, soil_type, file.name, file.line_number);
}
