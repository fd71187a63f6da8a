/*
 * Places the wells of a map on the aquifer cells and works out how fast each one pumps. The map is
 * checked against the mask, then each mapped id is joined with its table row into a well that
 * carries a cell number, and from then on the rates at a given time come from that list alone.
 * Building the list uses up the table, so the table must be filled again before another build.
 * Errors are recorded and reported, and the loops then carry on with the next well, except in the
 * mask check, which ends at the first.
 */
#include "subsurface/well_list.h"

#include <cstdio>

#include "input/input_record.h"
#include "input/mapping_table_special.h"
#include "input/time_series.h"
#include "base/error_record.h"
#include "subsurface/groundwater_record.h"

namespace {

// Of two rows with one id the later one counts.
const well_entry* find_row(const std::vector<well_entry>& table, int id) {
  // The pointer returned refers into the table and holds only until the table changes.
  for (auto row = table.rbegin(); row != table.rend(); ++row)
    if (row->cell_or_id == id) return &*row;
  return nullptr;
}

void stop_now(const char* text) {
  // The message goes out before the code is stored and reported; control then returns to the
  // caller, which decides whether to go on.
  print_message(summary_log, text);
  error_record.set(own_message_code);
  report_error(error_record);
}

}  // namespace

bool wells_inside_mask(const array2d<int>& well_ids, int_grid_cref mask, int rows, int cols,
                       const std::string& map_name) {
  // The last valid indices of the map. The loops stop at the smallest of the given size, the map
  // and the mask, so a smaller grid is never read past its end.
  const int id_rows = static_cast<int>(well_ids.rows()) - 1, id_cols = static_cast<int>(well_ids.cols()) - 1;
  for (int r = 1; r <= rows && r <= id_rows && r < mask.nrows; ++r)
    for (int c = 1; c <= cols && c <= id_cols && c < mask.ncols; ++c) {
      if (well_ids[r][c] == 0 || mask.at(r, c) != 0) continue;
      char text[400];
      std::snprintf(text, sizeof text,
                    "Error: the well index map %s puts well %d at row %d, column %d, outside the watershed mask; "
                    "a well must lie in an active cell of the mask (0 elsewhere).\n",
                    map_name.c_str(), well_ids[r][c], r, c);
      stop_now(text);
      return false;
    }
  return true;
}

void build_well_list(groundwater_record& gw, std::vector<well_entry>& well_table, const array2d<int>& well_ids,
                     int_grid_cref mask, int rows, int cols) {
  gw.well_list.clear();
  const int id_rows = static_cast<int>(well_ids.rows()) - 1, id_cols = static_cast<int>(well_ids.cols()) - 1;
  for (int r = 1; r <= rows && r <= id_rows && r < mask.nrows; ++r)
    for (int c = 1; c <= cols && c <= id_cols && c < mask.ncols; ++c) {
      const int id = well_ids[r][c];
      if (id == 0) continue;
      const well_entry* row = find_row(well_table, id);
      if (row == nullptr) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "Error: A well was found in the index map (cell [%d,%d]) that \n"
                      "  was not found in the well table.\n",
                      r, c);
        stop_now(text);
        continue;
      }
      // A copy, because one row may serve several positions: an id mapped to two cells at 0.01
      // m3/s makes two wells of 0.01 m3/s each. The id is then replaced by the cell number.
      well_entry w = *row;
      w.cell_or_id = mask.at(r, c);
      gw.well_list.push_back(w);
    }
  // The last cell scanned stands first.
  std::vector<well_entry> reversed(gw.well_list.rbegin(), gw.well_list.rend());
  gw.well_list = std::move(reversed);
  // Safe only after the loop, as the wells hold copies and no pointer into the table remains in
  // use.
  well_table.clear();
}

void apply_well_rates(const groundwater_record& gw, const input_record& input, std::span<double> rate, double t,
                      double gridsize) {
  const double area = gridsize * gridsize;
  for (const well_entry& w : gw.well_list) {
    // Testing for values below 1 first keeps a negative number from turning into a huge index in
    // the cast. A well placed where the mask is 0 is skipped here.
    if (w.cell_or_id < 1 || static_cast<std::size_t>(w.cell_or_id) >= rate.size()) continue;
    double& r = rate[static_cast<std::size_t>(w.cell_or_id)];
    if (!w.series_flag) {
      // A constant 0.02 m3/s on 10 m cells gives 0.02 / 100 = 0.0002 m/s. The rate is assigned,
      // not added, so repeated calls don't accumulate.
      r = w.rate / area;
      continue;
    }
    const time_series_index_entry* entry = find_time_series_index(input, w.series_index);
    if (entry == nullptr || entry->series == nullptr) {
      char text[400];
      std::snprintf(text, sizeof text,
                    "Error: attempting to extract a value from an unknown time series in the time series table.    "
                    "Check the mapping table file (.cmt). The specified time series index is %d, but the \n"
                    "index is not found in the time series index table.\n",
                    w.series_index);
      stop_now(text);
      // Without this the cell would keep the rate already in the array.
      r = 0.0;
      continue;
    }
    r = time_series_value(t, entry->series) / area;
  }
}
