// The map step of the time loop: at every map time each requested quantity
// is written as a numbered ASCII grid file in its folder (separate-grid
// mode) or as one block of its data set, then the contaminant maps.
#include <cstdio>
#include <span>
#include <vector>

#include "output/dataset_format.h"
#include "output/grid_writers.h"
#include "output/map_datasets.h"
#include "output/map_writer.h"
#include "output/nutrient_outputs.h"
#include "output/output_steps.h"
#include "output/output_view.h"
#include "base/error_record.h"
#include "base/run_record.h"

namespace {

// The base name of a quantity's grid files in `folder`.
const char* grid_base(const map_quantity_row& row, std::string_view folder) {
  return row.folder_base != nullptr && ends_in_separator(folder) ? row.folder_base : row.grid_base;
}

// False when a grid file could not be opened (reported, the run stops).
bool write_grid_files(const output_view& v) {
  ++v.output.map_step_counter;
  std::vector<double> scratch;
  for (map_quantity q : map_order<&map_places::grid>()) {
    if (!map_requested(v, q)) continue;
    const map_quantity_row& row = map_row(q);
    const std::string& folder = map_card_value(v, q);
    const std::span<const double> values = row.values(v, scratch);
    const std::string name = map_grid_file_name(folder, grid_base(row, folder), v.output.map_step_counter, ".asc");
    std::printf("opening file %s\n", name.c_str());
    file_handle file;
    if (!open_grid_file(file, name, row.grid_failure)) return false;
    write_ascii_grid(file, run_grid_geometry(v.grid), values, v.clock.gridsize);
    close_file_handle(file);
  }
  return true;
}

void write_dataset_steps(const output_view& v) {
  const double minutes = map_time_minutes(v);
  const bool binary = v.output.binary_maps != 0;
  std::vector<double> scratch;
  for (map_quantity q : map_order<&map_places::write>()) {
    if (!map_requested(v, q)) continue;
    const std::span<const double> values = map_row(q).values(v, scratch);
    write_map_dataset_step(map_dataset_file(v, q), minutes, run_grid_geometry(v.grid), values, binary);
  }
}

}  // namespace

std::string grid_map_files(std::string_view folder, map_quantity q) {
  const map_quantity_row& row = map_row(q);
  if (row.places.grid == no_place) return {};
  std::string name = map_grid_file_name(folder, grid_base(row, folder), 0, ".asc");
  return name.replace(name.size() - 8, 4, "NNNN");  // ".0000.asc"
}

void check_grid_map_folders(const output_view& v) {
  if (!v.output.grid_maps) return;
  for (map_quantity q : map_order<&map_places::grid>()) {
    if (!map_requested(v, q)) continue;
    const std::string& folder = map_card_value(v, q);
    if (!check_written_folder("map", folder, "card " + map_card_name(q) + " " + folder)) return;
  }
}

bool is_map_time(const output_view& v) {
  const int every = v.clock.map_steps >= 1 ? v.clock.map_steps : 1;
  return (v.clock.step_counter - 1) % every == 0;
}

void write_maps(const output_view& v) {
  // The flood grid keeps the ponds' deepest water of every step.
  if (v.project.flood_grid_on) add_pond_depths(v, v.output.pond_max_depth, true);
  if (!is_map_time(v) || run_record.partition_rank != 0) return;
  if (v.output.grid_maps) {
    if (!write_grid_files(v)) return;
  } else if (v.output.dataset_maps) {
    write_dataset_steps(v);
  }
  const double minutes = map_time_minutes(v);
  for (std::size_t c = 1; c < v.output.contam_map_writers.size(); ++c) {
    write_map_step(v.output.contam_map_writers[c][1], minutes);
    if (error_record.stop) return;
    write_map_step(v.output.contam_map_writers[c][2], minutes);
    if (error_record.stop) return;
  }
  write_nutrient_output(v);
}
