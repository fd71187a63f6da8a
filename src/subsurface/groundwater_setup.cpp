// The groundwater set-up: the solver's settings, the boundary type of every
// cell, the wells or the static flux table, the aquifer conductivity and
// porosity, the cells of the well-level output, and the aquifer's starting
// volume for the balances.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "input/mapping_table_special.h"
#include "input/grid_setup.h"
#include "run/text_format.h"
#include "input/mapping_tables.h"
#include "input/raster_map.h"
#include "input/setup_notice.h"
#include "input/text_reader.h"
#include "run/error_record.h"
#include "run/file_handle.h"
#include "run/model_state.h"
#include "subsurface/groundwater_setup.h"
#include "subsurface/groundwater_solver.h"
#include "subsurface/soil_checks.h"
#include "surface/overland_inputs.h"

namespace {

using std::size_t;

std::span<double> cells(array1d<double>& a) { return {a.data(), a.size()}; }


void stop_with(const std::string& text) {
  print_message(summary_log, text);
  error_record.set(own_message_code);
  report_error(error_record);
}

bool table_present(const model_state& ms, int entry) { return soil_table_present(ms.project, ms, entry); }

// The solver needs a relaxation factor above 0 and the boundary types.
bool check_settings(model_state& ms) {
  const project_cards& p = ms.project;
  if (!(p.gw_relax_coeff > 0.0)) {
    stop_with(format_text("Error in the project file %s: GW_RELAX_COEFF must be given and above 0 for the "
                          "groundwater solver (found %g).\n",
                          ms.project_file_path.c_str(), p.gw_relax_coeff));
    return false;
  }
  if (!p.gw_boundfile_on && !table_present(ms, checklist_groundwater_boundary)) {
    stop_with(format_text("Error in the project file %s: the groundwater model needs the boundary types of its "
                          "cells: give GW_BOUNDFILE or a GROUNDWATER_BOUNDARY table in the mapping table file.\n",
                          ms.project_file_path.c_str()));
    return false;
  }
  return true;
}

bool read_boundary_types(model_state& ms) {
  const project_cards& p = ms.project;
  const int n = ms.num_cells;
  std::string source;
  if (p.mapping_table_on && table_present(ms, checklist_groundwater_boundary) && !p.gw_boundfile_on) {
    console_notice(ms, "reading the groundwater boundary file from the mapping table\n");
    if (ms.summary_file.stream) std::fprintf(ms.summary_file.stream, "reading groundwater boundary file from the mapping table\n");
    std::vector<double> values(static_cast<size_t>(n) + 1, 0.0);
    table_outputs out{};
    out[0] = values;
    if (read_mapping_table(ms, p.mapping_table, mapping_card_groundwater_boundary, out) == 0) return false;
    for (int i = 1; i <= n; ++i) {
      const double v = values[static_cast<size_t>(i)];
      ms.gwbound[static_cast<size_t>(i)] = std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<int>(v) : -1;
    }
    source = table_source("GROUNDWATER_BOUNDARY", p.mapping_table);
  } else {
    console_notice(ms, "reading the groundwater boundary file: %s\n", p.gw_boundfile.c_str());
    if (ms.summary_file.stream)
      std::fprintf(ms.summary_file.stream, "reading groundwater boundary file: %s\n", p.gw_boundfile.c_str());
    file_handle& file = ms.gw_boundfile_file;
    if (!file.is_open() && !open_file_handle(file, p.gw_boundfile, "r")) {
      error_record.set(err_file_open, "groundwater boundary", p.gw_boundfile);
      report_error(error_record);
      return false;
    }
    const bool ok = read_grid_map(ms, file, p.gw_boundfile, map_kind_category, int_grid_ref(ms.mask), {}, {},
                                  {ms.gwbound.data(), ms.gwbound.size()});
    close_file_handle(file);
    if (!ok) return false;
    source = map_source("GW_BOUNDFILE", p.gw_boundfile);
  }
  for (int i = 1; i <= n; ++i) {
    const int t = ms.gwbound[static_cast<size_t>(i)];
    if (t >= 0 && t <= 7) continue;
    stop_with(format_text("Error: the groundwater boundary type of %s is %d in %s; the types are 0 to 7.\n",
                          cell_label(ms, i).c_str(), t, source.c_str()));
    return false;
  }
  return true;
}

// The static flux table: a count line, then "row column m3/day" lines.
bool read_static_fluxes(model_state& ms) {
  const std::string& name = ms.project.gw_fluxboundtable;
  file_handle file;
  if (name.empty() || !open_file_handle(file, name, "r")) {
    stop_with(format_text("Can't open static flux table file: %s\n", name.c_str()));
    return false;
  }
  std::string line;
  int line_number = 1;
  int count = 0;
  if (read_line(line, file) == 0 || next_int(line, count) == 0 || count < 0) {
    close_file_handle(file);
    stop_with(format_text("Error in the static flux table file %s, line 1: the number of entries is missing or "
                          "below 0.\n",
                          name.c_str()));
    return false;
  }
  ms.static_flux_count = count;
  const double area = ms.gridsize * ms.gridsize;
  for (int e = 1; e <= count; ++e) {
    ++line_number;
    int row = 0, col = 0;
    double value = 0.0;
    if (read_line(line, file) == 0 || next_int(line, row) == 0 || next_int(line, col) == 0 ||
        next_double(line, value) == 0 || !std::isfinite(value)) {
      close_file_handle(file);
      stop_with(format_text("Error in the static flux table file %s, line %d: expected a row, a column and a flux "
                            "(entry %d of %d).\n",
                            name.c_str(), line_number, e, count));
      return false;
    }
    if (row < 1 || row > ms.rows || col < 1 || col > ms.cols) {
      close_file_handle(file);
      stop_with(format_text("Error in the static flux table file %s, line %d: row %d, column %d lies outside the "
                            "grid of %d rows and %d columns.\n",
                            name.c_str(), line_number, row, col, ms.rows, ms.cols));
      return false;
    }
    const int cell = ms.mask[row][col];
    if (cell > 0) ms.gw_static_flux[static_cast<size_t>(cell)] = value / 86400.0 / area;
  }
  close_file_handle(file);
  return true;
}

bool read_wells(model_state& ms) {
  const int n = ms.num_cells;
  if (ms.project.use_wells) {
    ms.wells_from_table = 1;
    setup_notice(ms, "reading well map from the master table file\n");
    return read_well_table(ms, ms.project.mapping_table) != 0 && !error_record.stop;
  }
  ms.static_flux_count = ms.dyn_well_count = 0;
  for (int i = 1; i <= n; ++i) {
    const int t = ms.gwbound[static_cast<size_t>(i)];
    if (t == 6) ++ms.static_flux_count;
    if (t == 3) ++ms.dyn_well_count;
  }
  ms.static_flux_card = ms.general.gw_flux_table_given;
  if ((ms.static_flux_count > 0 || ms.static_flux_card) && !read_static_fluxes(ms)) return false;
  if (ms.dyn_well_count > 0)
    print_message(summary_log,
                  "You can't have a dynamic wells in the groundwater boundary map. You must use the\n"
                  "WELL_TABLE table in the mapping table file\n");
  return true;
}

bool read_real_map(model_state& ms, file_handle& file, const std::string& name, array1d<double>& values,
                   const char* what) {
  if (!file.is_open() && !open_file_handle(file, name, "r")) {
    error_record.set(err_file_open, what, name);
    report_error(error_record);
    return false;
  }
  return read_cell_map(ms, file, name, cells(values));
}

// GROUNDWATER table: value 1 conductivity (cm/h), value 2 porosity.
bool read_groundwater_table(model_state& ms, array1d<double>* conductivity, array1d<double>* porosity) {
  table_outputs out{};
  if (conductivity) out[0] = cells(*conductivity);
  if (porosity) out[1] = cells(*porosity);
  return read_mapping_table(ms, ms.project.mapping_table, mapping_card_groundwater, out) != 0;
}

// Every cell takes the value of its Richards column's bottom node; false
// without the columns.
bool richards_bottom_nodes(model_state& ms, const array2d<double>& node_values, array1d<double>& cells_out) {
  if (!ms.infil_richards || !node_values || !ms.numcells) return false;
  for (int i = 1; i <= ms.num_cells; ++i) {
    const auto k = static_cast<size_t>(i);
    const int node = ms.numcells[k];
    if (node < 0 || static_cast<size_t>(node) >= node_values.cols()) return false;
    cells_out[k] = node_values[k][static_cast<size_t>(node)];
  }
  return true;
}

// Conductivity, cm/h until converted; false after a stop.
bool read_conductivity(model_state& ms, bool& porosity_read) {
  const project_cards& p = ms.project;
  porosity_read = false;
  if (p.gw_hycond_map_on) {
    console_notice(ms, "reading ground water hydraulic conductivity map from file: %s\n", p.gw_hycond_map.c_str());
    if (ms.summary_file.stream)
      std::fprintf(ms.summary_file.stream, "reading hyd. cond. map from file: %s\n", p.gw_hycond_map.c_str());
    return read_real_map(ms, ms.gw_hycond_map_file, p.gw_hycond_map, ms.gw_kx, "groundwater hycond");
  }
  if (table_present(ms, checklist_groundwater)) {
    console_notice(ms, "reading ground water hydraulic conductivity map from the master table file\n");
    if (ms.summary_file.stream)
      std::fprintf(ms.summary_file.stream, "reading hyd. cond. map from the master table file\n");
    porosity_read = true;
    return read_groundwater_table(ms, &ms.gw_kx, &ms.gw_porosity);
  }
  if (p.gw_unif_hycond_on) {
    for (int i = 1; i <= ms.num_cells; ++i) ms.gw_kx[static_cast<size_t>(i)] = p.gw_unif_hycond;
    return true;
  }
  // The Richards columns' bottom nodes are the last source; without them the
  // aquifer has no conductivity.
  if (!richards_bottom_nodes(ms, ms.KS, ms.gw_kx)) {
    error_record.set(err_groundwater_table_setup);
    return false;
  }
  return true;
}

bool read_porosity(model_state& ms, bool porosity_read) {
  const project_cards& p = ms.project;
  if (p.gw_porosity_map_on) {
    setup_notice(ms, "reading ground water porosity map from file: %s\n", p.gw_porosity_map.c_str());
    return read_real_map(ms, ms.gw_porosity_map_file, p.gw_porosity_map, ms.gw_porosity, "groundwater porosity");
  }
  if (table_present(ms, checklist_groundwater)) {
    console_notice(ms, "reading ground water porosity map from the master table file\n");
    if (ms.summary_file.stream)
      std::fprintf(ms.summary_file.stream, "reading porosity map from the master table file\n");
    return porosity_read || read_groundwater_table(ms, nullptr, &ms.gw_porosity);
  }
  if (p.gw_unif_porosity_on) {
    for (int i = 1; i <= ms.num_cells; ++i) ms.gw_porosity[static_cast<size_t>(i)] = p.gw_unif_porosity;
    return true;
  }
  if (richards_bottom_nodes(ms, ms.THETAS, ms.gw_porosity)) return true;
  stop_with("Error: the groundwater model has no aquifer porosity: give GW_POROSITY_MAP, GW_UNIF_POROSITY or a "
            "GROUNDWATER table in the mapping table file.\n");
  return false;
}

// The aquifer values every cell must hold.
bool check_aquifer(model_state& ms) {
  const project_cards& p = ms.project;
  const std::string k_source = p.gw_hycond_map_on ? map_source("GW_HYCOND_MAP", p.gw_hycond_map)
                               : p.gw_unif_hycond_on ? std::string("the card GW_UNIF_HYCOND")
                                                     : table_source("GROUNDWATER", p.mapping_table);
  const std::string n_source = p.gw_porosity_map_on ? map_source("GW_POROSITY_MAP", p.gw_porosity_map)
                               : p.gw_unif_porosity_on ? std::string("the card GW_UNIF_POROSITY")
                                                       : table_source("GROUNDWATER", p.mapping_table);
  return check_cell_values(ms, cells(ms.gw_kx), "aquifer conductivity", k_source, 0.0, 1e30) &&
         check_cell_values(ms, cells(ms.gw_porosity), "aquifer porosity", n_source, 1e-6, 1.0);
}

// The cells of the well-level output: a count, then one row and column per cell.
bool read_well_locations(model_state& ms) {
  file_handle& file = ms.out_well_location_file;
  const std::string& name = ms.project.out_well_location;
  if (!file.is_open() && !open_file_handle(file, name, "r")) {
    error_record.set(err_file_open, "well location", name);
    report_error(error_record);
    return false;
  }
  std::string line;
  int count = 0;
  if (read_line(line, file) == 0 || next_int(line, count) == 0 || count < 0 ||
      count > ms.rows * ms.cols) {
    stop_with(format_text("Error in the well location file %s, line 1: the number of well cells is missing or "
                          "outside 0..%d.\n",
                          name.c_str(), ms.rows * ms.cols));
    return false;
  }
  ms.num_well_cells = count;
  alloc_1d_int(ms.well_row, count, "well_row");
  alloc_1d_int(ms.well_column, count, "well_column");
  if (count > 0 && (!ms.well_row || !ms.well_column)) {
    error_record.set(own_message_code);
    report_error(error_record);
    return false;
  }
  for (int i = 1; i <= count; ++i) {
    int row = 0, col = 0;
    if (read_line(line, file) == 0 || next_int(line, row) == 0 || next_int(line, col) == 0) {
      stop_with(format_text("Error in the well location file %s, line %d: expected a row and a column (cell %d of "
                            "%d).\n",
                            name.c_str(), i + 1, i, count));
      return false;
    }
    if (row < 1 || row > ms.rows || col < 1 || col > ms.cols) {
      stop_with(format_text("Error in the well location file %s, line %d: row %d, column %d lies outside the grid "
                            "of %d rows and %d columns.\n",
                            name.c_str(), i + 1, row, col, ms.rows, ms.cols));
      return false;
    }
    ms.well_row[static_cast<size_t>(i)] = row;
    ms.well_column[static_cast<size_t>(i)] = col;
  }
  return true;
}

}  // namespace

void init_groundwater(model_state& ms) {
  if (!ms.gw_simulation) return;
  ms.well_list.clear();
  ms.num_well_cells = 0;
  ms.wells_from_table = 0;
  if (!check_settings(ms) || !alloc_groundwater_solver(ms, ms)) return;
  if (!read_boundary_types(ms) || !read_wells(ms)) return;
  bool porosity_read = false;
  if (!read_conductivity(ms, porosity_read) || !read_porosity(ms, porosity_read) || !check_aquifer(ms)) return;
  const int n = ms.num_cells;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<size_t>(i);
    ms.gw_kx[k] = ms.gw_kx[k] / 100.0 / 3600.0;
    ms.gw_ky[k] = ms.gw_kx[k];
    ms.gw_dx[k] = ms.gw_dy[k] = ms.gridsize;
    ms.gw_storage[k] = ms.gw_porosity[k];
  }
  if (ms.project.gw_well_level_on) read_well_locations(ms);
}
