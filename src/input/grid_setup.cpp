/*
 * Takes the watershed grid from the project cards and two raster files into a grid_record. Control
 * runs in a fixed order: reserve_grid sizes and allocates the arrays, read_watershed_mask fills
 * the mask and turns its marks into cell numbers, and read_elevation uses those numbers to check
 * the elevations and look up the outlet. The two readers return nothing, so a refusal by their own
 * checks shows only in the shared error record that stop_run sets. The lookups at the end
 * translate cell numbers back to positions for messages and hand out the neighbour tables.
 */
#include "input/grid_setup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <span>

#include "input/card_catalogue.h"
#include "input/domain_partition.h"
#include "input/grid_record.h"
#include "input/raster_map.h"
#include "input/setup_notice.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/run_record.h"
#include "base/text_format.h"

namespace {

// Stores `own_message_code` after the caller has printed its explanation, and reports it.
void stop_run(const std::string& file_name = {}) {
  error_record.set(own_message_code, {}, file_name);
  report_error(error_record);
}

// Tests both sizes against the ranges of their cards. The refusal adds one range text for each
// card out of range, so a project file with both wrong is told about both at once.
bool grid_is_usable(const grid_record& grid, const project_cards& cards, const std::string& mask_name) {
  if (card_value_allowed("rows", grid.rows) && card_value_allowed("cols", grid.cols)) return true;
  std::string text = format_text("\nThe project file gives a grid of %d rows and %d columns (cards ROWS and COLS);\n"
                                 "the watershed mask %s needs at least one of each.  TORVA terminating.\n",
                                 grid.rows, grid.cols, mask_name.c_str());
  for (const auto& [keyword, value] : {std::pair{"rows", grid.rows}, std::pair{"cols", grid.cols}})
    if (!card_value_allowed(keyword, value)) text += card_range_refusal(cards, keyword, std::to_string(value));
  std::printf("%s\n", text.c_str());
  stop_run(mask_name);
  return false;
}

// The grid-size check of the mask header against the card gridsize.
bool cell_size_agrees(const grid_record& grid, const project_cards& cards, notice_target notices,
                      const std::string& mask_name, double dx) {
  // The card itself is tested first, so a cell size that is not allowed is reported as such and
  // not as a disagreement with the map.
  if (!card_value_allowed("gridsize", dx)) {
    std::printf("\nThe grid size specified in the project file: %7.4f m is not a cell size (above 0 m).\n"
                "Give the GRIDSIZE card the cell size of the WATERSHED_MASK map %s.\nTORVA terminating.\n%s\n",
                dx, mask_name.c_str(), card_range_refusal(cards, "gridsize", format_text("%g", dx)).c_str());
    stop_run(mask_name);
    return false;
  }
  // This is the header the mask read has just left in map_header, so the check has to run before
  // another map is read.
  const raster_header& header = grid.map_header;
  const double key = cell_size_key(dx);
  const double ns_size = (header.north - header.south) / header.rows;
  const double ew_size = (header.east - header.west) / header.cols;
  const char* first_line = "\nThe grid size specified in the project file: %7.4f m differs from\n";
  // Keys are compared, not the sizes, which tolerates small differences: 3000 m over 100 rows
  // gives 30 m and key 300, a card of 30.05 also gives 300 and passes, while 30.1 gives 301 and is
  // refused. Only the first direction that disagrees is reported.
  if (cell_size_key(ns_size) != key) {
    console_notice(notices, first_line, dx);
    console_notice(notices, "the north-south dimension of the raster grid cells %7.4f m as calculated\n", ns_size);
  } else if (cell_size_key(ew_size) != key) {
    console_notice(notices, first_line, dx);
    console_notice(notices, "the east-west dimension of the raster grid cells %7.4f m as calculated\n", ew_size);
  } else {
    return true;
  }
  console_notice(notices, "from the WATERSHED_MASK header.  Check your data to make sure they agree.\n");
  console_notice(notices, "TORVA terminating.\n");
  const std::string at = card_given_at(cards, "gridsize");
  console_notice(notices, "%s\n", at.c_str());
  stop_run(mask_name);
  return false;
}

// Elevations beyond this magnitude (m) lie on no terrain under any datum or unit.
constexpr double max_elevation = 1.0e6;
// No land surface lies this far below sea level; a cell of the mask below it
// holds a no-data value or the wrong unit.
constexpr double lowest_elevation = -500.0;

// The first active cell whose elevation is beyond max_elevation or below
// lowest_elevation stops the run, named by its row and column.
bool elevations_plausible(const grid_record& grid, std::span<const double> elevation, const std::string& name) {
  for (int r = 1; r <= grid.rows; ++r) {
    for (int c = 1; c <= grid.cols; ++c) {
      const int k = grid.mask[static_cast<std::size_t>(r)][c];
      // Needs the numbered mask, since k is the index into the elevations. Positions outside the
      // watershed hold 0 and are skipped, as are numbers the span has no entry for.
      if (k <= 0 || static_cast<std::size_t>(k) >= elevation.size()) continue;
      const double z = elevation[static_cast<std::size_t>(k)];
      // Both comparisons are written so that NaN fails them. A cell of -9999 passes the magnitude
      // test but not the lower limit and gets the first message; 2.0e6 or NaN fails the magnitude
      // test and gets the second.
      if (std::fabs(z) <= max_elevation && z >= lowest_elevation) continue;
      if (std::fabs(z) <= max_elevation) {
        std::printf("\nError: elevation map %s, row %d, column %d: elevation %g m lies below %g m, lower than any "
                    "land surface\n  (a no-data value such as -9999 inside the watershed mask?).  Give the cell its "
                    "elevation or\n  take it out of the mask.  TORVA terminating.\n\n",
                    name.c_str(), r, c, z, lowest_elevation);
        stop_run(name);
        return false;
      }
      std::printf("\nError: elevation map %s, row %d, column %d: elevation %g m lies beyond %g m of any datum.\n"
                  "Check the map's values and units.  TORVA terminating.\n\n",
                  name.c_str(), r, c, z, max_elevation);
      stop_run(name);
      return false;
    }
  }
  return true;
}

// The outlet cards name a cell of the watershed, whatever the routing: a
// stream's water leaves through its channel outlet, but the overland outlet
// cell is still the one these cards give. Refused with the cards' lines.
bool outlet_in_watershed(const grid_record& grid, outlet_cards outlet, const std::string& mask_name) {
  // The range test must come before the mask lookup, because the cards can name any row and column
  // and the lookup does not check its indexes.
  const bool in_grid = outlet.row >= 1 && outlet.row <= grid.rows && outlet.col >= 1 && outlet.col <= grid.cols;
  if (in_grid && grid.mask[static_cast<std::size_t>(outlet.row)][outlet.col] != 0) return true;
  std::string text = "\nThe outlet row and column you specified in the project file are not\n"
                     "inside the watershed mask.  Check the outlet row and column again, and\n"
                     "make sure they are correctly specified in the project file using the\n"
                     "OUTROW and OUTCOL project file cards.  TORVA terminating.\n";
  if (!in_grid)
    text += format_text("  OUTROW %d, OUTCOL %d lie outside the grid of %d rows and %d columns: OUTROW must be 1 to "
                        "%d and OUTCOL 1 to %d, on a cell of the mask %s.\n",
                        outlet.row, outlet.col, grid.rows, grid.cols, grid.rows, grid.cols, mask_name.c_str());
  else
    text += format_text("  OUTROW %d, OUTCOL %d: row %d, column %d of the watershed mask %s holds 0 (outside the "
                        "watershed); the outlet must be a cell of the mask.\n",
                        outlet.row, outlet.col, outlet.row, outlet.col, mask_name.c_str());
  // The card positions are added only when the caller supplied the cards; the refusal stands
  // without them.
  if (outlet.cards != nullptr) text += card_given_at(*outlet.cards, "outrow") + card_given_at(*outlet.cards, "outcol");
  print_message(summary_log, text + "\n");
  stop_run(mask_name);
  return false;
}

// A mask marks the watershed with 1 and the rest with 0; any other value
// also marks a cell of the watershed. A mask that holds such values is told
// so, with the first and the count, since a no-data value (-9999) left in a
// mask makes its cell part of the watershed.
void note_mask_values(const grid_record& grid, notice_target notices, const std::string& mask_name) {
  // Must run before number_mask_cells, which overwrites the values examined here. For a mask
  // holding 1, 1, 7 and -9999 the note reports 2 values, the first being 7. It informs only and
  // never stops the run.
  int count = 0, first_row = 0, first_col = 0, first_value = 0;
  for (int r = 1; r <= grid.rows; ++r)
    for (int c = 1; c <= grid.cols; ++c) {
      const int v = grid.mask[static_cast<std::size_t>(r)][c];
      if (v == 0 || v == 1) continue;
      if (count++ == 0) {
        first_row = r;
        first_col = c;
        first_value = v;
      }
    }
  if (count == 0) return;
  setup_notice(notices,
               "note: the watershed mask %s holds %d values other than 0 and 1 (the first, %d, at row %d, column %d);\n"
               "  every value other than 0 marks a cell of the watershed.\n",
               mask_name.c_str(), count, first_value, first_row, first_col);
}

}  // namespace

