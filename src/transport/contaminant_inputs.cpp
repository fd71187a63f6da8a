// The contaminant inputs: the CONTAMINANT_TRANSPORT block of the mapping
// table file, the layers of the constituent soil column, and the load map.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "input/mapping_table_file.h"
#include "input/mapping_table_special.h"
#include "input/mapping_tables.h"
#include "input/raster_map.h"
#include "input/setup_notice.h"
#include "base/error_record.h"
#include "transport/constituent_arrays.h"
#include "transport/constituents_setup_view.h"
#include "transport/soil_layer_geometry.h"
#include "transport/transport_setup.h"

namespace {

// Prints the text, records it as an own-message error with the stop flag set, and always returns
// false, so a check can report and fail in one return statement.
bool stop_with(const std::string& text) {
  print_message(summary_log, text);
  error_record.set(own_message_code);
  error_record.stop = 1;
  return false;
}

// The Richards columns own THETA; the soil column would write over them.
bool soil_transport_allowed(const constituents_setup_view& v) {
  // The infiltration method is looked up only when soil transport is asked for; every method but
  // Richards passes.
  if (!v.project.soil_con_trans || v.soil.infil->type != infil_type::richards) return true;
  return stop_with(
      "Error: card SOIL_CON_TRANS (or SOIL_CONTAM) asks for soil constituent transport, which the Richards "
      "infiltration method (card INF_RICHARDS) cannot carry: its columns are not the constituent soil layers. "
      "Choose Green-Ampt (GREEN_AMPT, INF_REDIST or INF_LAYERED_SOIL) or leave soil transport out.\n");
}

// The layer count from the depth cards, and THETA [cell][layer] for it.
void settle_soil_layers(const constituents_setup_view& v) {
  constituents_record& con = v.constituents;
  const soil_record& soil = v.soil;
  soil_depths d{soil.soil_moist_depth, soil.top_layer_depth, con.mixing_layer_depth};
  const infil_type method = soil.infil->type;
  // The depths are settled first and written back to both the soil column and the constituents,
  // because the layer count on the next lines is taken from the settled values, not from the cards
  // as read.
  d = settle_depths(d, method);
  v.top_layer_depth = d.top;
  con.mixing_layer_depth = d.mixing;
  con.num_soil_layers = soil_layer_count(d, method, con.num_soil_layers);
  // Richards keeps its own THETA, so this returns before the profile is allocated or emptied. The
  // depths and the layer count above are still set for it. Such a run gets here with overland
  // constituents only, as soil transport was already refused.
  if (soil.infil->type == infil_type::richards) return;
  // Without an infiltration method there are no soil layers and nothing to hold.
  if (con.num_soil_layers >= 1)
    alloc_2d_double(v.grid.num_cells, con.num_soil_layers, v.THETA, "THETA");
  else
    v.THETA = {};
}

// The mapping table file holds the contaminant block: the checklist's flag,
// which a count of 0 leaves unset, or the block's line itself.
bool block_in_mapping_table(const constituents_setup_view& v) {
  if (!v.project.mapping_table_on) return false;
  // A set flag answers without opening the file. An unset one proves nothing, so the file itself
  // is then searched for the block's line; a file that does not open counts as holding no block.
  if (v.input.mapping_table_presence[checklist_contaminants] != 0) return true;
  mapping_file file;
  if (!open_mapping_file(file, v.project.mapping_table)) return false;
  const bool found = locate_table(file, mapping_card_contaminant_transport).card_found;
  close_mapping_file(file);
  return found;
}

// Row and column of cell j in the mask (0, 0 when it is not there).
void cell_place(const grid_record& grid, int j, int& row, int& col) {
  // Scans the mask row by row from 1. The break leaves only the column loop; the test on row ends
  // the outer one. The scan can cover the whole grid, so it is called only once a bad value has
  // been found and its message needs a place.
  row = col = 0;
  for (int r = 1; r <= grid.rows && row == 0; ++r)
    for (int c = 1; c <= grid.cols; ++c)
      if (grid.mask[static_cast<std::size_t>(r)][c] == j) {
        row = r;
        col = c;
        break;
      }
}

// The finite test is needed beside the sign test because positive infinity would pass the latter.
// NaN fails both, and zero is accepted.
bool admissible(double v) { return std::isfinite(v) && v >= 0.0; }

std::string contaminant_label(const constituents_record& con, int c) {
  // The description list may be shorter than the contaminant count, so a missing entry gives an
  // empty name instead of a read past the end: contaminant 2 ("").
  const std::string name =
      static_cast<std::size_t>(c) < con.contam_descriptions.size() ? con.contam_descriptions[c] : std::string();
  return "contaminant " + std::to_string(c) + " (\"" + name + "\")";
}

// Every value of the block is a rate, a mass, a concentration or a
// coefficient: a number of 0 or more. A negative one would create mass.
bool check_block_values(const constituents_setup_view& v) {
  // Stops at the first bad value, looking for each contaminant at its two single values before its
  // cell arrays, and returns true only when nothing was refused.
  const constituents_record& con = v.constituents;
  // Runs parallel to the arrays list below: entry q names array q in the message. Adding or moving
  // an array in one list without the other would blame the wrong quantity.
  static constexpr const char* quantities[] = {"dispersion coefficient", "decay coefficient", "uptake rate",
                                               "land mass", "groundwater concentration",
                                               "overland concentration", "partition coefficient",
                                               "maximum concentration"};
  const safe_array_2d<double>* arrays[] = {&con.ov_disp, &con.ov_decay,  &con.ov_uptake, &con.land_mass,
                                           &con.gw_conc, &con.ov_conc,   &con.soil_partition_coef,
                                           &con.ov_max_conc};
  const std::string& file = v.project.mapping_table;
  char text[600];
  for (int c = 1; c <= con.num_contam_table; ++c) {
    const std::string who = contaminant_label(con, c);
    for (const auto& [value, line] : {std::pair{con.precip_conc.position(c), "PRECIP_CONC"},
                                      std::pair{con.water_soil_partition_coef.position(c), "PARTITION"}}) {
      if (admissible(value)) continue;
      std::snprintf(text, sizeof text,
                    "Error: mapping table file %s: %s gives %s %g; it must be a number of 0 or more.\n", file.c_str(),
                    who.c_str(), line, value);
      return stop_with(text);
    }
    for (std::size_t q = 0; q < std::size(arrays); ++q) {
      const double* row = arrays[q]->row(c);
      // Index 0 is unused. A contaminant without a row is skipped, and a row shorter than the grid
      // is checked only as far as it goes: with a row length of 5, cells 1 to 4 are looked at.
      for (int j = 1; row != nullptr && j <= v.grid.num_cells && j < arrays[q]->row_length(c); ++j) {
        if (admissible(row[j])) continue;
        int r = 0, col = 0;
        cell_place(v.grid, j, r, col);
        std::snprintf(text, sizeof text,
                      "Error: mapping table file %s: %s gives grid cell %d (row %d, column %d) the %s %g; it must "
                      "be a number of 0 or more.\n",
                      file.c_str(), who.c_str(), j, r, col, quantities[q], row[j]);
        return stop_with(text);
      }
    }
  }
  return true;
}

bool read_block(const constituents_setup_view& v) {
  constituents_record& con = v.constituents;
  contaminant_outputs out;
  // The table reader gets pointers into the constituents record, so it fills these arrays in place
  // and nothing is copied back afterwards. The same eight arrays are checked in
  // check_block_values.
  out.cell_arrays = {&con.ov_disp, &con.ov_decay, &con.ov_uptake, &con.land_mass,
                     &con.gw_conc, &con.ov_conc,  &con.soil_partition_coef, &con.ov_max_conc};
  out.precip_conc = &con.precip_conc;
  out.water_soil_partition_coef = &con.water_soil_partition_coef;
  out.descriptions = &con.contam_descriptions;
  out.output_names = &con.contam_output_names;
  out.constituent_count = &con.num_contam_table;
  read_contaminant_table(tables_of(v), v.project.mapping_table, out);
  // A negative count is taken as 0 before it serves as a loop bound and an array size.
  if (con.num_contam_table < 0) con.num_contam_table = 0;
  // The values are checked only if the reader left no error, so its own error is not replaced by a
  // complaint about half-read data.
  return error_record.code == 0 && !error_record.stop && check_block_values(v);
}

// The load map replaces the first contaminant's land mass.
void read_load_map(const constituents_setup_view& v) {
  constituents_record& con = v.constituents;
  const std::string& name = v.project.contam_map;
  console_notice(notices_of(v), "reading contamimant load map from file: %s\n", name.c_str());
  if (v.files.summary_file.stream)
    std::fprintf(v.files.summary_file.stream, "reading contaminant load map from file: %s\n", name.c_str());
  // Without a contaminant there is no first row of land mass to replace, so the map is passed over
  // with a warning and the set-up goes on without an error.
  if (con.num_contaminants < 1) {
    setup_notice(notices_of(v),
                 "Warning: the contaminant load map %s is not read: the contaminant table of %s declares no "
                 "contaminant (NUM_CONTAM 0).\n",
                 name.c_str(), v.project.mapping_table.c_str());
    return;
  }
  const int n = v.grid.num_cells;
  if (!con.contam_map) alloc_1d_double(con.contam_map, n, "contam_map");
  file_handle map;
  if (!open_file_handle(map, name, "r")) {
    error_record.set(err_file_open, "contaminant load map", name);
    error_record.stop = 1;
    return;
  }
  // The span has one entry more than there are cells, so that cell j sits at index j and entry 0
  // stays unused: 100 cells need 101 entries.
  const bool read = read_grid_map(v.grid, v.map_header, map, name, map_kind_real,
                                  std::span<double>(con.contam_map.data(), static_cast<std::size_t>(n) + 1), {}, {});
  close_file_handle(map);
  if (!read) return;
  // Each value is checked just before it replaces the table's. At a bad one, the cells before it
  // already hold map values, which is why the stop flag must end the set-up.
  for (int j = 1; j <= n; ++j) {
    const double value = con.contam_map[static_cast<std::size_t>(j)];
    if (!admissible(value)) {
      int r = 0, col = 0;
      cell_place(v.grid, j, r, col);
      char text[600];
      std::snprintf(text, sizeof text,
                    "Error: contaminant load map %s gives grid cell %d (row %d, column %d) the value %g; the land "
                    "mass of %s must be a number of 0 or more.\n",
                    name.c_str(), j, r, col, value, contaminant_label(con, 1).c_str());
      stop_with(text);
      return;
    }
    con.land_mass.at(1, j) = value;
  }
}

void alloc_sediment_cell_arrays(const constituents_setup_view& v) {
  constituents_record& con = v.constituents;
  // A negative class count is raised to 0 so that it can't become an array size.
  const int n = v.grid.num_cells, classes = std::max(v.sediment.sed_options.num_sed_classes, 0);
  alloc_2d_double(n, classes, con.ov_sed_vol_qsx, "ov_sed_vol_qsx");
  alloc_2d_double(n, classes, con.ov_sed_vol_qsy, "ov_sed_vol_qsy");
  alloc_2d_double(n, classes, con.ov_sed_vol_susp, "ov_sed_vol_susp");
  alloc_2d_double(n, classes, con.ov_vol_sed_susp, "ov_vol_sed_susp");
}

}  // namespace

