// Per-cell properties of the overland surface: canopy interception,
// depression retention and Manning roughness.
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/text_format.h"
#include "input/card_catalogue.h"
#include "input/mapping_tables.h"
#include "input/grid_setup.h"
#include "input/setup_notice.h"
#include "input/value_limits.h"
#include "surface/overland_inputs.h"
#include "surface/overland_setup_view.h"

namespace {

// Upper bound for the quantities that are limited only from below.
constexpr double no_limit = std::numeric_limits<double>::max();
// Retention is divided by this on its way into the cells; the interception capacity stays in mm.
constexpr double mm_per_m = 1000.0;

// Both are needed: the mapping table switched on and this table marked as present in it. The entry
// is a checklist_ index, not the mapping_card_ number that read_table takes.
bool table_present(const overland_setup_view& v, int entry) {
  return v.project.mapping_table_on != 0 && v.input.mapping_table_presence[static_cast<std::size_t>(entry)] != 0;
}

// Reads one table of the mapping table file into up to two per-cell arrays.
bool read_table(const overland_setup_view& v, int card, array1d<double>& first, array1d<double>* second = nullptr) {
  // Value-initialised, so the slots that are not assigned below hold no array.
  table_outputs outputs{};
  outputs[0] = cell_output(first);
  if (second != nullptr) outputs[1] = cell_output(*second);
  return read_mapping_table(tables_of(v), v.project.mapping_table, card, outputs);
}

// One interception quantity: the map of its card when that file is open,
// otherwise the table values already in place.
bool read_interception_map(const overland_setup_view& v, file_handle& file, const std::string& name,
                           const char* map_notice, const char* table_notice, array1d<double>& values) {
  // Without an open map the values are left untouched and the call still succeeds, so whatever the
  // table gave stands.
  if (!file.is_open()) {
    setup_notice(notices_of(v), "%s", table_notice);
    return true;
  }
  // map_notice is itself the format and must hold exactly one %s, for the file name. table_notice
  // is printed through "%s" and may hold any text.
  setup_notice(notices_of(v), map_notice, name.c_str());
  return read_cell_map(v.grid, v.map_header, file, name, cell_output(values));
}

}  // namespace

// The table is read first and fills both quantities, then each open map overwrites its own one.
// Capacity may therefore come from a map and the coefficient from the table. The checks wait until
// both are final, so a bad table value that a map replaces does not stop the run.
void read_interception(const overland_setup_view& v) {
  if (!v.rainfall.interception) return;
  const project_cards& p = v.project;
  // The two sources start out equal and part when a map is open, so that a refusal names the place
  // the bad value came from.
  std::string capacity_source = table_source("INTERCEPTION", p.mapping_table);
  std::string coeff_source = capacity_source;
  // One read fills both arrays, so it has to come before the maps; after them it would undo their
  // values.
  if (table_present(v, checklist_interception) &&
      !read_table(v, mapping_card_interception, v.intercept_capacity, &v.intercept_coeff))
    return;

  if (v.storage_capacity_file.is_open()) capacity_source = map_source("STORAGE_CAPACITY", p.storage_capacity);
  if (!read_interception_map(v, v.storage_capacity_file, p.storage_capacity,
                             "reading interception storage from file: %s\n",
                             "reading interception storage table and map from master table file\n",
                             v.intercept_capacity))
    return;
  if (v.interception_coeff_file.is_open()) coeff_source = map_source("INTERCEPTION_COEFF", p.interception_coeff);
  if (!read_interception_map(v, v.interception_coeff_file, p.interception_coeff,
                             "reading interception coeff. from file: %s\n",
                             "reading interception coeff. table and map from the master table file\n",
                             v.intercept_coeff))
    return;

  // A negative capacity or a coefficient outside 0..1 would make the canopy
  // give back or take more rain than falls.
  if (!check_cell_values(v.grid, cell_output(v.intercept_capacity), "interception storage capacity (mm)",
                         capacity_source, 0.0, no_limit))
    return;
  // The coefficient is a fraction, hence the upper limit of 1. The result is not used because
  // nothing follows this check.
  check_cell_values(v.grid, cell_output(v.intercept_coeff), "interception coefficient", coeff_source, 0.0,
                    1.0);
}

