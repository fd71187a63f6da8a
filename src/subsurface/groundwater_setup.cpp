// The groundwater set-up: the solver's settings, the boundary type of every
// cell, the wells or the static flux table, the aquifer conductivity and
// porosity, the cells of the well-level output, and the aquifer's starting
// volume for the balances.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "input/value_limits.h"
#include "input/card_catalogue.h"
#include "input/mapping_table_special.h"
#include "subsurface/soil_tables.h"
#include "input/grid_setup.h"
#include "base/text_format.h"
#include "input/mapping_tables.h"
#include "input/raster_map.h"
#include "input/setup_notice.h"
#include "input/number_scanner.h"
#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "subsurface/subsurface_setup_view.h"
#include "subsurface/groundwater_setup.h"
#include "subsurface/groundwater_solver.h"
#include "subsurface/soil_checks.h"
#include "input/cell_maps.h"

namespace {

using std::size_t;

std::span<double> cells(array1d<double>& a) { return {a.data(), a.size()}; }


// The error record is given just own_message_code, so the text has to be printed here. After this
// call the caller has only to return false.
void stop_with(const std::string& text) {
  print_message(summary_log, text);
  error_record.set(own_message_code);
  report_error(error_record);
}

bool table_present(const subsurface_setup_view& v, int entry) { return soil_table_present(v.project, v.input, entry); }

// The solver needs a relaxation factor above 0 and the boundary types.
bool check_settings(const subsurface_setup_view& v) {
  const project_cards& p = v.project;
  if (!card_value_allowed("gw_relax_coeff", p.gw_relax_coeff)) {
    stop_with(format_text("Error in the project file %s: GW_RELAX_COEFF must be given and above 0 for the "
                          "groundwater solver (found %g).\n",
                          v.control.project_file_path.c_str(), p.gw_relax_coeff) +
              card_given_at(p, "gw_relax_coeff"));
    return false;
  }
  // The step, the drained column's retained share and the leakage: a value
  // outside its range makes no sense (a negative yield, water from the
  // deep aquifer, a step that never ends).
  const struct {
    // Names must be spelled as the card catalogue spells them: the same string serves the range
    // test, the lookup of the range text, whose result is dereferenced at once, and the place
    // where the card was given.
    const char* card;
    double value;
  } ranged[] = {{"gw_timestep", p.gw_timestep},
                {"single_unsat_sat", p.single_unsat_sat},
                {"gw_leakage_rate", p.gw_leakage_rate}};
  for (const auto& r : ranged) {
    if (card_value_allowed(r.card, r.value)) continue;
    std::string upper = r.card;
    // toupper is undefined for negative char values, hence the cast; gw_timestep is reported as
    // GW_TIMESTEP.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    stop_with(format_text("Error in the project file %s: %s is %g; it must be %s.\n",
                          v.control.project_file_path.c_str(), upper.c_str(), r.value,
                          range_text(find_card_keyword(r.card)->range).c_str()) +
              card_given_at(p, r.card));
    return false;
  }
  if (!p.gw_boundfile_on && !table_present(v, checklist_groundwater_boundary)) {
    stop_with(format_text("Error in the project file %s: the groundwater model needs the boundary types of its "
                          "cells: give GW_BOUNDFILE or a GROUNDWATER_BOUNDARY table in the mapping table file.\n",
                          v.control.project_file_path.c_str()));
    return false;
  }
  return true;
}

