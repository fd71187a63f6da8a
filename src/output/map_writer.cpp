/*
 * Carries one gridded output from opening through its map times to closing, either as numbered
 * ASCII grid files or as blocks of a single data set. Opening stores the names, format and grid;
 * the numbers themselves are not copied but read at each step through a pointer or a view, so
 * their storage has to outlive the writer's use. Closing depends on the data-set handle alone,
 * which makes it harmless for a writer that never opened one, as in separate-grid mode.
 */
#include "output/map_writer.h"

#include <cstdio>

#include "output/dataset_format.h"
#include "output/grid_writers.h"
#include "output/map_datasets.h"
#include "output/output_view.h"
#include "base/error_record.h"

map_writer::~map_writer() { close_map_writer(*this); }

int map_format_of_type(int map_type) {
  switch (map_type) {
    case 0: return map_format_grids;
    case 2: return map_format_binary;
    default: return map_format_ascii;
  }
}

void init_map_writer(map_writer& w) {
  // Closing comes before the reset because the end record depends on the old format and the open
  // handle, both of which the assignment replaces.
  close_map_writer(w);
  w = map_writer{};
}

bool open_map_writer(map_writer& w, int format, std::string_view folder, std::string_view file_part, int object_id,
                     std::string_view dataset_name, const output_view& v) {
  w.format = format;
  w.file_part = file_part;
  w.extension = ".asc";
  w.folder = folder;
  w.dataset_name = dataset_name;
  w.grid = run_grid_geometry(v.grid);
  w.cell_size = v.clock.gridsize;
  const std::string file_name = w.folder + w.file_part;
  // The run's output switches, not `format`, decide this branch. Only the folder is tested here,
  // since each grid file is opened at its own map time.
  if (v.output.binary_maps == 0 && v.output.grid_maps != 0)
    return check_written_folder("map", w.folder, "the contaminant output name " + w.folder);
  return start_map_dataset(object_id, file_name, w.dataset_name, w.dataset, v);
}

void write_map_step(map_writer& w, double minutes) {
  std::span<const double> values = w.row_values;
  // A bound `values` container wins over `row_values`, and its address and size are taken afresh
  // at each step.
  if (w.values != nullptr) values = std::span<const double>(w.values->data(), w.values->size());
  if (w.format == map_format_ascii || w.format == map_format_binary) {
    write_map_dataset_step(w.dataset, minutes, w.grid, values, w.format == map_format_binary);
    return;
  }
  if (w.format != map_format_grids) return;
  // Folder "out", data set "Total_ov_N", an empty file part and counter 3 give
  // out/Total_ov_N.0003.asc.
  const std::string name = map_grid_file_name(w.folder, w.dataset_name + w.file_part, w.counter, w.extension);
  std::printf("opening file %s\n", name.c_str());
  file_handle file;
  if (!open_grid_file(file, name, "Can't open map for writing: %s\n")) return;
  write_ascii_grid(file, w.grid, values, w.cell_size);
  close_file_handle(file);
  ++w.counter;
}

void close_map_writer(map_writer& w) {
  if (!w.dataset.is_open()) return;
  write_map_dataset_end(w.dataset, w.format == map_format_binary);
  close_file_handle(w.dataset);
}

bool open_grid_file(file_handle& file, const std::string& name, const char* failure) {
  if (open_file_handle(file, name, "w")) return true;
  std::printf(failure, name.c_str());
  error_record.set(own_message_code, {}, name);
  report_error(error_record);
  return false;
}

bool check_written_folder(const char* kind, const std::string& folder, const std::string& what) {
  std::string where;
  const std::string problem = output_folder_problem(folder, where);
  if (problem.empty()) return true;
  print_message(summary_log, "\nError: the " + std::string(kind) + " folder " + where + " (" + what +
                                 ") cannot be written: " + problem + ".\n");
  error_record.set(own_message_code, {}, folder);
  error_record.stop = 1;
  return false;
}

bool ends_in_separator(std::string_view folder) {
  return !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
}

std::string map_grid_file_name(std::string_view folder, std::string_view stem, int number,
                               std::string_view extension) {
  std::string name = native_path(folder);
  if (!name.empty() && !ends_in_separator(name)) name += '/';
  char digits[16];
  // Four digits are a minimum width: 7 gives ".0007" and 12345 gives ".12345". Sixteen bytes hold
  // any 32-bit int with its point, sign and terminator.
  std::snprintf(digits, sizeof digits, ".%04d", number);
  name += stem;
  name += digits;
  name += extension;
  return name;
}