// Works in place, as each entry is read once before its number replaces it. Rows 0 1 5 and -9999 0
// 1 become 0 1 2 and 3 0 4, and 4 is returned. The border is walked too, so it must hold 0, or its
// entries would take numbers as well. A second call on a numbered mask changes nothing.
int number_mask_cells(array2d<int>& mask, int rows, int cols) {
  int count = 0;
  for (int i = 0; i <= rows + 1; ++i) {
    int* row = mask[static_cast<std::size_t>(i)];
    for (int j = 0; j <= cols + 1; ++j)
      if (row[j] != 0) row[j] = ++count;
  }
  return count;
}

// The added 0.001 keeps a size that division left just under a tenth from dropping to the next
// lower key: 29.9999 becomes 30.0009 and gives 300, where plain truncation would give 299.
double cell_size_key(double size) { return std::trunc((size + 0.001) * 10.0); }

std::string mask_map_text(const grid_record& grid) {
  std::string text;
  char line[96];
  // snprintf returns the length it wanted to write, which can exceed the buffer, or a negative
  // number on failure. The clamp to 0..95 keeps append within the characters really stored.
  auto add = [&](int n) { text.append(line, static_cast<std::size_t>(std::clamp(n, 0, int(sizeof line) - 1))); };
  add(std::snprintf(line, sizeof line, "north: %9.2lf\n", grid.map_header.north));
  add(std::snprintf(line, sizeof line, "south: %9.2lf\n", grid.map_header.south));
  add(std::snprintf(line, sizeof line, "east: %9.2lf\n", grid.map_header.east));
  add(std::snprintf(line, sizeof line, "west: %9.2lf\n", grid.map_header.west));
  add(std::snprintf(line, sizeof line, "rows: %5d\n", grid.map_header.rows));
  add(std::snprintf(line, sizeof line, "cols: %5d\n", grid.map_header.cols));
  // Only an estimate to save reallocations: three characters for each cell and one for the line
  // end. Longer cell numbers still fit because the string grows. The product is formed in size_t
  // so that it does not overflow int on a large grid.
  text.reserve(text.size() + static_cast<std::size_t>(grid.rows) * (static_cast<std::size_t>(grid.cols) * 3 + 1));
  for (int i = 1; i <= grid.rows; ++i) {
    const int* row = grid.mask[static_cast<std::size_t>(i)];
    for (int j = 1; j <= grid.cols; ++j) {
      // The buffer is longer than any int needs, so ec is not tested. to_chars writes no
      // terminating null, hence the append up to end.
      const auto [end, ec] = std::to_chars(line, line + sizeof line, row[j]);
      text.append(line, end);
      text += ' ';
    }
    text += '\n';
  }
  return text;
}

