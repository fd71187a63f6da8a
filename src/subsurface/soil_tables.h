// The tables of the subsurface in the mapping table file: the wells and the
// Richards soils. Each reader opens the file afresh and reports its own
// failures (error_record).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "subsurface/well_entry.h"

struct groundwater_record;
struct input_view;
struct subsurface_setup_view;
struct table_rows;

// Reads the WELL_TABLE table and its index map (id 0: no well) and hands the
// table and the map's ids to build_well_list, which fills the wells of
// groundwater. True on success, false after a reported failure.
bool read_well_table(groundwater_record& groundwater, const input_view& v, const std::string& file_name);
// The well-table entries of the rows, in file order: the flag is the first
// value truncated; a first value of 0 makes the second the constant rate,
// any other makes its truncated value the time-series index.
std::vector<well_entry> well_table_entries(const table_rows& rows);

// Reads the soil curve's index map (a category map) into soil_type (cells
// 1..N) and the soil parameters with read_richards_soil_table. Returns that
// reader's result; -1 when the index map does not open (code 132).
int read_richards_soil_maps(const subsurface_setup_view& v, const std::string& file_name, int soil_curve,
                            std::span<int> soil_type);
