// Dikes between cells and wetland cells.
#include <cstdio>

#include "input/mapping_tables.h"
#include "run/text_format.h"
#include "input/grid_setup.h"
#include "input/raster_map.h"
#include "input/setup_notice.h"
#include "run/error_record.h"
#include "run/input_view_of.h"
#include "run/model_state.h"
#include "surface/lowspot_file.h"
#include "surface/overland_inputs.h"

namespace {

// The side codes 1 top, 2 right, 4 bottom and 8 left add up to at most 15.
constexpr int all_dike_sides = 15;

// An array of a real size that the allocation helper could not give (it has
// named the array) stops the run.
bool allocated(bool present, int size) {
  if (present || size <= 0) return true;
  stop_overland_input("Not enough memory for the overland inputs.  TORVA terminating.\n");
  return false;
}

// Refuses the first cell whose dike code is not a sum of side codes.
bool dike_codes_valid(const model_state& ms, const std::string& file_name) {
  for (int i = 1; i <= ms.num_cells; ++i) {
    const int code = ms.dike_mask[static_cast<std::size_t>(i)];
    if (code >= 0 && code <= all_dike_sides) continue;
    stop_overland_input(format_text("\nThe dike code of %s is %d in the dike map ", cell_label(ms, i).c_str(), code) +
                            file_name +
                            ".\nA code is the sum of the sides that carry a dike: 1 top, 2 right, 4 bottom, "
                            "8 left (0 to 15).  TORVA terminating.\n",
                        file_name);
    return false;
  }
  return true;
}

}  // namespace

void read_dike_map(model_state& ms) {
  if (!check_overland_options(ms)) return;
  const project_cards& p = ms.project;
  if (!p.dike_map_on) return;

  if (!open_file_handle(ms.dike_map_file, p.dike_map, "r")) {
    stop_overland_input("Can't open input dike mask file named: " + p.dike_map + "\n", p.dike_map);
    return;
  }
  alloc_1d_int(ms.dike_mask, ms.num_cells, "dike_mask");
  if (!allocated(static_cast<bool>(ms.dike_mask), ms.num_cells)) return;
  setup_notice(ms, "reading overland flow dike map from file: %s\n", p.dike_map.c_str());
  const bool read = read_grid_map(ms, ms.dike_map_file, p.dike_map, map_kind_category, int_grid_ref(ms.mask), {},
                                  {}, {ms.dike_mask.data(), ms.dike_mask.size()});
  close_file_handle(ms.dike_map_file);
  if (!read) return;
  if (!dike_codes_valid(ms, p.dike_map)) return;
  // Low spots: stretches of dike over which water may cross.
  if (!p.lowspot_file_on) return;
  if (!open_file_handle(ms.lowspot_file_file, p.lowspot_file, "r")) {
    stop_overland_input("Can't open input dike mask file named: " + p.lowspot_file + "\n", p.lowspot_file);
    return;
  }
  read_lowspot_file(ms.lowspot_file_file, p.lowspot_file, ms.low_spot_count, ms.low_spots);
  close_file_handle(ms.lowspot_file_file);
}

void read_wetlands(model_state& ms) {
  if (!ms.wetlands) return;
  alloc_1d_int(ms.wetland_mask, ms.num_cells, "wetland_mask");
  if (!allocated(static_cast<bool>(ms.wetland_mask), ms.num_cells)) return;
  // On success the table reader prints the notice "Simulating wetlands".
  read_wetland_table(view_of_input(ms), ms.project.mapping_table, ms.wetland_count, ms.wetland_props, ms.wetland_mask);
}
