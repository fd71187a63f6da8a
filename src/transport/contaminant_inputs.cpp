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
#include "run/constituents_view_of.h"
#include "run/error_record.h"
#include "run/input_view_of.h"
#include "run/model_state.h"
#include "transport/constituent_arrays.h"
#include "transport/soil_layer_geometry.h"
#include "transport/transport_setup.h"

namespace {

constexpr int err_no_contaminants = 125;

bool stop_with(const std::string& text) {
  print_message(summary_log, text);
  error_record.set(own_message_code);
  error_record.stop = 1;
  return false;
}

// The Richards columns own THETA; the soil column would write over them.
bool soil_transport_allowed(const model_state& ms) {
  if (!ms.project.soil_con_trans || !ms.infil_richards) return true;
  return stop_with(
      "Error: card SOIL_CON_TRANS (or SOIL_CONTAM) asks for soil constituent transport, which the Richards "
      "infiltration method (card INF_RICHARDS) cannot carry: its columns are not the constituent soil layers. "
      "Choose Green-Ampt (GREEN_AMPT, INF_REDIST or INF_LAYERED_SOIL) or leave soil transport out.\n");
}

// The layer count from the depth cards, and THETA [cell][layer] for it.
void settle_soil_layers(model_state& ms) {
  soil_depths d{ms.soil_moist_depth, ms.top_layer_depth, ms.mixing_layer_depth};
  const int method = infiltration_method(ms);
  d = settle_depths(d, method);
  ms.top_layer_depth = d.top;
  ms.mixing_layer_depth = d.mixing;
  ms.num_soil_layers = soil_layer_count(d, method, ms.num_soil_layers);
  if (ms.infil_richards) return;
  // Without an infiltration method there are no soil layers and nothing to hold.
  if (ms.num_soil_layers >= 1)
    alloc_2d_double(ms.num_cells, ms.num_soil_layers, ms.THETA, "THETA");
  else
    ms.THETA = {};
}

// The mapping table file holds the contaminant block: the checklist's flag,
// which a count of 0 leaves unset, or the block's line itself.
bool block_in_mapping_table(const model_state& ms) {
  if (!ms.project.mapping_table_on) return false;
  if (ms.mapping_table_presence[checklist_contaminants] != 0) return true;
  mapping_file file;
  if (!open_mapping_file(file, ms.project.mapping_table)) return false;
  const bool found = locate_table(file, mapping_card_contaminant_transport).card_found;
  close_mapping_file(file);
  return found;
}

// Row and column of cell j in the mask (0, 0 when it is not there).
void cell_place(const model_state& ms, int j, int& row, int& col) {
  row = col = 0;
  for (int r = 1; r <= ms.rows && row == 0; ++r)
    for (int c = 1; c <= ms.cols; ++c)
      if (ms.mask[static_cast<std::size_t>(r)][c] == j) {
        row = r;
        col = c;
        break;
      }
}

bool admissible(double v) { return std::isfinite(v) && v >= 0.0; }

std::string contaminant_label(const model_state& ms, int c) {
  const std::string name =
      static_cast<std::size_t>(c) < ms.contam_descriptions.size() ? ms.contam_descriptions[c] : std::string();
  return "contaminant " + std::to_string(c) + " (\"" + name + "\")";
}

// Every value of the block is a rate, a mass, a concentration or a
// coefficient: a number of 0 or more. A negative one would create mass.
bool check_block_values(const model_state& ms) {
  static constexpr const char* quantities[] = {"dispersion coefficient", "decay coefficient", "uptake rate",
                                               "land mass", "groundwater concentration",
                                               "overland concentration", "partition coefficient",
                                               "maximum concentration"};
  const safe_array_2d<double>* arrays[] = {&ms.ov_disp, &ms.ov_decay,  &ms.ov_uptake, &ms.land_mass,
                                           &ms.gw_conc, &ms.ov_conc,   &ms.soil_partition_coef,
                                           &ms.ov_max_conc};
  const std::string& file = ms.project.mapping_table;
  char text[600];
  for (int c = 1; c <= ms.num_contam_table; ++c) {
    const std::string who = contaminant_label(ms, c);
    for (const auto& [value, line] : {std::pair{ms.precip_conc.position(c), "PRECIP_CONC"},
                                      std::pair{ms.water_soil_partition_coef.position(c), "PARTITION"}}) {
      if (admissible(value)) continue;
      std::snprintf(text, sizeof text,
                    "Error: mapping table file %s: %s gives %s %g; it must be a number of 0 or more.\n", file.c_str(),
                    who.c_str(), line, value);
      return stop_with(text);
    }
    for (std::size_t q = 0; q < std::size(arrays); ++q) {
      const double* row = arrays[q]->row(c);
      for (int j = 1; row != nullptr && j <= ms.num_cells && j < arrays[q]->row_length(c); ++j) {
        if (admissible(row[j])) continue;
        int r = 0, col = 0;
        cell_place(ms, j, r, col);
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

bool read_block(model_state& ms) {
  contaminant_outputs out;
  out.cell_arrays = {&ms.ov_disp, &ms.ov_decay, &ms.ov_uptake, &ms.land_mass,
                     &ms.gw_conc, &ms.ov_conc,  &ms.soil_partition_coef, &ms.ov_max_conc};
  out.precip_conc = &ms.precip_conc;
  out.water_soil_partition_coef = &ms.water_soil_partition_coef;
  out.descriptions = &ms.contam_descriptions;
  out.output_names = &ms.contam_output_names;
  out.constituent_count = &ms.num_contam_table;
  read_contaminant_table(view_of_input(ms), ms.project.mapping_table, out);
  if (ms.num_contam_table < 0) ms.num_contam_table = 0;
  return error_record.code == 0 && !error_record.stop && check_block_values(ms);
}

// The load map replaces the first contaminant's land mass.
void read_load_map(model_state& ms) {
  const std::string& name = ms.project.contam_map;
  console_notice(ms, "reading contamimant load map from file: %s\n", name.c_str());
  if (ms.summary_file.stream)
    std::fprintf(ms.summary_file.stream, "reading contaminant load map from file: %s\n", name.c_str());
  if (ms.num_contaminants < 1) {
    setup_notice(ms,
                 "Warning: the contaminant load map %s is not read: the contaminant table of %s declares no "
                 "contaminant (NUM_CONTAM 0).\n",
                 name.c_str(), ms.project.mapping_table.c_str());
    return;
  }
  const int n = ms.num_cells;
  if (!ms.contam_map) alloc_1d_double(ms.contam_map, n, "contam_map");
  file_handle map;
  if (!open_file_handle(map, name, "r")) {
    error_record.set(err_file_open, "contaminant load map", name);
    error_record.stop = 1;
    return;
  }
  const bool read = read_grid_map(ms, map, name, 1, ms.mask,
                                  std::span<double>(ms.contam_map.data(), static_cast<std::size_t>(n) + 1), {}, {});
  close_file_handle(map);
  if (!read) return;
  for (int j = 1; j <= n; ++j) {
    const double v = ms.contam_map[static_cast<std::size_t>(j)];
    if (!admissible(v)) {
      int r = 0, col = 0;
      cell_place(ms, j, r, col);
      char text[600];
      std::snprintf(text, sizeof text,
                    "Error: contaminant load map %s gives grid cell %d (row %d, column %d) the value %g; the land "
                    "mass of %s must be a number of 0 or more.\n",
                    name.c_str(), j, r, col, v, contaminant_label(ms, 1).c_str());
      stop_with(text);
      return;
    }
    ms.land_mass.at(1, j) = v;
  }
}

void alloc_sediment_cell_arrays(model_state& ms) {
  const int n = ms.num_cells, classes = std::max(ms.sed_options.num_sed_classes, 0);
  alloc_2d_double(n, classes, ms.ov_sed_vol_qsx, "ov_sed_vol_qsx");
  alloc_2d_double(n, classes, ms.ov_sed_vol_qsy, "ov_sed_vol_qsy");
  alloc_2d_double(n, classes, ms.ov_sed_vol_susp, "ov_sed_vol_susp");
  alloc_2d_double(n, classes, ms.ov_vol_sed_susp, "ov_vol_sed_susp");
}

}  // namespace

void read_contaminant_inputs(model_state& ms) {
  if (!soil_transport_allowed(ms)) return;
  if (!ms.project.ov_con_trans) {
    // Nutrients carried in the soil without the contaminant card still need
    // their layers.
    if (ms.project.nutrients && ms.project.soil_con_trans) settle_soil_layers(ms);
    return;
  }
  const bool block = block_in_mapping_table(ms) || ms.project.soil_erosion;
  if (!block) {
    setup_notice(ms, "using uniform contaminant transport values\n");
    ms.num_contam_table = 0;
    error_record.set(err_no_contaminants);
    return;
  }
  ms.contam_table_read = 1;
  setup_notice(ms, "reading contaminant transport table and map from master table file\n");
  if (!read_block(ms)) return;
  settle_soil_layers(ms);
  alloc_constituent_arrays(view_of_constituents(ms), ms.num_contam_table, ms.num_cells, 0);
  if (ms.project.contam_map_on) {
    read_load_map(ms);
    if (error_record.code != 0 || error_record.stop) return;
  }
  if (ms.project.sediment_contam) alloc_sediment_cell_arrays(ms);
}
