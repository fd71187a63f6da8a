// Per-cell properties of the overland surface: canopy interception,
// depression retention and Manning roughness.
#include <cmath>
#include <cstdio>
#include <limits>

#include "input/mapping_tables.h"
#include "input/grid_setup.h"
#include "input/setup_notice.h"
#include "run/input_view_of.h"
#include "run/model_state.h"
#include "surface/overland_inputs.h"

namespace {

constexpr double no_limit = std::numeric_limits<double>::max();
constexpr double mm_per_m = 1000.0;
constexpr double smallest_uniform_manning_n = 1e-6;

bool table_present(const model_state& ms, int entry) {
  return ms.project.mapping_table_on != 0 && ms.mapping_table_presence[static_cast<std::size_t>(entry)] != 0;
}

// Reads one table of the mapping table file into up to two per-cell arrays.
bool read_table(model_state& ms, int card, array1d<double>& first, array1d<double>* second = nullptr) {
  table_outputs outputs{};
  outputs[0] = cell_output(first);
  if (second != nullptr) outputs[1] = cell_output(*second);
  return read_mapping_table(view_of_input(ms), ms.project.mapping_table, card, outputs) != 0;
}

// One interception quantity: the map of its card when that file is open,
// otherwise the table values already in place.
bool read_interception_map(model_state& ms, file_handle& file, const std::string& name, const char* map_notice,
                           const char* table_notice, array1d<double>& values) {
  if (!file.is_open()) {
    setup_notice(ms, "%s", table_notice);
    return true;
  }
  setup_notice(ms, map_notice, name.c_str());
  return read_cell_map(ms, file, name, cell_output(values));
}

}  // namespace

void read_interception(model_state& ms) {
  if (!ms.interception) return;
  const project_cards& p = ms.project;
  std::string capacity_source = table_source("INTERCEPTION", p.mapping_table);
  std::string coeff_source = capacity_source;
  if (table_present(ms, checklist_interception) &&
      !read_table(ms, mapping_card_interception, ms.intercept_capacity, &ms.intercept_coeff))
    return;

  if (ms.storage_capacity_file.is_open()) capacity_source = map_source("STORAGE_CAPACITY", p.storage_capacity);
  if (!read_interception_map(ms, ms.storage_capacity_file, p.storage_capacity,
                             "reading interception storage from file: %s\n",
                             "reading interception storage table and map from master table file\n",
                             ms.intercept_capacity))
    return;
  if (ms.interception_coeff_file.is_open()) coeff_source = map_source("INTERCEPTION_COEFF", p.interception_coeff);
  if (!read_interception_map(ms, ms.interception_coeff_file, p.interception_coeff,
                             "reading interception coeff. from file: %s\n",
                             "reading interception coeff. table and map from the master table file\n",
                             ms.intercept_coeff))
    return;

  // A negative capacity or a coefficient outside 0..1 would make the canopy
  // give back or take more rain than falls.
  if (!check_cell_values(ms, cell_output(ms.intercept_capacity), "interception storage capacity (mm)",
                         capacity_source, 0.0, no_limit))
    return;
  check_cell_values(ms, cell_output(ms.intercept_coeff), "interception coefficient", coeff_source, 0.0, 1.0);
}

void read_retention(model_state& ms) {
  const project_cards& p = ms.project;
  const int n = ms.num_cells;
  if (!ms.retention_depth) return;
  array1d<double>& depth = ms.retention_depth;

  if (p.reten_depth_on) {
    std::string source = table_source("RETENTION", p.mapping_table);
    if (ms.reten_depth_file.is_open()) {
      setup_notice(ms, "reading retention storage map from file: %s\n", p.reten_depth.c_str());
      if (!read_cell_map(ms, ms.reten_depth_file, p.reten_depth, cell_output(depth))) return;
      source = map_source("RETEN_DEPTH", p.reten_depth);
    } else {
      setup_notice(ms, "reading retention storage table and map from master table file\n");
      if (table_present(ms, checklist_retention) && !read_table(ms, mapping_card_retention, depth)) return;
    }
    if (!check_cell_values(ms, cell_output(depth), "retention depth (mm)", source, 0.0, no_limit)) return;
    for (int i = 1; i <= n; ++i) depth[static_cast<std::size_t>(i)] /= mm_per_m;
  } else if (p.retention_on) {
    if (!(std::isfinite(p.retention) && p.retention >= 0.0)) {
      char text[256];
      std::snprintf(text, sizeof text,
                    "\nInvalid spatially uniform retention depth value=%lf mm (card RETENTION).\n"
                    "TORVA exiting.\n",
                    p.retention);
      stop_overland_input(text);
      return;
    }
    for (int i = 1; i <= n; ++i) depth[static_cast<std::size_t>(i)] = p.retention / mm_per_m;
  } else {
    for (int i = 1; i <= n; ++i) depth[static_cast<std::size_t>(i)] = 0.0;
  }
}

void read_roughness(model_state& ms) {
  const project_cards& p = ms.project;
  const int n = ms.num_cells;
  if (!ms.roughness) return;
  array1d<double>& rough = ms.roughness;

  if (ms.roughness_map) {
    std::string source = table_source("ROUGHNESS", p.mapping_table);
    if (ms.roughness_file.is_open()) {
      setup_notice(ms, "reading roughness map from file: %s\n", p.roughness.c_str());
      if (!read_cell_map(ms, ms.roughness_file, p.roughness, cell_output(rough))) return;
      source = map_source("ROUGHNESS", p.roughness);
    } else {
      setup_notice(ms, "reading roughness table and map from master table file\n");
      if (table_present(ms, checklist_roughness) && !read_table(ms, mapping_card_roughness, rough)) return;
    }
    // A roughness of 0 or below, or one that is not a number, would stop or
    // corrupt the Manning flow of the cell.
    for (int i = 1; i <= n; ++i) {
      const double v = rough[static_cast<std::size_t>(i)];
      if (v > 0.0 && std::isfinite(v)) continue;
      int row = 0, col = 0;
      cell_position(ms, i, row, col);
      char text[256];
      std::snprintf(text, sizeof text,
                    "Overland Manning n=0 at grid cell %d.  Program terminating.\n"
                    "  The value %g (row %d, column %d) was read from ",
                    i, v, row, col);
      stop_overland_input(text + source + ".\n");
      return;
    }
    return;
  }

  const double value = p.manning_n;
  if (!(value > smallest_uniform_manning_n) || !std::isfinite(value)) {
    char text[256];
    std::snprintf(text, sizeof text, "\nInvalid spatially uniform overland flow Manning n value=%lf\nTORVA exiting.\n",
                  value);
    stop_overland_input(text);
    return;
  }
  for (int i = 1; i <= n; ++i) rough[static_cast<std::size_t>(i)] = value;
}
