// The WETLAND_PROPERTIES table: wetland records numbered by the first
// appearance of their ids in the wetland index map.
#include <cstdio>
#include <new>

#include "input/mapping_table_assign.h"
#include "input/mapping_table_file.h"
#include "input/mapping_table_special.h"
#include "input/setup_notice.h"
#include "base/error_record.h"
#include "input/input_view.h"

namespace {

// Largest wetland id an index map may use.
constexpr int max_wetland_id = 300;

// Allocates records 0..n, zero-filled; record 0 carries no wetland.
bool struct_alloc(int n, array1d<wetland_props>& records) {
  // The old records are dropped first, so a failed allocation does not leave them behind.
  records.reset();
  try {
    const std::size_t count = static_cast<std::size_t>(n) + 1;
    // make_unique value-initializes the array, which is what gives a wetland without a table row
    // properties of 0.
    records = array1d<wetland_props>(std::make_unique<wetland_props[]>(count), count);
  } catch (const std::bad_alloc&) {
    std::printf("Problem allocating memory for array of structures in struct_alloc.\n");
    return false;
  }
  return true;
}

// The record of one table row: values 1 to 7, lengths in mm and rates per day.
wetland_props convert_row(const table_rows& rows, int r) {
  // Lengths are divided by 1000 to give metres and rates by 86400 to give values per second: 250
  // becomes 0.25, and a rate of 8.64 becomes 0.0001. Value 6 is taken over unscaled.
  wetland_props p;
  p.depth_1 = rows.value(r, 1) / 1000.0;
  p.dw = rows.value(r, 2) / 1000.0;
  p.kw = rows.value(r, 3) / 86400.0;
  p.ds = rows.value(r, 4) / 1000.0;
  p.ks = rows.value(r, 5) / 86400.0;
  p.spare = 0.0;
  p.nw = rows.value(r, 6);
  p.depth_7 = rows.value(r, 7) / 1000.0;
  return p;
}

}  // namespace

// The three outputs are first written after the count check further down, so a refusal up to that
// point leaves them as the caller passed them.
bool read_wetland_table(const input_view& v, const std::string& file_name, int& wetland_count,
                        array1d<wetland_props>& wetlands, array1d<int>& wetland_mask) {
  const std::string table = mapping_card_text(mapping_card_wetland_properties);
  int largest_cell = 0;
  if (!mask_ready(v.grid, "table " + table, largest_cell)) return false;
  mapping_file file;
  table_location loc;
  int count = 0;
  if (!open_table(file_name, mapping_card_wetland_properties, file, loc, count) || !table_has_rows(file, loc, table, count))
    return false;
  if (!skip_table_header(file)) return false;
  table_rows rows;
  if (!read_table_rows(file, mapping_card_wetland_properties, count, 7, rows)) return false;
  close_mapping_file(file);
  // Cell numbers index this array directly, so 12 cells need 13 entries, with entry 0 unused.
  if (wetland_mask.size() <= static_cast<std::size_t>(largest_cell))
    return refuse(format_text("Error: table %s: the wetland number array holds %zu entries; the watershed's "
                                 "cells need %d.\n",
                                 table.c_str(), wetland_mask.size(), largest_cell + 1));

  // Id 0 marks a cell without a wetland.
  array2d<int> index_data;
  if (!load_index_map(v, loc.map_file, rows.largest_id, true, index_data)) return false;
  int largest_id = 0;
  for (int r = 1; r <= v.grid.rows; ++r)
    for (int c = 1; c <= v.grid.cols; ++c) largest_id = std::max(largest_id, index_data[static_cast<std::size_t>(r)][c]);
  // Tested before the arrays sized by the largest id are made. Id 300 still passes, 301 is
  // refused.
  if (largest_id > max_wetland_id) {
    report_code(err_too_many_wetlands);
    return false;
  }

  // Wetland numbers by first appearance, row 1 first, west to east.
  std::vector<int> number(static_cast<std::size_t>(largest_id) + 1, 0);
  int distinct = 0;
  for (int r = 1; r <= v.grid.rows; ++r)
    for (int c = 1; c <= v.grid.cols; ++c) {
      const auto id = static_cast<std::size_t>(index_data[static_cast<std::size_t>(r)][c]);
      // A map that reads 0 7 7 3 9 3 numbers id 7 as 1, id 3 as 2 and id 9 as 3. Id 0 is never
      // numbered, so number[0] stays 0.
      if (id > 0 && number[id] == 0) number[id] = ++distinct;
    }
  // The map must use as many different ids as the table has rows. Equal counts do not prove equal
  // ids, so the two warnings below cover rows and ids without a partner.
  if (distinct != count) {
    report_code(err_wetland_id_count, {}, {}, distinct, count);
    return false;
  }

  wetland_count = count;
  // Sized by the largest id, not by the count: ids 3, 7 and 9 make records 0 to 9, of which 1 to 3
  // are used.
  if (!struct_alloc(largest_id, wetlands)) return refuse("Error: the wetland records do not fit in memory.\n");
  std::vector<bool> has_row(number.size(), false);
  for (int r = 0; r < rows.count(); ++r) {
    const int id = rows.ids[static_cast<std::size_t>(r)];
    // The range test must come first, as it keeps the lookup in number within bounds. With map ids
    // 3, 7 and 9, a row for id 12 is skipped here and id 9 is reported below as having no row.
    if (id > largest_id || number[static_cast<std::size_t>(id)] == 0) {
      print_message(summary_log, format_text("Warning: the row of id %d in table %s of %s is skipped: the wetland "
                                                "index map %s does not use that id.\n",
                                                id, table.c_str(), file_name.c_str(), loc.map_file.c_str()));
      continue;
    }
    has_row[static_cast<std::size_t>(id)] = true;
    // Records are placed by wetland number, not by id or row order. If an id occurs twice, the
    // later row overwrites the earlier.
    wetlands[static_cast<std::size_t>(number[static_cast<std::size_t>(id)])] = convert_row(rows, r);
  }
  for (int id = 1; id <= largest_id; ++id)
    if (number[static_cast<std::size_t>(id)] > 0 && !has_row[static_cast<std::size_t>(id)])
      print_message(summary_log, format_text("Warning: the wetland index map %s uses id %d, which table %s has no "
                                                "row for; that wetland's properties are 0.\n",
                                                loc.map_file.c_str(), id, table.c_str()));

  for (int r = 1; r <= v.grid.rows; ++r)
    for (int c = 1; c <= v.grid.cols; ++c) {
      const int cell = v.grid.mask[static_cast<std::size_t>(r)][c];
      // Mask value 0 is no cell number, and entry 0 of the array must not receive a wetland.
      if (cell == 0) continue;
      wetland_mask[static_cast<std::size_t>(cell)] =
          number[static_cast<std::size_t>(index_data[static_cast<std::size_t>(r)][c])];
    }
  setup_notice(v.notices, "Simulating wetlands\n");
  return true;
}
