// Index maps and the assignment of table values to the cells.
//
// An index map is a raster map of integer ids over the run's grid. Only the
// ids of active cells are kept; every active cell's id must lie in 1..the
// table's largest id (0 is allowed where it means "none": wells, wetlands).
// A table column is turned into a look-up by id, and the look-up into a
// per-cell array placed by the cell number the mask holds at each row and
// column.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "input/raster_map.h"
#include "base/alloc.h"

struct file_handle;
struct grid_record;
struct input_view;
struct table_rows;

// True when grid holds a mask of the run's grid ([0..rows+1][0..cols+1]) whose
// active entries are cell numbers of 1 or more; otherwise refuses (`own_message_code`)
// with a message naming `what`. largest_cell receives the largest cell number.
bool mask_ready(const grid_record& grid, const std::string& what, int& largest_cell);

// Reads an open index map into index_data ([0..rows+1][0..cols+1], made
// here): the header lands in v.map_header and must give the
// grid's size (codes 72 to 74); the id of every active cell is kept, 0
// elsewhere. An active cell whose id is above largest_id stores code 71 with
// its row and column; one whose id is negative, or 0 when zero_ids is false,
// is refused naming the map, row and column. Prints the cell count of every
// id used. Returns true on success; failures are stored and reported.
// With keep_outside the ids outside the mask stay as read (for a caller
// that refuses them), unchecked and uncounted.
bool read_index_map(const input_view& v, file_handle& map, const std::string& file_name, int largest_id, bool zero_ids,
                    array2d<int>& index_data, bool keep_outside = false);
// Opens the index map (code 65 when it does not open), reads and closes it.
bool load_index_map(const input_view& v, const std::string& file_name, int largest_id, bool zero_ids,
                    array2d<int>& index_data, bool keep_outside = false);

// Refuses (`own_message_code`, reported) the first active cell of the index
// map whose id above 0 has no row in the table, naming the map, the cell's
// row and column, the id, the table and its file: such a cell would take 0
// for every value of the table.
bool every_id_has_a_row(const grid_record& grid, const table_rows& rows, const array2d<int>& index_data,
                        const std::string& table, const std::string& table_file, const std::string& map_file);

// The look-up of one value column (from 1): entry i holds the value of id i,
// 0 for an id without a row; of two rows with one id the later wins.
std::vector<double> table_column_by_id(const table_rows& rows, int column);

// Writes lookup[id] at the cell number of every active cell (id 0 gives 0).
// Cells outside the output and ids outside the look-up are left alone; the
// readers check both before they call it.
void index_map_to_cells(std::span<double> output, const std::vector<double>& lookup, const array2d<int>& index_data,
                        int_grid_cref mask, int rows, int cols);

// True when every given output holds the cells 1..largest_cell; otherwise
// refuses naming the table and the value column.
bool outputs_hold_cells(std::span<const std::span<double>> outputs, int largest_cell, const std::string& table);
