// map_writer: one further gridded output (a contaminant or nutrient map)
// carried through set-up, the map times and release: separate ASCII grid
// files numbered from 1, or one ASCII or binary data set.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "output/grid_writers.h"
#include "output/output_parts.h"
#include "base/alloc.h"
#include "base/file_handle.h"

struct output_view;

// The map form of a map_type card value: 0 separate grids, 2 binary data set,
// any other an ASCII data set.
int map_format_of_type(int map_type);

void init_map_writer(map_writer& w);
// Stores the format, names and the run's grid; the data-set file is the folder
// immediately followed by the file part, opened and headed as the run's map
// form asks (nothing in separate-grid mode). False after a failed open (code
// 59 stored with the file name).
bool open_map_writer(map_writer& w, int format, std::string_view folder, std::string_view file_part, int object_id,
                     std::string_view dataset_name, const output_view& v);
// One map time: format 1 writes the next grid file, 2 and 3 a block of the
// data set. A grid file that cannot be opened prints its name, stores code
// `own_message_code` and reports it; the counter then stays.
void write_map_step(map_writer& w, double minutes);
// Writes the end record of an open data set and closes it.
void close_map_writer(map_writer& w);

// Opens a grid file for writing; when it cannot be opened prints `failure`
// (a format with one %s) with the name, stores `own_message_code` with the name and
// reports it, and returns false.
bool open_grid_file(file_handle& file, const std::string& name, const char* failure);
// Makes the folder of a family of written files (a quantity's grid files:
// `kind` "map"; the coupled model's files: "exchange") at set-up and checks
// that it can be written, so that a run does not stop at its first write;
// one that cannot is reported naming it and `what` (its card and value) and
// stops the run.
bool check_written_folder(const char* kind, const std::string& folder, const std::string& what);

// True when a folder value ends in '\' or '/'.
bool ends_in_separator(std::string_view folder);
// folder + a separator unless the folder is empty or ends in one + stem +
// "." + the number in four digits + extension. Separators are written '/'.
std::string map_grid_file_name(std::string_view folder, std::string_view stem, int number,
                               std::string_view extension);