// Fills gwbound from the mapping table when the boundary file card is off, otherwise from that
// file, then applies one range check to both. The source text is kept so that the error can name
// where the bad type came from.
bool read_boundary_types(const subsurface_setup_view& v) {
  const project_cards& p = v.project;
  const int n = v.grid.num_cells;
  std::string source;
  if (p.mapping_table_on && table_present(v, checklist_groundwater_boundary) && !p.gw_boundfile_on) {
    console_notice(notices_of(v), "reading the groundwater boundary file from the mapping table\n");
    if (v.files.summary_file.stream) std::fprintf(v.files.summary_file.stream, "reading groundwater boundary file from the mapping table\n");
    // Cells count from 1, so slot 0 is spare and n + 1 values are needed.
    std::vector<double> values(static_cast<size_t>(n) + 1, 0.0);
    table_outputs out{};
    out[0] = values;
    if (!read_mapping_table(tables_of(v), p.mapping_table, mapping_card_groundwater_boundary, out)) return false;
    for (int i = 1; i <= n; ++i) {
      const double value = values[static_cast<size_t>(i)];
      // The table delivers doubles. Converting NaN or a value beyond the range of int is
      // undefined, so such values become -1, which the check below rejects. The cast drops the
      // fraction: 4.7 becomes type 4, while 8.2 becomes 8 and is rejected.
      v.groundwater.gwbound[static_cast<size_t>(i)] = std::isfinite(value) && std::fabs(value) < 1e9 ? static_cast<int>(value) : -1;
    }
    source = table_source("GROUNDWATER_BOUNDARY", p.mapping_table);
  } else {
    console_notice(notices_of(v), "reading the groundwater boundary file: %s\n", p.gw_boundfile.c_str());
    if (v.files.summary_file.stream)
      std::fprintf(v.files.summary_file.stream, "reading groundwater boundary file: %s\n", p.gw_boundfile.c_str());
    file_handle& file = v.gw_boundfile_file;
    if (!file.is_open() && !open_file_handle(file, p.gw_boundfile, "r")) {
      error_record.set(err_file_open, "groundwater boundary", p.gw_boundfile);
      report_error(error_record);
      return false;
    }
    const bool ok = read_grid_map(v.grid, v.map_header, file, p.gw_boundfile, map_kind_category, {}, {},
                                  {v.groundwater.gwbound.data(), v.groundwater.gwbound.size()});
    // Closing comes before the result is tested, so a failed read does not leave the file open.
    close_file_handle(file);
    if (!ok) return false;
    source = map_source("GW_BOUNDFILE", p.gw_boundfile);
  }
  for (int i = 1; i <= n; ++i) {
    const int t = v.groundwater.gwbound[static_cast<size_t>(i)];
    if (t >= 0 && t <= 7) continue;
    stop_with(format_text("Error: the groundwater boundary type of %s is %d in %s; the types are 0 to 7.\n",
                          cell_label(v.grid, i).c_str(), t, source.c_str()));
    return false;
  }
  return true;
}

// The static flux table: a count line, then "row column m3/day" lines.
bool read_static_fluxes(const subsurface_setup_view& v) {
  // Stores the listed fluxes in gw_static_flux as m/s. Entries are read in line order, and the
  // first bad line stops the set-up with its number; fluxes stored before it stay in the array.
  const std::string& name = v.project.gw_fluxboundtable;
  file_handle file;
  if (name.empty() || !open_file_handle(file, name, "r")) {
    stop_with(format_text("Can't open static flux table file: %s\n", name.c_str()));
    return false;
  }
  std::string line;
  int line_number = 1;
  int count = 0;
  // At the end of the file the line is emptied, so the scanner finds no number and a missing line
  // is reported like a malformed one, instead of the previous line being parsed again.
  if (read_line(line, file) == 0) line.clear();
  number_scanner head(line, number_scanner::delimiters);
  if (!head.next_int(count) || !head.at_end() || count < 0) {
    close_file_handle(file);
    stop_with(format_text("Error in the static flux table file %s, line 1: the number of entries is missing or "
                          "below 0 (the line %s).\n",
                          name.c_str(), head.fault().empty() ? "holds more" : head.fault().c_str()));
    return false;
  }
  // Replaces the number of type-6 cells that read_wells counted: from here on static_flux_count is
  // the table's own count.
  v.groundwater.static_flux_count = count;
  const double area = v.clock.gridsize * v.clock.gridsize;
  for (int e = 1; e <= count; ++e) {
    ++line_number;
    int row = 0, col = 0;
    double value = 0.0;
    if (read_line(line, file) == 0) line.clear();
    number_scanner scan(line, number_scanner::delimiters);
    // at_end makes surplus text on the line an error. When the scanner reports no fault of its
    // own, the message says that the line holds more.
    if (!scan.next_int(row) || !scan.next_int(col) || !scan.next_double(value) || !scan.at_end()) {
      close_file_handle(file);
      stop_with(format_text("Error in the static flux table file %s, line %d: expected a row, a column and a flux "
                            "(entry %d of %d); the line %s.\n",
                            name.c_str(), line_number, e, count,
                            scan.fault().empty() ? "holds more" : scan.fault().c_str()));
      return false;
    }
    if (row < 1 || row > v.grid.rows || col < 1 || col > v.grid.cols) {
      close_file_handle(file);
      stop_with(format_text("Error in the static flux table file %s, line %d: row %d, column %d lies outside the "
                            "grid of %d rows and %d columns.\n",
                            name.c_str(), line_number, row, col, v.grid.rows, v.grid.cols));
      return false;
    }
    // mask gives the cell's number, with 0 or less outside the watershed. The row and column test
    // above must come first, since both index the mask.
    const int cell = v.grid.mask[row][col];
    // A well outside the watershed would pump from no aquifer cell.
    if (cell <= 0 && value != 0.0) {
      close_file_handle(file);
      stop_with(format_text("Error in the static flux table file %s, line %d: row %d, column %d lies outside the "
                            "watershed mask; a flux must lie in an active cell of the mask.\n",
                            name.c_str(), line_number, row, col));
      return false;
    }
    // m3/day becomes m/s over the cell: 864 m3/day on a 100 m cell is 0.01 m3/s over 10000 m2, or
    // 1e-6 m/s. A second entry for the same cell replaces the first, and a zero flux outside the
    // mask is passed over.
    if (cell > 0) v.groundwater.gw_static_flux[static_cast<size_t>(cell)] = value / 86400.0 / area;
  }
  close_file_handle(file);
  return true;
}

}  // namespace

