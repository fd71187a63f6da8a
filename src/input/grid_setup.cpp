#include "input/grid_setup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <span>

#include "input/cell_arrays.h"
#include "input/domain_partition.h"
#include "input/input_steps.h"
#include "input/raster_map.h"
#include "input/setup_notice.h"
#include "run/error_record.h"
#include "run/text_format.h"
#include "run/model_state.h"
#include "run/process_verbs.h"
#include "run/run_record.h"

namespace {

// Stores `own_message_code` after the caller has printed its explanation, and reports it.
void stop_run(const std::string& file_name = {}) {
  error_record.set(own_message_code, {}, file_name);
  report_error(error_record);
}

bool stopped() { return error_record.stop != 0; }

bool grid_is_usable(const model_state& ms) {
  if (ms.rows >= 1 && ms.cols >= 1) return true;
  std::printf("\nThe project file gives a grid of %d rows and %d columns (cards ROWS and COLS);\n"
              "the watershed mask %s needs at least one of each.  TORVA terminating.\n\n",
              ms.rows, ms.cols, ms.project.watershed_mask.c_str());
  stop_run(ms.project.watershed_mask);
  return false;
}

// An array of a real size that could not be had stops the run; the
// allocation helper has named it.
bool allocated(bool present, int size) {
  if (present || size <= 0) return true;
  stop_run();
  return false;
}

// The grid-size check of the mask header against the card gridsize.
bool cell_size_agrees(const model_state& ms) {
  const double dx = ms.gridsize;
  if (!(dx > 0.0)) {
    std::printf("\nThe grid size specified in the project file: %7.4f m is not a cell size.\n"
                "Give the GRIDSIZE card the cell size of the WATERSHED_MASK map %s.\nTORVA terminating.\n\n",
                dx, ms.project.watershed_mask.c_str());
    stop_run(ms.project.watershed_mask);
    return false;
  }
  const double key = cell_size_key(dx);
  const double ns_size = (ms.north - ms.south) / ms.header_rows;
  const double ew_size = (ms.east - ms.west) / ms.header_cols;
  const char* first_line = "\nThe grid size specified in the project file: %7.4f m differs from\n";
  if (cell_size_key(ns_size) != key) {
    console_notice(ms, first_line, dx);
    console_notice(ms, "the north-south dimension of the raster grid cells %7.4f m as calculated\n", ns_size);
  } else if (cell_size_key(ew_size) != key) {
    console_notice(ms, first_line, dx);
    console_notice(ms, "the east-west dimension of the raster grid cells %7.4f m as calculated\n", ew_size);
  } else {
    return true;
  }
  console_notice(ms, "from the WATERSHED_MASK header.  Check your data to make sure they agree.\n");
  console_notice(ms, "TORVA terminating.\n\n");
  stop_run(ms.project.watershed_mask);
  return false;
}

// Elevations beyond this magnitude (m) lie on no terrain under any datum or unit.
constexpr double max_elevation = 1.0e6;

// The first active cell whose elevation is beyond max_elevation stops the run,
// named by its row and column.
bool elevations_plausible(const model_state& ms) {
  for (int r = 1; r <= ms.rows; ++r) {
    for (int c = 1; c <= ms.cols; ++c) {
      const int k = ms.mask[static_cast<std::size_t>(r)][c];
      if (k <= 0 || static_cast<std::size_t>(k) >= ms.elevation.size()) continue;
      const double z = ms.elevation[static_cast<std::size_t>(k)];
      if (std::fabs(z) <= max_elevation) continue;
      std::printf("\nError: elevation map %s, row %d, column %d: elevation %g m lies beyond %g m of any datum.\n"
                  "Check the map's values and units.  TORVA terminating.\n\n",
                  ms.project.elevation.c_str(), r, c, z, max_elevation);
      stop_run(ms.project.elevation);
      return false;
    }
  }
  return true;
}

void write_mask_map(model_state& ms) {
  if (!open_file_handle(ms.maskmap_file, "maskmap", "w")) {
    std::printf("Error: unable to open mask map file for writing\n");
    return;
  }
  const std::string text = mask_map_text(ms);
  std::fwrite(text.data(), 1, text.size(), ms.maskmap_file.stream);
  // Left open with the run's other outputs, so that a set-up that fails
  // later takes it away with them.
  std::fflush(ms.maskmap_file.stream);
}

void outlet_outside_mask() {
  std::printf("\nThe outlet row and column you specified in the project file are not\n");
  std::printf("inside the watershed mask.  Check the outlet row and column again, and\n");
  std::printf("make sure they are correctly specified in the project file using the\n");
  std::printf("OUTROW and OUTCOL project file cards.  TORVA terminating.\n\n");
  stop_run();
}

}  // namespace

int number_mask_cells(array2d<int>& mask, int rows, int cols) {
  int count = 0;
  for (int i = 0; i <= rows + 1; ++i) {
    int* row = mask[static_cast<std::size_t>(i)];
    for (int j = 0; j <= cols + 1; ++j)
      if (row[j] != 0) row[j] = ++count;
  }
  return count;
}

double cell_size_key(double size) { return std::trunc((size + 0.001) * 10.0); }

