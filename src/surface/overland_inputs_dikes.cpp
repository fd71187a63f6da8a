// Dikes between cells and wetland cells.
#include <cstdio>

#include "input/mapping_tables.h"
#include "base/text_format.h"
#include "input/grid_setup.h"
#include "input/raster_map.h"
#include "input/setup_notice.h"
#include "base/error_record.h"
#include "surface/lowspot_file.h"
#include "surface/overland_inputs.h"
#include "surface/overland_setup_view.h"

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
bool dike_codes_valid(const overland_setup_view& v, const std::string& file_name) {
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const int code = v.overland.dike_mask[static_cast<std::size_t>(i)];
    if (code >= 0 && code <= all_dike_sides) continue;
    stop_overland_input(
        format_text("\nThe dike code of %s is %d in the dike map ", cell_label(v.grid, i).c_str(), code) + file_name +
            ".\nA code is the sum of the sides that carry a dike: 1 top, 2 right, 4 bottom, "
            "8 left (0 to 15).  TORVA terminating.\n",
        file_name);
    return false;
  }
  return true;
}

}  // namespace

void read_dike_map(const overland_setup_view& v) {
  const project_cards& p = v.project;
  if (!check_overland_options(p)) return;
  if (!p.dike_map_on) return;

  if (!open_file_handle(v.dike_map_file, p.dike_map, "r")) {
    stop_overland_input("Can't open input dike mask file named: " + p.dike_map + "\n", p.dike_map);
    return;
  }
  alloc_1d_int(v.overland.dike_mask, v.grid.num_cells, "dike_mask");
  if (!allocated(static_cast<bool>(v.overland.dike_mask), v.grid.num_cells)) return;
  setup_notice(notices_of(v), "reading overland flow dike map from file: %s\n", p.dike_map.c_str());
  const bool read =
      read_grid_map(v.grid, v.map_header, v.dike_map_file, p.dike_map, map_kind_category, {}, {},
                    {v.overland.dike_mask.data(), v.overland.dike_mask.size()});
  close_file_handle(v.dike_map_file);
  if (!read) return;
  if (!dike_codes_valid(v, p.dike_map)) return;
  // Low spots: stretches of dike over which water may cross.
  if (!p.lowspot_file_on) return;
  if (!open_file_handle(v.lowspot_file_file, p.lowspot_file, "r")) {
    stop_overland_input("Can't open input dike mask file named: " + p.lowspot_file + "\n", p.lowspot_file);
    return;
  }
  read_lowspot_file(v.lowspot_file_file, p.lowspot_file, v.overland.low_spot_count, v.overland.low_spots);
  close_file_handle(v.lowspot_file_file);
}

void read_wetlands(const overland_setup_view& v) {
  if (!v.overland.wetlands) return;
  alloc_1d_int(v.overland.wetland_mask, v.grid.num_cells, "wetland_mask");
  if (!allocated(static_cast<bool>(v.overland.wetland_mask), v.grid.num_cells)) return;
  // On success the table reader prints the notice "Simulating wetlands".
  read_wetland_table(tables_of(v), v.project.mapping_table, v.overland.wetland_count, v.overland.wetland_props,
                     v.overland.wetland_mask);
}