// On success the mask file stays open, because read_watershed_mask goes on to read and close it.
bool reserve_grid(grid_record& grid, const project_cards& cards, int rows, int cols, file_handle& mask_file,
                  const std::string& mask_name) {
  // Stored before the check because grid_is_usable reads the sizes from the grid.
  grid.rows = rows;
  grid.cols = cols;
  if (!grid_is_usable(grid, cards, mask_name)) return false;
  // The mask's header must agree with ROWS and COLS, and its file hold that
  // many values, before a grid of that size is reserved.
  if (!check_grid_map_size(mask_file, mask_name, rows, cols)) {
    close_file_handle(mask_file);
    // Where the grid's size was given.
    print_message(summary_log, card_given_at(cards, "rows") + card_given_at(cards, "cols"));
    return false;
  }
  // The arguments are the last indexes, rows + 1 and cols + 1, which leaves room for a border on
  // all four sides.
  alloc_2d_int(grid.mask, rows + 1, cols + 1, "mask");
  alloc_2d_int(grid.data, rows + 1, cols + 1, "data");
  if (grid.mask && grid.data) return true;
  stop_run();  // the allocation helper has named the grid
  return false;
}

void read_watershed_mask(grid_record& grid, const project_cards& cards, notice_target notices, file_handle& mask_file,
                         const std::string& mask_name, double gridsize) {
  setup_notice(notices, "reading watershed mask from file: %s\n", mask_name.c_str());
  // The result is kept and the file closed before it is tested, so the file is closed on failure
  // too.
  const bool read = read_grid_mask(grid, grid.map_header, mask_file, mask_name, grid.mask);
  close_file_handle(mask_file);
  if (!read || !cell_size_agrees(grid, cards, notices, mask_name, gridsize)) return;

  note_mask_values(grid, notices, mask_name);
  // From here on the mask holds cell numbers instead of the file's values; the elevation check,
  // the outlet lookup and the partition all depend on that.
  grid.num_cells = number_mask_cells(grid.mask, grid.rows, grid.cols);
  grid.mask_header = grid.map_header;
  // read_elevation uses this name later when it refuses an outlet outside the mask.
  grid.mask_name = mask_name;
  if (grid.num_cells == 0) {
    std::printf("\nThe watershed mask %s has no active cell: every value of its grid is 0.\n"
                "Mark the cells of the watershed with a value other than 0.  TORVA terminating.\n\n",
                mask_name.c_str());
    stop_run(mask_name);
    return;
  }
  setup_notice(notices, "number of grid cells in watershed: %d\n", grid.num_cells);
  // The product starts with doubles, so the cell count is not multiplied as an int: 30 m cells and
  // 1000 of them give 900000 m2.
  grid.watershed_area = gridsize * gridsize * grid.num_cells;
  // The split of the grid among processes; a run on one process has none.
  setup_domain_partition(partition_record, grid.mask, grid.rows, grid.cols, grid.num_cells, run_record.process_count,
                         run_record.partition_rank);
}