// Settles whether there are contaminants to read, then reads the block, sizes the soil layers and
// arrays, and lastly applies the load map. Failures are left in error_record, since nothing is
// returned.
void read_contaminant_inputs(const constituents_setup_view& v) {
  if (!soil_transport_allowed(v)) return;
  if (!v.project.ov_con_trans) {
    // Nutrients carried in the soil without the contaminant card still need
    // their layers.
    if (v.project.nutrients && v.project.soil_con_trans) settle_soil_layers(v);
    return;
  }
  // With soil erosion on, the run goes on to read the block even when none was found in the
  // mapping table file.
  const bool block = block_in_mapping_table(v) || v.project.soil_erosion;
  if (!block) {
    setup_notice(notices_of(v), "using uniform contaminant transport values\n");
    v.constituents.num_contam_table = 0;
    // Beyond the notice about uniform values, an error is recorded too, so the caller sees a
    // failed read with a contaminant count of 0.
    error_record.set(err_no_contaminants);
    return;
  }
  v.constituents.contam_table_read = 1;
  setup_notice(notices_of(v), "reading contaminant transport table and map from master table file\n");
  if (!read_block(v)) return;
  settle_soil_layers(v);
  // Must follow read_block, which supplies the contaminant count used here as a size.
  alloc_constituent_arrays(v, v.constituents.num_contam_table, v.grid.num_cells, 0);
  // The map comes after the table because it overwrites the first contaminant's land mass; in the
  // other order the table's values would win.
  if (v.project.contam_map_on) {
    read_load_map(v);
    // read_load_map returns nothing, so its failure shows only in the error record.
    if (error_record.code != 0 || error_record.stop) return;
  }
  if (v.project.sediment_contam) alloc_sediment_cell_arrays(v);
}
