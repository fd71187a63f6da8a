/*
 * Opens, finishes and closes the map data sets of a run, driven by the rows of the quantity table.
 * Set-up opens a file for each requested quantity in its slot of `dataset_files`, the map step
 * appends blocks to it, and the end of the run adds the end record and closes it. An open slot is
 * what tells the closing steps that there is something to finish. The flood grid must be written
 * before the general closing, which would otherwise end and close its data set without a step.
 */
#include "output/map_datasets.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "input/card_catalogue.h"
#include "output/dataset_format.h"
#include "output/grid_writers.h"
#include "output/map_writer.h"
#include "output/output_steps.h"
#include "output/output_view.h"
#include "output/summary_view.h"
#include "base/error_record.h"

namespace {

constexpr int first_object_id = 1010;

// The deepest water of every cell over the run: the overland's, or a
// pond's where it stood deeper.
std::span<const double> flood_depths(const output_view& v, std::vector<double>& buffer) {
  // Works on a copy, so the overland's own maxima stay as they are. The span returned views
  // `buffer`, which must outlive it.
  buffer.assign(v.overland.max_depth.data(), v.overland.max_depth.data() + v.overland.max_depth.size());
  const array1d<double>& pond = v.output.pond_max_depth;
  // Entry 0 is unused. The double bound lets an empty or short pond array leave the remaining
  // cells at the overland's depth.
  for (std::size_t i = 1; i < buffer.size() && i < pond.size(); ++i) buffer[i] = std::max(buffer[i], pond[i]);
  return buffer;
}

// The flood grid of a separate-grid run: one ASCII grid in the card's file.
void write_flood_grid_file(const output_view& v) {
  const std::string& name = map_card_value(v, map_q_flood_grid);
  file_handle file;
  if (!open_grid_file(file, name, map_row(map_q_flood_grid).grid_failure)) return;
  std::vector<double> buffer;
  write_ascii_grid(file, run_grid_geometry(v.grid), flood_depths(v, buffer), v.clock.gridsize);
  close_file_handle(file);
}

}  // namespace

// For example, counter 90 with a time step of 10 gives 900 / 60.0 = 15 minutes.
double map_time_minutes(const output_view& v) { return v.clock.step_counter * v.clock.time_step / 60.0; }

int map_object_id(map_quantity q) { return first_object_id + static_cast<int>(q); }

const char* map_dataset_name(map_quantity q) { return map_row(q).dataset_name; }

template <class View>
bool map_requested(const View& v, map_quantity q) {
  // The card's flag comes first; a requested quantity is still refused when the run lacks the
  // process that supplies its values.
  const map_quantity_row& row = map_row(q);
  if (v.project.*row.given == 0) return false;
  switch (row.needs) {
    case map_needs::infiltration_rate: return v.soil.rate_of_infil != 0;
    case map_needs::groundwater: return v.groundwater.water_table != 0 && v.groundwater.gw_simulation != 0;
    case map_needs::erosion: return v.sediment.sed_options.erosion_on != 0;
    case map_needs::contaminants: return v.constituents.ov_con_trans != 0;
    case map_needs::card_only: return true;
  }
  return true;
}
// The template bodies are in this source file, so each view type used elsewhere needs its
// instantiation here to link.
template bool map_requested(const output_view&, map_quantity);
template bool map_requested(const summary_view&, map_quantity);

template <class View>
const std::string& map_card_value(const View& v, map_quantity q) {
  return v.project.*map_row(q).card;
}
template const std::string& map_card_value(const output_view&, map_quantity);
template const std::string& map_card_value(const summary_view&, map_quantity);

std::string map_card_name(map_quantity q) { return file_card_name(map_row(q).card); }

file_handle& map_dataset_file(const output_view& v, map_quantity q) {
  return v.files.dataset_files[static_cast<std::size_t>(q)];
}

bool start_map_dataset(int object_id, std::string_view file_name, std::string_view dataset_name, file_handle& file,
                       const output_view& v) {
  const bool binary = v.output.binary_maps != 0;
  // Binary is tested first: with both flags set a data set is still opened. This false carries no
  // error, so only the stop flag tells it from a failed open.
  if (!binary && v.output.grid_maps != 0) return false;
  if (!open_file_handle(file, file_name, binary ? "wb" : "w")) {
    error_record.set(err_output_file_open, {}, file_name);
    error_record.stop = 1;
    return false;
  }
  if (binary)
    write_binary_dataset_header(file, object_id, dataset_name, v.grid.rows, v.grid.cols);
  else
    write_ascii_dataset_header(file, object_id, dataset_name, v.grid.rows, v.grid.cols);
  return true;
}

void setup_map_output(map_quantity q, const output_view& v) {
  start_map_dataset(map_object_id(q), map_card_value(v, q), map_dataset_name(q), map_dataset_file(v, q), v);
}

void setup_map_outputs(const output_view& v) {
  for (map_quantity q : map_order<&map_places::setup>())
    if (map_requested(v, q)) setup_map_output(q, v);
}

void write_flood_grid_final(const output_view& v) {
  if (!v.project.flood_grid_on) return;
  file_handle& file = map_dataset_file(v, map_q_flood_grid);
  // Closed in separate-grid mode, but also after a failed open; only the former writes a grid.
  if (!file.is_open()) {
    if (v.output.grid_maps) write_flood_grid_file(v);
    return;
  }
  const bool binary = v.output.binary_maps != 0;
  std::vector<double> buffer;
  write_map_dataset_step(file, map_time_minutes(v), run_grid_geometry(v.grid), flood_depths(v, buffer), binary);
  write_map_dataset_end(file, binary);
  // Closing here makes end_map_datasets pass over this slot, so the end record isn't written
  // twice.
  close_file_handle(file);
}

void end_map_datasets(const output_view& v) {
  const bool binary = v.output.binary_maps != 0;
  for (map_quantity q : map_order<&map_places::end>()) {
    file_handle& file = map_dataset_file(v, q);
    if (!file.is_open()) continue;
    write_map_dataset_end(file, binary);
    close_file_handle(file);
  }
}