// Needs gwbound filled, since without a well table it counts the boundary types. With use_wells
// on, the well table is read instead, and neither the type counts nor the static flux file comes
// into play.
bool read_wells(const subsurface_setup_view& v) {
  const int n = v.grid.num_cells;
  if (v.project.use_wells) {
    v.groundwater.wells_from_table = 1;
    setup_notice(notices_of(v), "reading well map from the master table file\n");
    return read_well_table(v.groundwater, tables_of(v), v.project.mapping_table) && !error_record.stop;
  }
  v.groundwater.static_flux_count = v.groundwater.dyn_well_count = 0;
  for (int i = 1; i <= n; ++i) {
    const int t = v.groundwater.gwbound[static_cast<size_t>(i)];
    if (t == 6) ++v.groundwater.static_flux_count;
    if (t == 3) ++v.groundwater.dyn_well_count;
  }
  v.groundwater.static_flux_card = v.general.gw_flux_table_given;
  // The card alone is enough to have the table read, even when no cell has type 6. Cells of type 6
  // without the card also lead here, and an empty file name then stops the set-up.
  if ((v.groundwater.static_flux_count > 0 || v.groundwater.static_flux_card) && !read_static_fluxes(v)) return false;
  if (v.groundwater.dyn_well_count > 0)
    print_message(summary_log,
                  "You can't have a dynamic wells in the groundwater boundary map. You must use the\n"
                  "WELL_TABLE table in the mapping table file\n");
  return true;
}

namespace {

bool read_real_map(const subsurface_setup_view& v, file_handle& file, const std::string& name, array1d<double>& values,
                   const char* what) {
  if (!file.is_open() && !open_file_handle(file, name, "r")) {
    error_record.set(err_file_open, what, name);
    report_error(error_record);
    return false;
  }
  return read_cell_map(v.grid, v.map_header, file, name, cells(values));
}

// GROUNDWATER table: value 1 conductivity (cm/h), value 2 porosity.
bool read_groundwater_table(const subsurface_setup_view& v, array1d<double>* conductivity, array1d<double>* porosity) {
  // A null argument leaves its output empty, so the caller can take one value without overwriting
  // the other array.
  table_outputs out{};
  if (conductivity) out[0] = cells(*conductivity);
  if (porosity) out[1] = cells(*porosity);
  return read_mapping_table(tables_of(v), v.project.mapping_table, mapping_card_groundwater, out);
}

// Every cell takes the value of its Richards column's bottom node; false
// without the columns.
bool richards_bottom_nodes(const subsurface_setup_view& v, const array2d<double>& node_values, array1d<double>& cells_out) {
  // Needs the Richards method, the node array and the node counts; numcells[k] serves as the index
  // of the column's bottom node.
  if (v.soil.infil->type != infil_type::richards || !node_values || !v.soil.numcells) return false;
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<size_t>(i);
    const int node = v.soil.numcells[k];
    // A node index outside the array ends the copy with the cells before it already written, so on
    // false cells_out must not be used.
    if (node < 0 || static_cast<size_t>(node) >= node_values.cols()) return false;
    cells_out[k] = node_values[k][static_cast<size_t>(node)];
  }
  return true;
}