// The three sources exclude each other: the map or table, then the uniform card, then zero.
// Whichever applies, the depths end up in metres.
void read_retention(const overland_setup_view& v) {
  const project_cards& p = v.project;
  const int n = v.grid.num_cells;
  // Without the array there is nothing to fill, and the cards are not looked at.
  if (!v.overland.retention_depth) return;
  array1d<double>& depth = v.overland.retention_depth;

  // This switch covers both the map and the table; whether the map file is open decides between
  // them.
  if (p.reten_depth_on) {
    std::string source = table_source("RETENTION", p.mapping_table);
    if (v.reten_depth_file.is_open()) {
      setup_notice(notices_of(v), "reading retention storage map from file: %s\n", p.reten_depth.c_str());
      if (!read_cell_map(v.grid, v.map_header, v.reten_depth_file, p.reten_depth, cell_output(depth))) return;
      source = map_source("RETEN_DEPTH", p.reten_depth);
    } else {
      setup_notice(notices_of(v), "reading retention storage table and map from master table file\n");
      if (table_present(v, checklist_retention) && !read_table(v, mapping_card_retention, depth)) return;
    }
    // Checked before the conversion, so the limits and any message are in the mm of the input.
    if (!check_cell_values(v.grid, cell_output(depth), "retention depth (mm)", source, 0.0, no_limit)) return;
    // Converts in place, so it must run exactly once after the read: 5 mm becomes 0.005 m.
    for (int i = 1; i <= n; ++i) depth[static_cast<std::size_t>(i)] /= mm_per_m;
  } else if (p.retention_on) {
    // The limits of the uniform value come from the card catalogue, not from the cell check used
    // for maps and tables.
    if (!card_value_allowed("retention", p.retention)) {
      char text[256];
      // %lf writes a huge value in full, which can take over 300 digits; snprintf cuts the text at
      // the buffer's size.
      std::snprintf(text, sizeof text,
                    "\nInvalid spatially uniform retention depth value=%lf mm (card RETENTION): it must not be "
                    "negative.\n"
                    "TORVA exiting.\n",
                    p.retention);
      stop_overland_input(text + card_given_at(p, "retention"));
      return;
    }
    // A card value of 2.5 mm gives every cell 0.0025 m.
    for (int i = 1; i <= n; ++i) depth[static_cast<std::size_t>(i)] = p.retention / mm_per_m;
  } else {
    // No card means no retention, written out so that the result does not depend on what the array
    // held before.
    for (int i = 1; i <= n; ++i) depth[static_cast<std::size_t>(i)] = 0.0;
  }
}

// Either each cell gets its own value and is checked one by one, or the uniform card is checked
// once and copied to all cells. The first bad value stops the run.
void read_roughness(const overland_setup_view& v) {
  const project_cards& p = v.project;
  const int n = v.grid.num_cells;
  if (!v.overland.roughness) return;
  array1d<double>& rough = v.overland.roughness;

  // The switch chooses between per-cell values and the uniform card; an open file then puts the
  // map before the table.
  if (v.overland.roughness_map) {
    std::string source = table_source("ROUGHNESS", p.mapping_table);
    if (v.roughness_file.is_open()) {
      setup_notice(notices_of(v), "reading roughness map from file: %s\n", p.roughness.c_str());
      if (!read_cell_map(v.grid, v.map_header, v.roughness_file, p.roughness, cell_output(rough))) return;
      source = map_source("ROUGHNESS", p.roughness);
    } else {
      setup_notice(notices_of(v), "reading roughness table and map from master table file\n");
      if (table_present(v, checklist_roughness) && !read_table(v, mapping_card_roughness, rough)) return;
    }
    // A roughness of 0 or below, or one that is not a number, would stop or
    // corrupt the Manning flow of the cell.
    for (int i = 1; i <= n; ++i) {
      const double n_i = rough[static_cast<std::size_t>(i)];
      // Written as a test for good values so that NaN, which fails every comparison, falls through
      // to the refusal.
      if (n_i > 0.0 && n_i <= most_manning_n) continue;
      int row = 0, col = 0;
      cell_position(v.grid, i, row, col);
      char text[256];
      // Values above the limit, infinity included, get their own message. What is left for the
      // second one is zero, negative or NaN, and it prints the value actually found.
      if (n_i > most_manning_n) {
        std::snprintf(text, sizeof text,
                      "Error: the overland Manning n of grid cell %d (row %d, column %d) is %g; Manning's n lies above "
                      "0 and at most %g.\n  It was read from ",
                      i, row, col, n_i, most_manning_n);
        stop_overland_input(text + source + ".\n");
        return;
      }
      std::snprintf(text, sizeof text,
                    "Overland Manning n=0 at grid cell %d.  Program terminating.\n"
                    "  The value %g (row %d, column %d) was read from ",
                    i, n_i, row, col);
      stop_overland_input(text + source + ".\n");
      return;
    }
    // Leaves here so that the uniform value below does not overwrite the cells just read.
    return;
  }

  const double value = p.manning_n;
  // Tested before any cell is written, so a refused value does not reach the roughness array.
  if (!card_value_allowed("manning_n", value)) {
    char text[256];
    std::snprintf(text, sizeof text, "\nInvalid spatially uniform overland flow Manning n value=%lf\nTORVA exiting.\n",
                  value);
    stop_overland_input(text + card_range_refusal(p, "manning_n", format_text("%g", value)));
    return;
  }
  for (int i = 1; i <= n; ++i) rough[static_cast<std::size_t>(i)] = value;
}