std::string mask_map_text(const model_state& ms) {
  std::string text;
  char line[96];
  auto add = [&](int n) { text.append(line, static_cast<std::size_t>(std::clamp(n, 0, int(sizeof line) - 1))); };
  add(std::snprintf(line, sizeof line, "north: %9.2lf\n", ms.north));
  add(std::snprintf(line, sizeof line, "south: %9.2lf\n", ms.south));
  add(std::snprintf(line, sizeof line, "east: %9.2lf\n", ms.east));
  add(std::snprintf(line, sizeof line, "west: %9.2lf\n", ms.west));
  add(std::snprintf(line, sizeof line, "rows: %5d\n", ms.header_rows));
  add(std::snprintf(line, sizeof line, "cols: %5d\n", ms.header_cols));
  text.reserve(text.size() + static_cast<std::size_t>(ms.rows) * (static_cast<std::size_t>(ms.cols) * 3 + 1));
  for (int i = 1; i <= ms.rows; ++i) {
    const int* row = ms.mask[static_cast<std::size_t>(i)];
    for (int j = 1; j <= ms.cols; ++j) {
      const auto [end, ec] = std::to_chars(line, line + sizeof line, row[j]);
      text.append(line, end);
      text += ' ';
    }
    text += '\n';
  }
  return text;
}

void read_watershed_mask(model_state& ms) {
  const std::string& name = ms.project.watershed_mask;
  setup_notice(ms, "reading watershed mask from file: %s\n", name.c_str());
  const bool read = read_grid_map(ms, ms.watershed_mask_file, name, map_kind_mask, ms.mask, {}, {}, {});
  close_file_handle(ms.watershed_mask_file);
  if (!read || !cell_size_agrees(ms)) return;

  ms.num_cells = number_mask_cells(ms.mask, ms.rows, ms.cols);
  if (ms.num_cells == 0) {
    std::printf("\nThe watershed mask %s has no active cell: every value of its grid is 0.\n"
                "Mark the cells of the watershed with a value other than 0.  TORVA terminating.\n\n",
                name.c_str());
    stop_run(name);
    return;
  }
  setup_notice(ms, "number of grid cells in watershed: %d\n", ms.num_cells);
  ms.watershed_area = ms.gridsize * ms.gridsize * ms.num_cells;
  // The split of the grid among processes; a run on one process has none.
  setup_domain_partition(partition_record, ms.mask, ms.rows, ms.cols, ms.num_cells, run_record.process_count,
                         run_record.partition_rank);
}

void read_elevation(model_state& ms) {
  const std::string& name = ms.project.elevation;
  setup_notice(ms, "reading elevation map from file: %s\n", name.c_str());
  const std::span<double> cells(ms.elevation.data(), ms.elevation.size());
  const bool read = read_grid_map(ms, ms.elevation_file, name, map_kind_real, ms.mask, cells, {}, {});
  close_file_handle(ms.elevation_file);
  if (!read || !elevations_plausible(ms)) return;

  ms.outlet_cell = 0;
  if (ms.outlet_row >= 1 && ms.outlet_row <= ms.header_rows && ms.outlet_col >= 1 && ms.outlet_col <= ms.header_cols)
    ms.outlet_cell = ms.mask[static_cast<std::size_t>(ms.outlet_row)][ms.outlet_col];
  if (ms.outlet_cell == 0 && !ms.chan_explicit) {
    outlet_outside_mask();
    return;
  }
  setup_notice(ms, "outlet is in grid cell: %d\n", ms.outlet_cell);
}

void build_grid(model_state& ms) {
  ms.rows = ms.general.rows;
  ms.cols = ms.general.cols;
  if (!grid_is_usable(ms)) return;
  // The mask's header must agree with ROWS and COLS, and its file hold that
  // many values, before a grid of that size is reserved.
  if (!check_grid_map_size(ms.watershed_mask_file, ms.project.watershed_mask, ms.rows, ms.cols)) {
    close_file_handle(ms.watershed_mask_file);
    return;
  }

  alloc_2d_int(ms.mask, ms.rows + 1, ms.cols + 1, "mask");
  alloc_2d_int(ms.data, ms.rows + 1, ms.cols + 1, "data");
  if (!allocated(ms.mask && ms.data, 1)) return;

  read_watershed_mask(ms);
  if (stopped()) return;

  const int n = ms.num_cells;
  alloc_1d_double(ms.elevation, n, "elevation");
  alloc_1d_double(ms.exchange_map_buffer, n, "exchange_map_buffer");
  if (!allocated(ms.elevation && ms.exchange_map_buffer, n)) return;

  read_elevation(ms);
  if (stopped()) return;
  // "maskmap" is written once both maps of the grid have been accepted.
  write_mask_map(ms);
  alloc_cell_arrays(ms);
}

void init_model_inputs(model_state& ms) {
  build_grid(ms);
  if (stopped()) return;
  for (setup_phase phase : {setup_phase::ground, setup_phase::surface, setup_phase::initial_water,
                            setup_phase::networks})
    if (!setup_processes(ms, phase)) return;
}

bool cell_position(const grid_record& grid, int cell, int& row, int& col) {
  row = col = 0;
  if (cell < 1 || !grid.mask) return false;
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

std::string cell_label(const grid_record& grid, int cell) {
  int row = 0, col = 0;
  cell_position(grid, cell, row, col);
  return format_text("grid cell %d (row %d, column %d)", cell, row, col);
}

grid_neighbours neighbours_of(const grid_record& grid) {
  return {grid.rightcon.data(), grid.belowcon.data(), grid.leftcon.data(), grid.abovecon.data()};
}
