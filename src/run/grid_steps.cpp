/*
 * Builds the model grid and runs the set-up that rests on it. The watershed mask comes first, then
 * the elevations and the arrays per cell, and after them the processes' set-up phases in a fixed
 * order. The neighbour tables must be filled before the surface slopes, which are computed from
 * them. Failures travel through the shared error record as well as through return values, so
 * stopped() is tested after calls that return nothing.
 */
#include "run/grid_steps.h"

#include <cstdio>
#include <span>
#include <string>

#include "input/connectivity.h"
#include "input/grid_setup.h"
#include "input/setup_notice.h"
#include "run/cell_arrays.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/fixed_files.h"
#include "run/model_state.h"
#include "base/process_verbs.h"
#include "surface/low_spot_checks.h"
#include "run/process_table.h"

namespace {

bool stopped() { return error_record.stop != 0; }

// Stores `own_message_code` after the caller has printed its explanation (or
// the allocation helper has named the array), and reports it.
void stop_run(const std::string& file_name = {}) {
  error_record.set(own_message_code, {}, file_name);
  report_error(error_record);
}

void write_mask_map(model_state& ms) {
  // A mask map that cannot be opened prints a message but sets no stop, so the set-up goes on
  // without it.
  if (!open_file_handle(ms.maskmap_file, fixed_file_name(fixed_file::maskmap), "w")) {
    std::printf("Error: unable to open mask map file for writing\n");
    return;
  }
  const std::string text = mask_map_text(ms);
  std::fwrite(text.data(), 1, text.size(), ms.maskmap_file.stream);
  // Left open with the run's other outputs, so that a set-up that fails
  // later takes it away with them.
  std::fflush(ms.maskmap_file.stream);
}

}  // namespace

void build_grid(model_state& ms) {
  if (!reserve_grid(ms, ms.project, ms.general.rows, ms.general.cols, ms.watershed_mask_file, ms.project.watershed_mask))
    return;
  read_watershed_mask(ms, ms.project, ms, ms.watershed_mask_file, ms.project.watershed_mask, ms.gridsize);
  if (stopped()) return;

  // Taken after the mask has been read, because the arrays below must match the cells it leaves in
  // the model.
  const int n = ms.num_cells;
  alloc_1d_double(ms.elevation, n, "elevation");
  alloc_1d_double(ms.exchange_map_buffer, n, "exchange_map_buffer");
  // With no cells an empty array is no sign of a failed allocation, hence the test on n.
  if (!(ms.elevation && ms.exchange_map_buffer) && n > 0) {
    stop_run();
    return;
  }

  read_elevation(ms, ms, ms.elevation_file, ms.project.elevation, {ms.elevation.data(), ms.elevation.size()},
                 {ms.outlet_row, ms.outlet_col, &ms.project});
  if (stopped()) return;
  // "maskmap" is written once both maps of the grid have been accepted.
  write_mask_map(ms);
  // A stop raised in here is not tested in this function; init_model_inputs looks for it as soon
  // as build_grid returns.
  alloc_cell_arrays(ms);
}

void init_model_inputs(model_state& ms) {
  build_grid(ms);
  if (stopped()) return;
  // The list fixes the order of the phases over all processes. The first phase that fails ends the
  // set-up, and the later ones do not run.
  for (setup_phase phase : {setup_phase::ground, setup_phase::surface, setup_phase::initial_water,
                            setup_phase::networks})
    if (!setup_processes(ms, phase)) return;
}

void build_cell_connectivity(model_state& ms) {
  console_notice(ms, "building cell to cell connectivity information\n");
  if (ms.num_cells < 1) return;  // the grid set-up stopped the run before any cell existed
  // The tables are checked against the mask while they are built. A mismatch refuses the run and
  // returns before the low spots are looked at.
  if (!build_neighbour_tables(ms.rows, ms.cols, {ms.rightcon.data(), ms.rightcon.size()},
                              {ms.belowcon.data(), ms.belowcon.size()}, {ms.abovecon.data(), ms.abovecon.size()},
                              {ms.leftcon.data(), ms.leftcon.size()}, ms.mask)) {
    refuse_with_message("\nError: the neighbour tables do not match the cells of the watershed mask " +
                            ms.project.watershed_mask + ".\n",
                        ms.project.watershed_mask);
    return;
  }
  // The low-spot check needs both cards; with only one of them the function is finished here.
  if (!ms.project.dike_map_on || !ms.project.lowspot_file_on) return;
  // The returned text is both result and message: empty means the low spots passed, anything else
  // is printed as the reason for refusing the file.
  const std::string failure = check_low_spots(ms, ms, ms.project.lowspot_file);
  if (failure.empty()) return;
  refuse_with_message(failure, ms.project.lowspot_file);
}

void compute_surface_slopes(model_state& ms) {
  const int n = ms.num_cells;
  // Written as a negated comparison so that a cell size that is not a number is turned away along
  // with zero and negative ones. The slope arrays then keep what they held.
  if (n < 1 || !(ms.gridsize > 0.0)) return;
  compute_slopes(n, ms.gridsize, {ms.elevation.data(), ms.elevation.size()},
                 {ms.rightcon.data(), ms.rightcon.size()}, {ms.belowcon.data(), ms.belowcon.size()},
                 {ms.slope_x.data(), ms.slope_x.size()}, {ms.slope_y.data(), ms.slope_y.size()});
}
