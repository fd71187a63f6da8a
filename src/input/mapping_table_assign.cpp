// Index maps and the assignment of table values to the cells.
#include "input/mapping_table_assign.h"

#include <new>

#include "input/mapping_table_file.h"
#include "input/setup_notice.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "input/input_view.h"

// Confirms that the mask is allocated and numbered before a map is laid over it. The same pass
// finds the largest cell number, the figure outputs_hold_cells needs to judge the per-cell arrays.
bool mask_ready(const grid_record& grid, const std::string& what, int& largest_cell) {
  largest_cell = 0;
  // Negative sizes are raised to 0 before the cast, which would otherwise turn them into huge
  // numbers. The 2 stands for the border: a grid of 3 rows needs 5.
  const std::size_t need_rows = static_cast<std::size_t>(std::max(grid.rows, 0)) + 2;
  const std::size_t need_cols = static_cast<std::size_t>(std::max(grid.cols, 0)) + 2;
  if (grid.rows < 1 || grid.cols < 1 || !grid.mask || grid.mask.rows() < need_rows || grid.mask.cols() < need_cols)
    return refuse(format_text("Error: %s cannot be read: the watershed mask of %d rows and %d columns is not "
                                 "set up.\n",
                                 what.c_str(), grid.rows, grid.cols));
  for (int r = 1; r <= grid.rows; ++r)
    for (int c = 1; c <= grid.cols; ++c) {
      const int cell = grid.mask[static_cast<std::size_t>(r)][c];
      // Numbering leaves no negative entry, so one here, such as -9999, means the mask still holds
      // raw values.
      if (cell < 0)
        return refuse(format_text("Error: %s cannot be read: the watershed mask holds %d at row %d, column %d, "
                                     "where a cell number is expected.\n",
                                     what.c_str(), cell, r, c));
      largest_cell = std::max(largest_cell, cell);
    }
  return true;
}

// Leaves the map file open for the caller to close. After a refusal index_data may be empty or
// only partly checked, so its contents count only when the result is true.
bool read_index_map(const input_view& v, file_handle& map, const std::string& file_name, int largest_id, bool zero_ids,
                    array2d<int>& index_data, bool keep_outside) {
  index_data.reset();
  int largest_cell = 0;
  if (!mask_ready(v.grid, "index map " + file_name, largest_cell)) return false;
  alloc_2d_int(index_data, v.grid.rows + 1, v.grid.cols + 1, "Index File Data");
  if (!index_data) return refuse(format_text("Error: index map %s cannot be read: out of memory.\n", file_name.c_str()));
  // The whole map lands in index_data as read; only active cells keep their id.
  if (!read_grid_mask(v.grid, v.map_header, map, file_name, index_data)) return false;

  std::vector<int> counts;
  try {
    // One counter for each id from 0 to largest_id, so an id that passes both range checks below
    // is a valid index.
    counts.assign(static_cast<std::size_t>(std::max(largest_id, 0)) + 1, 0);
  } catch (const std::bad_alloc&) {
    std::printf("Error allocating memory for variable %s\n", "num");
    return refuse(format_text("Error: index map %s cannot be read: out of memory.\n", file_name.c_str()));
  }
  for (int r = 1; r <= v.grid.rows; ++r) {
    int* ids = index_data[static_cast<std::size_t>(r)];
    for (int c = 1; c <= v.grid.cols; ++c) {
      // Positions outside the watershed are never checked, so a no-data value there does no harm.
      // They are set to 0 unless the caller asked to keep them.
      if (v.grid.mask[static_cast<std::size_t>(r)][c] == 0) {
        if (!keep_outside) ids[c] = 0;
        continue;
      }
      const int id = ids[c];
      if (id > largest_id) {
        report_code(err_index_id_over_table, {}, file_name, r, c);
        print_message(summary_log, format_text("  The cell holds id %d; the table's largest id is %d.\n", id,
                                                  largest_id));
        return false;
      }
      if (id < 0 || (id == 0 && !zero_ids))
        return refuse(format_text("Error: index map %s, row %d, column %d: the active cell holds id %d; every "
                                     "active cell needs an id from 1 to %d.\n",
                                     file_name.c_str(), r, c, id, largest_id));
      ++counts[static_cast<std::size_t>(id)];
    }
  }
  // Starts at 1, so cells with an accepted id 0 are counted but not listed, and ids that no cell
  // uses are passed over.
  for (int id = 1; id <= largest_id; ++id)
    if (counts[static_cast<std::size_t>(id)] > 0)
      setup_notice(v.notices, "In map %s category %d has %d values\n", file_name.c_str(), id,
                   counts[static_cast<std::size_t>(id)]);
  return true;
}

