// What the set-up readers of per-cell properties share: a real raster map
// read onto the cells, the check of the values they got, and the names of
// where the values came from for the messages.
#pragma once

#include <span>
#include <string>

struct file_handle;
struct grid_record;
struct raster_header;

// Prints the explanation on the console (and into the summary file), stores
// `own_message_code` with the file name and reports it.
void stop_cell_input(const std::string& explanation, const std::string& file_name = {});

// Where a per-cell array was filled from, for messages.
std::string map_source(const std::string& card, const std::string& file_name);
std::string table_source(const std::string& table, const std::string& mapping_table);

// Reads the open real map `file` (named `file_name` in messages) into the
// per-cell values 1..N of the grid and closes it unless `keep_open`. The
// map's header is left in `header` (the grid's map_header). False after the
// raster reader has reported a failure.
bool read_cell_map(const grid_record& grid, raster_header& header, file_handle& file, const std::string& file_name,
                   std::span<double> values, bool keep_open = false);

// Refuses the first cell 1..N whose value is not a finite number or lies
// outside [low, high], with a message naming the quantity, the cell, its
// row and column and the source. Returns false after stopping the run.
bool check_cell_values(const grid_record& grid, std::span<const double> values, const char* quantity,
                       const std::string& source, double low, double high);
