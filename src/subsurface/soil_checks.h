// What the soil set-up readers share besides the per-cell checks and
// messages of the overland input readers (surface/overland_inputs.h):
// stopping the run with a message of their own, the raster map read into
// the second array, and the presence of a mapping table.
#pragma once

#include <span>
#include <string>

struct file_handle;
struct grid_record;
struct raster_header;
struct input_record;
struct project_cards;

// Prints the explanation (console and summary file), stores `own_message_code` and
// reports it, which stops the run.
void stop_soil_setup(const std::string& explanation);

// Reads the open real map into the cells 1..N of `values` through the map
// reader's second array (kind 3) and closes it. False after the map reader
// has reported a failure.
bool read_soil_map_second(const grid_record& grid, raster_header& header, file_handle& file, const std::string& name,
                          std::span<double> values);

// True when the mapping table file is given and holds the table of the checklist entry.
bool soil_table_present(const project_cards& project, const input_record& input, int checklist_entry);

// Refuses the first cell 1..N whose saturated conductivity (cm/h, as read) is
// not 0 and lies outside [low, high], a sign of a map in another unit, with a
// message naming the cell, its row and column, the source and the range, as
// check_cell_values does. Returns false after stopping the run.
bool check_conductivity_values(const grid_record& grid, std::span<const double> values, const std::string& source,
                               double low, double high);
