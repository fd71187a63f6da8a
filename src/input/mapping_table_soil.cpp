// The tables of the subsurface: WELL_TABLE and the Richards soil tables.
#include <cmath>
#include <climits>

#include "input/mapping_table_assign.h"
#include "input/mapping_table_file.h"
#include "input/mapping_table_special.h"
#include "run/error_record.h"
#include "run/model_state.h"
#include "run/soil_view_of.h"
#include "subsurface/richards_soil_table.h"
#include "subsurface/well_list.h"

namespace {

// A table value truncated toward zero, held inside the range of int.
int truncated(double value) {
  // NaN fails both range tests below and would reach the cast, whose result is then undefined.
  if (std::isnan(value)) return 0;
  const double t = std::trunc(value);
  // The range is tested before the cast because converting an out-of-range double to int is
  // undefined. So 3e9 gives INT_MAX and -2.7 gives -2.
  if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(t);
}

// The curve numbers run opposite to the card ids: curve 1 is card 7, curve 2 is card 6.
int richards_card(int soil_curve) {
  if (soil_curve == 1) return mapping_card_richards_brooks;
  if (soil_curve == 2) return mapping_card_richards_havercamp;
  return mapping_card_none;
}

}  // namespace

int read_well_table(model_state& ms, const std::string& file_name) {
  const std::string table = mapping_card_text(mapping_card_well_table);
  // The flag keeps the index from being read again when another table reader has already loaded
  // it.
  if (!ms.time_series_index_loaded && !read_time_series_index(ms, file_name)) return 0;
  int largest_cell = 0;
  if (!mask_ready(ms, "table " + table, largest_cell)) return 0;
  mapping_file file;
  table_location loc;
  int count = 0;
  if (!open_table(file_name, mapping_card_well_table, file, loc, count) || !table_has_rows(file, loc, table, count)) return 0;
  skip_table_header(file);
  table_rows rows;
  if (!read_table_rows(file, mapping_card_well_table, count, 3, rows)) return 0;
  close_mapping_file(file);

  array2d<int> index_data;
  if (!load_index_map(ms, loc.map_file, rows.largest_id, true, index_data)) return 0;
  std::vector<well_entry> well_table = well_table_entries(rows);
  build_well_list(ms, well_table, index_data, ms.mask, ms.rows, ms.cols);
  return 1;
}

// The first value of a row selects the meaning of the second: 0 makes it a constant rate, anything
// else an index into the time series. Values 0 and 2.5 give rate 2.5 and series index 0; values 1
// and 3 give rate 0 and series index 3. Rows count from 0 here, value columns from 1.
std::vector<well_entry> well_table_entries(const table_rows& rows) {
  std::vector<well_entry> entries;
  for (int r = 0; r < rows.count(); ++r) {
    const double first = rows.value(r, 1);
    const double second = rows.value(r, 2);
    well_entry entry;
    entry.cell_or_id = rows.ids[static_cast<std::size_t>(r)];
    entry.series_flag = truncated(first);
    entry.rate = first == 0.0 ? second : 0.0;
    entry.series_index = first == 0.0 ? 0 : truncated(second);
    entries.push_back(entry);
  }
  return entries;
}

void find_richards_index_map(const std::string& file_name, int soil_curve, std::string& map_file) {
  // Cleared first, so an unknown curve or a file that does not open leaves an empty name.
  map_file.clear();
  mapping_file file;
  if (richards_card(soil_curve) == mapping_card_none || !open_mapping_file(file, file_name)) return;
  find_table_index_map(file, richards_card(soil_curve), map_file);
}

// The result is -1 after a failure here, otherwise whatever the soil table reader returns. The map
// fills soil_type first, because that reader takes the array as input.
int read_richards_soil_maps(model_state& ms, const std::string& file_name, int soil_curve, std::span<int> soil_type) {
  mapping_file file;
  if (!open_table_file(file, file_name)) return -1;
  const table_location loc = locate_table(file, richards_card(soil_curve));
  // A missing table and a missing map declaration both become an empty name, which goes through
  // the same open and error report as a real one.
  const std::string map_file = loc.card_found && loc.map_declared ? loc.map_file : std::string();
  file_handle map;
  if (!open_file_handle(map, map_file, "r")) {
    report_code(err_richards_soil_map, {}, map_file);
    return -1;
  }
  const bool read = read_grid_map(ms, map, map_file, map_kind_category, ms.mask, {}, {}, soil_type);
  // Closed before the result is tested, so both outcomes pass through the close. The mapping file
  // itself stays open, since the soil table reader continues from its current position.
  close_file_handle(map);
  if (!read) return -1;
  // The file stands after the table's card line.
  return read_richards_soil_table(view_of_soil(ms), file.handle, soil_curve, soil_type, file.name, file.line_number);
}