// Conductivity, cm/h until converted; false after a stop.
bool read_conductivity(const subsurface_setup_view& v, bool& porosity_read) {
  // Sources in order of precedence: the map, the GROUNDWATER table, the uniform value, then the
  // Richards columns. porosity_read tells read_porosity whether the table was already read for
  // both values.
  const project_cards& p = v.project;
  porosity_read = false;
  if (p.gw_hycond_map_on) {
    console_notice(notices_of(v), "reading ground water hydraulic conductivity map from file: %s\n", p.gw_hycond_map.c_str());
    if (v.files.summary_file.stream)
      std::fprintf(v.files.summary_file.stream, "reading hyd. cond. map from file: %s\n", p.gw_hycond_map.c_str());
    return read_real_map(v, v.gw_hycond_map_file, p.gw_hycond_map, v.groundwater.gw_kx, "groundwater hycond");
  }
  if (table_present(v, checklist_groundwater)) {
    console_notice(notices_of(v), "reading ground water hydraulic conductivity map from the master table file\n");
    if (v.files.summary_file.stream)
      std::fprintf(v.files.summary_file.stream, "reading hyd. cond. map from the master table file\n");
    porosity_read = true;
    return read_groundwater_table(v, &v.groundwater.gw_kx, &v.groundwater.gw_porosity);
  }
  // Reached only when neither the map nor the table is present; a uniform value given beside the
  // table is not used.
  if (p.gw_unif_hycond_on) {
    for (int i = 1; i <= v.grid.num_cells; ++i) v.groundwater.gw_kx[static_cast<size_t>(i)] = p.gw_unif_hycond;
    return true;
  }
  // The Richards columns' bottom nodes are the last source; without them the
  // aquifer has no conductivity.
  if (!richards_bottom_nodes(v, v.soil.KS, v.groundwater.gw_kx)) {
    error_record.set(err_groundwater_table_setup);
    return false;
  }
  return true;
}

bool read_porosity(const subsurface_setup_view& v, bool porosity_read) {
  const project_cards& p = v.project;
  if (p.gw_porosity_map_on) {
    setup_notice(notices_of(v), "reading ground water porosity map from file: %s\n", p.gw_porosity_map.c_str());
    return read_real_map(v, v.gw_porosity_map_file, p.gw_porosity_map, v.groundwater.gw_porosity, "groundwater porosity");
  }
  if (table_present(v, checklist_groundwater)) {
    console_notice(notices_of(v), "reading ground water porosity map from the master table file\n");
    if (v.files.summary_file.stream)
      std::fprintf(v.files.summary_file.stream, "reading porosity map from the master table file\n");
    // If the table already gave both values it is not read again. Otherwise the conductivity came
    // from its map, and passing null keeps the table's conductivity from replacing it.
    return porosity_read || read_groundwater_table(v, nullptr, &v.groundwater.gw_porosity);
  }
  if (p.gw_unif_porosity_on) {
    for (int i = 1; i <= v.grid.num_cells; ++i) v.groundwater.gw_porosity[static_cast<size_t>(i)] = p.gw_unif_porosity;
    return true;
  }
  if (richards_bottom_nodes(v, v.soil.THETAS, v.groundwater.gw_porosity)) return true;
  stop_with("Error: the groundwater model has no aquifer porosity: give GW_POROSITY_MAP, GW_UNIF_POROSITY or a "
            "GROUNDWATER table in the mapping table file.\n");
  return false;
}

// The aquifer values every cell must hold.
bool check_aquifer(const subsurface_setup_view& v) {
  const project_cards& p = v.project;
  const std::string k_source = p.gw_hycond_map_on ? map_source("GW_HYCOND_MAP", p.gw_hycond_map)
                               : p.gw_unif_hycond_on ? std::string("the card GW_UNIF_HYCOND")
                                                     : table_source("GROUNDWATER", p.mapping_table);
  const std::string n_source = p.gw_porosity_map_on ? map_source("GW_POROSITY_MAP", p.gw_porosity_map)
                               : p.gw_unif_porosity_on ? std::string("the card GW_UNIF_POROSITY")
                                                       : table_source("GROUNDWATER", p.mapping_table);
  // Must run before init_groundwater converts the conductivity, because the upper bound is in
  // cm/h.
  if (!check_cell_values(v.grid, cells(v.groundwater.gw_kx), "aquifer conductivity", k_source, 0.0,
                         most_aquifer_conductivity_cm_h)) {
    if (!p.gw_hycond_map_on && p.gw_unif_hycond_on) print_message(summary_log, card_given_at(p, "gw_unif_hycond"));
    return false;
  }
  // The lower bound keeps the porosity above zero: it becomes gw_storage, by which
  // groundwater_floor.cpp divides when it lowers a table.
  return
         check_cell_values(v.grid, cells(v.groundwater.gw_porosity), "aquifer porosity", n_source, 1e-6, 1.0);
}

