// The tables of the mapping table file with layouts of their own: the
// time-series index, the sediment classes, the soil erosion properties, the
// contaminant block and the index map of the Richards soil tables (the
// wetlands are in mapping_tables.h; the wells and the Richards soils are
// read by the subsurface, subsurface/soil_tables.h). Each reader opens the
// file afresh and reports its own failures (error_record); a result of 0
// means the error was reported.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "input/mapping_tables.h"
#include "base/safe_array.h"

struct input_record;
struct input_view;
struct ov_sed;
struct table_rows;

// ---- Time-series index ----
// Reads the TIME_SERIES_INDEX table into v.input.time_series_index, once per run
// (v.input.time_series_index_loaded). Each row's name finds the first series of
// time_series_list whose name begins with it; a row whose series is not
// found stays in the index without one. True when the table was read or
// is absent, false after a reported failure (64, or a row without an id).
bool read_time_series_index(const input_view& v, const std::string& file_name);
// The index entry of an id, the later of two rows with that id; none when the
// table has no such id.
const time_series_index_entry* find_time_series_index(const input_record& input, int id);

// ---- Sediments ----
// Reads the SEDIMENTS table: class_count receives the NUM_SED count (0 when
// the card or the count line is missing; not set when the file does not
// open, code 64) and, for a count above 0, sed.spec_grav, part_diam, f_bind
// and output_filename are made for classes 1..count and filled from column 41
// of every class row. A class row that lacks a value or its file name is
// refused naming the file and line.
void read_sediment_table(const std::string& file_name, int& class_count, ov_sed& sed);
// Reads the SOIL_EROSION_PROPS table (8 values plus one fraction per class)
// and its index map into the per-cell arrays of sed (tc_coeff .. sed_K, made
// by the caller with N + 1 entries) and the class fractions into
// sed.sed_fract[cell][class][1]. Its NUM_SED line must give class_count
// (code 91). True on success, false after a reported failure.
bool read_soil_erosion_table(const input_view& v, const std::string& file_name, ov_sed& sed, int class_count);

// ---- Contaminants ----
// The outputs of the contaminant block.
struct contaminant_outputs {
  // The eight per-constituent cell arrays (rows = constituents, columns =
  // cells); each grows by one row of N + 1 values per constituent.
  std::array<safe_array_2d<double>*, 8> cell_arrays{};
  safe_array<double>* precip_conc = nullptr;               // grows by one value per constituent
  safe_array<double>* water_soil_partition_coef = nullptr;  // the same
  std::vector<std::string>* descriptions = nullptr;   // entries 1..n, quotes removed
  std::vector<std::string>* output_names = nullptr;   // entries 1..n, quotes removed
  int* constituent_count = nullptr;                   // the NUM_CONTAM count
};
// Reads the CONTAMINANT_TRANSPORT block. Returns true when read; false when
// the file has no mapping table header or the count is 0 (nothing reported),
// or after a reported failure (64, 65, 69).
bool read_contaminant_table(const input_view& v, const std::string& file_name, const contaminant_outputs& out);
// The output names the CONTAMINANT_TRANSPORT block of the mapping table file
// `file_name` gives its constituents (the third quoted field of each
// constituent line, quotes removed), in file order; none when the file, the
// block or its NUM_CONTAM line cannot be read. Reports nothing: the block's
// reader refuses a faulty block at set-up.
std::vector<std::string> contaminant_output_declarations(const std::string& file_name);
// The first double-quoted field of text, quotes included, to field; text
// keeps its third double quote and what follows (empty when there is none).
void take_quoted_field(std::string& text, std::string& field);
// Removes every double quote.
void remove_quotes(std::string& text);

// ---- Richards soil tables ----
// The mapping-table card of the soil curve's table (1 Brooks-Corey, 2
// Havercamp); mapping_card_none for another curve.
int richards_table_card(int soil_curve);
// The index map file name of the soil curve's table; empty when the table or
// its declaration is missing.
void find_richards_index_map(const std::string& file_name, int soil_curve, std::string& map_file);
