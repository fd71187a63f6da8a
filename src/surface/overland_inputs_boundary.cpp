// Overland boundary cells: the OVERLAND_BOUNDARY table of the mapping table
// file gives each cell a type and a parameter (surface/overland_step.h).
#include <cstdio>

#include "input/mapping_tables.h"
#include "base/text_format.h"
#include "input/grid_setup.h"
#include "base/error_record.h"
#include "surface/overland_inputs.h"
#include "surface/overland_setup_view.h"

namespace {

// Each phrase finishes the sentence "The overland boundary of ... has ..." in read_ov_boundary, so
// a new one must read as its object. The case none ends in the empty string, which that caller
// does not print because it returns first when no cell is at fault.
const char* fault_text(boundary_fault fault) {
  switch (fault) {
    case boundary_fault::not_a_number: return "a type or parameter that is not a number";
    case boundary_fault::unknown_type: return "a type other than 0 to 5";
    case boundary_fault::negative_slope: return "a negative slope for its normal-depth outflow (type 1)";
    case boundary_fault::none: break;
  }
  return "";
}

}  // namespace

void read_ov_boundary(const overland_setup_view& v) {
  const project_cards& p = v.project;
  overland_record& ov = v.overland;
  if (!p.ov_boundary) return;
  const int n = v.grid.num_cells;
  alloc_1d_double(ov.boundary_value, n, "boundary_value");
  alloc_1d_double(ov.boundary_param, n, "boundary_param");
  alloc_1d_int(ov.boundary_type, n, "boundary_type");
  // A grid without cells needs no storage, so a missing array counts as a failure only when n is
  // positive.
  if (n > 0 && (!ov.boundary_value || !ov.boundary_param || !ov.boundary_type)) {
    stop_overland_input("Not enough memory for the overland boundary cells.  TORVA terminating.\n");
    return;
  }

  if (v.input.mapping_table_presence[checklist_overland_boundary] == 0) {
    // Reported at once: left pending, a later reader could overwrite it and
    // the run would go on without its boundary cells.
    error_record.set(err_no_overland_boundary_table);
    report_error(error_record);
  } else if (p.mapping_table_on) {
    // The slots fix which array gets which quantity: the type value first, its parameter second.
    // Swapped, a slope of 0.01 would be truncated to type 0 and the cell would lose its boundary.
    table_outputs outputs{};
    outputs[0] = {ov.boundary_value.data(), ov.boundary_value.size()};
    outputs[1] = {ov.boundary_param.data(), ov.boundary_param.size()};
    if (!read_mapping_table(tables_of(v), p.mapping_table, mapping_card_overland_boundary, outputs)) return;
  }

  // The spans take in the unused entry 0 because cells count from 1. The call fills boundary_type
  // for every cell, also for those after the first unusable one.
  const boundary_check check =
      boundary_types_from_values({ov.boundary_value.data(), ov.boundary_value.size()},
                                 {ov.boundary_param.data(), ov.boundary_param.size()},
                                 {ov.boundary_type.data(), ov.boundary_type.size()}, n);
  // A stop already recorded keeps its own message; a cell fault found after it is not reported on
  // top.
  if (check.cell == 0 || error_record.stop) return;
  const auto k = static_cast<std::size_t>(check.cell);
  // The message shows the value as it was read, not the truncated type: 7.5 is refused and printed
  // as 7.5, while 5.9 passes as type 5.
  const std::string text = format_text(
      "\nThe overland boundary of %s has %s:\n"
      "  type value %g, parameter %g.\n"
      "Types: 0 none, 1 normal-depth outflow (parameter: slope), 2 constant water level, 3 water level\n"
      "from a time series, 4 inflow in ft3/s and 5 inflow in m3/s from a time series.\n",
      cell_label(v.grid, check.cell).c_str(), fault_text(check.fault), ov.boundary_value[k], ov.boundary_param[k]);
  stop_overland_input(text + ("It was read from " + table_source("OVERLAND_BOUNDARY", p.mapping_table)) +
                      ".  TORVA terminating.\n");
}
