// Tables of the mapping table file ("TORVA_INDEX_MAP_TABLES") and the index
// maps that spread their values over the cells: the entry points of the
// set-up readers and the records the tables fill. This header is included by
// many set-up readers, so it holds types and declarations only.
//
// Per-cell values are placed by the cell number the watershed mask holds at
// the index map's row and column (v.grid.mask), so the value of cell N lands at
// position N of every per-cell array.
#pragma once

#include <array>
#include <span>
#include <string>

#include "input/mapping_table_limits.h"
#include "input/table_records.h"
#include "base/alloc.h"

struct input_view;
struct time_series;

// Card ids of the mapping table file (the keyword catalogue is in
// mapping_table_file.cpp). Tables are ids 1 to 32; the rest mark the lines
// inside a table.
enum mapping_card {
  mapping_card_none = 0,
  mapping_card_roughness = 1,
  mapping_card_interception = 2,
  mapping_card_retention = 3,
  mapping_card_green_ampt = 4,
  mapping_card_green_ampt_moisture = 5,
  mapping_card_richards_havercamp = 6,
  mapping_card_richards_brooks = 7,
  mapping_card_evapotranspiration = 8,
  mapping_card_sediments = 9,
  mapping_card_soil_erosion = 10,
  mapping_card_contaminant_transport = 11,
  mapping_card_wetland_properties = 12,
  mapping_card_material_index = 13,
  mapping_card_overland_boundary = 14,
  mapping_card_time_series_index = 15,
  mapping_card_well_table = 16,
  mapping_card_groundwater = 17,
  mapping_card_groundwater_boundary = 18,
  mapping_card_area_reduction = 19,
  mapping_card_vok_n = 20,
  mapping_card_vok_p = 21,
  mapping_card_vok_c = 22,
  mapping_card_vok_oth = 23,
  mapping_card_dispersion = 24,
  mapping_card_vok_soil_c = 25,
  mapping_card_vok_soil_n = 26,
  mapping_card_vok_soil_p = 27,
  mapping_card_vok_gw_n = 28,
  mapping_card_vok_gw_p = 29,
  mapping_card_vok_gw_oth = 30,
  mapping_card_vok_soil_km = 31,
  mapping_card_vok_soil_koc = 32,
  mapping_card_num_ids = 137,
  mapping_card_index_map = 138,
  mapping_card_num_contam = 139,
  mapping_card_num_sed = 140,
  mapping_card_precip_conc = 50000,
  mapping_card_partition = 60000,
};

// Entries of the mapping table checklist (input_record::mapping_table_presence),
// in the order the checklist prints them.
enum mapping_checklist_entry {
  checklist_roughness = 1,
  checklist_interception = 2,
  checklist_retention = 3,
  checklist_green_ampt = 4,
  checklist_green_ampt_moisture = 5,
  checklist_richards_havercamp = 6,
  checklist_richards_brooks = 7,
  checklist_evapotranspiration = 8,
  checklist_sediments = 9,
  checklist_soil_erosion = 10,
  checklist_contaminants = 11,
  checklist_wetlands = 12,
  checklist_overland_boundary = 13,
  checklist_wells = 14,
  checklist_groundwater = 15,
  checklist_groundwater_boundary = 16,
  checklist_area_reduction = 17,
  checklist_vok_n = 18,
  checklist_vok_p = 19,
  checklist_vok_oth = 20,
  checklist_vok_c = 21,
  checklist_dispersion = 22,
  checklist_vok_soil_c = 23,
  checklist_vok_soil_n = 24,
  checklist_vok_soil_p = 25,
  checklist_vok_gw_n = 26,
  checklist_vok_gw_p = 27,
  checklist_vok_gw_oth = 28,
  checklist_vok_soil_km = 29,
  checklist_vok_soil_koc = 30,
};

// Largest number of value columns a table of the common layout hands out.
inline constexpr int max_table_outputs = 7;

// Per-cell outputs of a table of the common layout: value column c lands in
// outputs[c - 1] at the cell numbers 1..N; an empty output skips its column
// (and leaves that array untouched, so a map read afterwards overrides it).
using table_outputs = std::array<std::span<double>, max_table_outputs>;

// A per-cell array as a table output.
inline std::span<double> cell_output(array1d<double>& cells) { return {cells.data(), cells.size()}; }

// Reads one table of the common layout (ROUGHNESS, INTERCEPTION, RETENTION,
// GREEN_AMPT_*, EVAPOTRANSPIRATION, OVERLAND_BOUNDARY, GROUNDWATER*,
// AREA_REDUCTION, VOK_*, DISPERSION) from the mapping table file and its
// index map, over the grid of v (grid.mask, grid.rows, grid.cols). The map header
// lands in v.map_header. For VOK_N, VOK_P and VOK_OTH the
// caller may pass the species count and an array that receives the values
// of the table's PRECIP_CONC line at positions 1..constituents.
// Returns true when read; false after the error has been stored and reported.
// `limits` (from value column `first_limited` on) refuses a row whose value
// lies outside its range, naming the file, the line and the field.
bool read_mapping_table(const input_view& v, const std::string& file_name, int card, const table_outputs& outputs,
                        int constituents = 0, std::span<double> precip_conc = {},
                        std::span<const column_limit> limits = {}, int first_limited = 1);

// Reads the WETLAND_PROPERTIES table and its index map: numbers the wetlands
// by the first appearance of their ids in the map (row 1 first, west to
// east), fills wetland_count, the records 1..wetland_count (the array is
// made here with largest map id + 1 records) and, for every cell, its
// wetland number in wetland_mask (0 for none; the caller allocates it with
// N + 1 entries). Prints "Simulating wetlands" on success.
// Returns true when read; false after the error has been stored and reported.
bool read_wetland_table(const input_view& v, const std::string& file_name, int& wetland_count,
                        array1d<wetland_props>& wetlands, array1d<int>& wetland_mask);