void read_elevation(grid_record& grid, notice_target notices, file_handle& elevation_file,
                    const std::string& elevation_name, std::span<double> elevation, outlet_cards outlet) {
  setup_notice(notices, "reading elevation map from file: %s\n", elevation_name.c_str());
  const bool read = read_grid_map(grid, grid.map_header, elevation_file, elevation_name, map_kind_real, elevation, {}, {});
  close_file_handle(elevation_file);
  if (!read || !elevations_plausible(grid, elevation, elevation_name)) return;

  // Cleared before the check, so a refused outlet leaves 0 and not the cell of an earlier read.
  grid.outlet_cell = 0;
  if (!outlet_in_watershed(grid, outlet, grid.mask_name)) return;
  grid.outlet_cell = grid.mask[static_cast<std::size_t>(outlet.row)][outlet.col];
  setup_notice(notices, "outlet is in grid cell: %d\n", grid.outlet_cell);
}

// Searches the mask from the north-west until the number turns up, so the cost grows with the
// grid. Numbers below 1 are turned away first, since 0 would match the first position outside the
// watershed.
bool cell_position(const grid_record& grid, int cell, int& row, int& col) {
  row = col = 0;
  if (cell < 1 || !grid.mask) return false;
  // The search is also limited to the last row and column the array really has, in case it is
  // smaller than the grid's sizes say.
  const int rows = std::min<int>(grid.rows, static_cast<int>(grid.mask.rows()) - 1);
  const int cols = std::min<int>(grid.cols, static_cast<int>(grid.mask.cols()) - 1);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c)
      if (grid.mask[static_cast<std::size_t>(r)][c] == cell) {
        row = r;
        col = c;
        return true;
      }
  return false;
}

// The result of the search is ignored on purpose: an unknown cell is still named, with row 0 and
// column 0.
std::string cell_label(const grid_record& grid, int cell) {
  int row = 0, col = 0;
  cell_position(grid, cell, row, col);
  return format_text("grid cell %d (row %d, column %d)", cell, row, col);
}

// The order must follow the members of grid_neighbours: right, below, left, above. All four have
// the same type, so a swap would compile unnoticed. The pointers hold only while the grid's tables
// are not reallocated.
grid_neighbours neighbours_of(const grid_record& grid) {
  return {grid.rightcon.data(), grid.belowcon.data(), grid.leftcon.data(), grid.abovecon.data()};
}
