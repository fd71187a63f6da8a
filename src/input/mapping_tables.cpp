// Tables of the common layout: the rows of one table and its index map turned
// into per-cell arrays.
#include "input/mapping_tables.h"

#include <algorithm>

#include "input/mapping_table_assign.h"
#include "input/mapping_table_file.h"
#include "input/mapping_table_limits.h"
#include "input/mapping_table_special.h"
#include "base/error_record.h"
#include "input/input_view.h"

namespace {

// Tables read by readers of their own.
bool own_layout(int card) {
  // These cards must not reach the generic reader, which expects the same number of plain values
  // in each row.
  switch (card) {
    case mapping_card_richards_havercamp:
    case mapping_card_richards_brooks:
    case mapping_card_sediments:
    case mapping_card_soil_erosion:
    case mapping_card_contaminant_transport:
    case mapping_card_material_index:
    case mapping_card_time_series_index:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The per-cell outputs are written only in the last loop, after the rows, limits, array sizes and
// map ids have passed, so a failure leaves them unchanged. precip_conc is the exception: it is
// filled while the table header is read.
bool read_mapping_table(const input_view& v, const std::string& file_name, int card, const table_outputs& outputs,
                        int constituents, std::span<double> precip_conc, std::span<const column_limit> limits,
                        int first_limited) {
  if (!v.input.time_series_index_loaded && !read_time_series_index(v, file_name)) return false;
  const std::string table = mapping_card_text(card);
  const int k = mapping_values_per_row(card);
  if (k < 1 || own_layout(card)) {
    refuse(format_text("Error: table %s of the mapping table file %s has a layout of its own and cannot be read "
                          "as a table of values.\n",
                          table.empty() ? std::to_string(card).c_str() : table.c_str(), file_name.c_str()));
    return false;
  }
  int largest_cell = 0;
  if (!mask_ready(v.grid, "table " + table, largest_cell)) return false;

  mapping_file file;
  table_location loc;
  int count = 0;
  if (!open_table(file_name, card, file, loc, count) || !table_has_rows(file, loc, table, count)) return false;
  // read_precip_conc takes the place of skip_table_header, so exactly one of them runs before the
  // rows are read. Both a species count and a receiving array are needed to choose it.
  if (constituents > 0 && !precip_conc.empty()) {
    if (!read_precip_conc(file, constituents, precip_conc)) return false;
  } else if (!skip_table_header(file)) {
    return false;
  }
  table_rows rows;
  if (!read_table_rows(file, card, count, k, rows)) return false;
  close_mapping_file(file);
  if (!limits.empty() && !check_row_limits(file_name, table, rows, first_limited, limits)) return false;

  // Just the columns the table has are handed out, up to seven. With k = 3, outputs 4 to 7 are
  // ignored even if the caller filled them in.
  const std::span<const std::span<double>> given(outputs.data(), static_cast<std::size_t>(std::min(k, max_table_outputs)));
  if (!outputs_hold_cells(given, largest_cell, table)) return false;
  array2d<int> index_data;
  if (!load_index_map(v, loc.map_file, rows.largest_id, false, index_data)) return false;
  // Checked before any cell is filled, so that a map id without a row is refused rather than
  // spread over the cells.
  if (!every_id_has_a_row(v.grid, rows, index_data, table, file_name, loc.map_file)) return false;
  for (std::size_t c = 0; c < given.size(); ++c) {
    if (given[c].empty()) continue;
    // Outputs count from 0 and value columns from 1, so given[0] receives column 1.
    index_map_to_cells(given[c], table_column_by_id(rows, static_cast<int>(c) + 1), index_data, v.grid.mask, v.grid.rows,
                       v.grid.cols);
  }
  return true;
}