bool load_index_map(const input_view& v, const std::string& file_name, int largest_id, bool zero_ids,
                    array2d<int>& index_data, bool keep_outside) {
  file_handle map;
  if (!open_file_handle(map, file_name, "r")) {
    report_code(err_index_map_open, {}, file_name);
    return false;
  }
  const bool ok = read_index_map(v, map, file_name, largest_id, zero_ids, index_data, keep_outside);
  close_file_handle(map);
  return ok;
}

// Catches gaps that the range check of read_index_map lets through: with table rows for ids 1, 2
// and 4 the largest id is 4, so a cell holding 3 passes there and is refused here.
bool every_id_has_a_row(const grid_record& grid, const table_rows& rows, const array2d<int>& index_data,
                        const std::string& table, const std::string& table_file, const std::string& map_file) {
  std::vector<bool> has_row(static_cast<std::size_t>(std::max(rows.largest_id, 0)) + 1, false);
  for (const int id : rows.ids)
    if (id >= 1 && static_cast<std::size_t>(id) < has_row.size()) has_row[static_cast<std::size_t>(id)] = true;
  for (int r = 1; r <= grid.rows; ++r) {
    const int* ids = index_data[static_cast<std::size_t>(r)];
    for (int c = 1; c <= grid.cols; ++c) {
      if (grid.mask[static_cast<std::size_t>(r)][c] == 0) continue;
      const int id = ids[c];
      // Ids below 1 are passed over, as read_index_map has already decided whether 0 is allowed.
      if (id < 1 || (static_cast<std::size_t>(id) < has_row.size() && has_row[static_cast<std::size_t>(id)])) continue;
      return refuse(reader_text(reader_msg::mapping_id_without_row, {map_file, std::to_string(r), std::to_string(c),
                                                                      std::to_string(id), table, table_file}));
    }
  }
  return true;
}

// Turns table rows into an array indexed by id: ids 1 and 4 with values 0.2 and 0.5 give 0, 0.2,
// 0, 0, 0.5. A missing id reads as 0.0, just like a real zero, so every_id_has_a_row is the check
// that tells them apart. Of two rows with one id the later wins. Columns count from 1, and one
// outside the table gives all zeros.
std::vector<double> table_column_by_id(const table_rows& rows, int column) {
  std::vector<double> lookup(static_cast<std::size_t>(std::max(rows.largest_id, 0)) + 1, 0.0);
  if (column < 1 || column > rows.values_per_row) return lookup;
  for (int r = 0; r < rows.count(); ++r) {
    const int id = rows.ids[static_cast<std::size_t>(r)];
    if (id >= 1 && static_cast<std::size_t>(id) < lookup.size())
      lookup[static_cast<std::size_t>(id)] = rows.value(r, column);
  }
  return lookup;
}

void index_map_to_cells(std::span<double> output, const std::vector<double>& lookup, const array2d<int>& index_data,
                        int_grid_cref mask, int rows, int cols) {
  for (int r = 1; r <= rows; ++r) {
    const int* ids = index_data[static_cast<std::size_t>(r)];
    for (int c = 1; c <= cols; ++c) {
      const int cell = mask.at(r, c);
      if (cell <= 0 || static_cast<std::size_t>(cell) >= output.size()) continue;
      const int id = ids[c];
      // An id the lookup does not cover leaves the cell's earlier value in place, whereas id 0
      // writes 0.0.
      if (id < 0 || static_cast<std::size_t>(id) >= lookup.size()) continue;
      output[static_cast<std::size_t>(cell)] = id == 0 ? 0.0 : lookup[static_cast<std::size_t>(id)];
    }
  }
}

bool outputs_hold_cells(std::span<const std::span<double>> outputs, int largest_cell, const std::string& table) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const std::span<double> out = outputs[i];
    // An empty span is accepted as a column without an array. Cell numbers serve as indexes from
    // 1, so entry 0 is extra: with 120 cells an array of 120 entries is refused and one of 121
    // passes.
    if (out.empty() || out.size() > static_cast<std::size_t>(largest_cell)) continue;
    return refuse(format_text("Error: table %s: the per-cell array of value column %zu holds %zu entries; the "
                                 "watershed's cells need %d.\n",
                                 table.c_str(), i + 1, out.size(), largest_cell + 1));
  }
  return true;
}