// The cells of the well-level output: a count, then one row and column per cell.
bool read_well_locations(const subsurface_setup_view& v) {
  file_handle& file = v.out_well_location_file;
  const std::string& name = v.project.out_well_location;
  if (!file.is_open() && !open_file_handle(file, name, "r")) {
    error_record.set(err_file_open, "well location", name);
    report_error(error_record);
    return false;
  }
  std::string line;
  int count = 0;
  if (read_line(line, file) == 0) line.clear();
  number_scanner head(line, number_scanner::delimiters);
  // The upper limit, one well cell per grid cell, also bounds the allocation below: on a grid of
  // 50 rows and 40 columns a count of 2001 is refused.
  if (!head.next_int(count) || !head.at_end() || count < 0 || count > v.grid.rows * v.grid.cols) {
    stop_with(format_text("Error in the well location file %s, line 1: the number of well cells is missing or "
                          "outside 0..%d%s%s.\n",
                          name.c_str(), v.grid.rows * v.grid.cols, head.fault().empty() ? "" : "; the line ",
                          head.fault().c_str()));
    return false;
  }
  v.groundwater.num_well_cells = count;
  alloc_1d_int(v.groundwater.well_row, count, "well_row");
  alloc_1d_int(v.groundwater.well_column, count, "well_column");
  if (count > 0 && (!v.groundwater.well_row || !v.groundwater.well_column)) {
    error_record.set(own_message_code);
    report_error(error_record);
    return false;
  }
  for (int i = 1; i <= count; ++i) {
    int row = 0, col = 0;
    if (read_line(line, file) == 0) line.clear();
    number_scanner scan(line, number_scanner::delimiters);
    // Entry i stands on line i + 1, after the count; a missing line was emptied above and fails
    // here.
    if (!scan.next_int(row) || !scan.next_int(col) || !scan.at_end()) {
      stop_with(format_text("Error in the well location file %s, line %d: expected a row and a column (cell %d of "
                            "%d); the line %s.\n",
                            name.c_str(), i + 1, i, count, scan.fault().empty() ? "holds more" : scan.fault().c_str()));
      return false;
    }
    if (row < 1 || row > v.grid.rows || col < 1 || col > v.grid.cols) {
      stop_with(format_text("Error in the well location file %s, line %d: row %d, column %d lies outside the grid "
                            "of %d rows and %d columns.\n",
                            name.c_str(), i + 1, row, col, v.grid.rows, v.grid.cols));
      return false;
    }
    v.groundwater.well_row[static_cast<size_t>(i)] = row;
    v.groundwater.well_column[static_cast<size_t>(i)] = col;
  }
  return true;
}

}  // namespace

// Runs the set-up in the order its data need: settings, allocation, boundary types, wells, aquifer
// values, output cells. A failed stage ends it early and the later stages do not run. It returns
// nothing; the stops raised in these stages go to error_record.
void init_groundwater(const subsurface_setup_view& v) {
  if (!v.groundwater.gw_simulation) return;
  v.groundwater.well_list.clear();
  v.groundwater.num_well_cells = 0;
  v.groundwater.wells_from_table = 0;
  // The settings are tested before memory is taken, and the arrays must exist before the readers
  // below write into them.
  if (!check_settings(v) || !alloc_groundwater_solver(v.groundwater, v.grid)) return;
  // Boundary types come first because read_wells counts them.
  if (!read_boundary_types(v) || !read_wells(v)) return;
  bool porosity_read = false;
  // The conductivity comes first because it sets porosity_read, and the check comes last so that
  // it sees the values from whichever source gave them.
  if (!read_conductivity(v, porosity_read) || !read_porosity(v, porosity_read) || !check_aquifer(v)) return;
  const int n = v.grid.num_cells;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<size_t>(i);
    // cm/h to m/s: 36 cm/h is 0.36 m/h, or 1e-4 m/s. This happens once, after the check; a second
    // pass over the same values would scale them again.
    v.groundwater.gw_kx[k] = v.groundwater.gw_kx[k] / 100.0 / 3600.0;
    // Copied after the conversion, so that both directions hold the same value in m/s.
    v.groundwater.gw_ky[k] = v.groundwater.gw_kx[k];
    v.groundwater.gw_dx[k] = v.groundwater.gw_dy[k] = v.clock.gridsize;
    // The storage coefficient is set to the porosity, so the full pore space fills or drains as
    // the table moves.
    v.groundwater.gw_storage[k] = v.groundwater.gw_porosity[k];
  }
  // The result is not used: this is the last stage, so a failure has nothing left to hold back.
  if (v.project.gw_well_level_on) read_well_locations(v);
}
