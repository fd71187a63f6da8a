// The soil step of the set-up readers: area reduction, the Green-Ampt
// parameters from maps or the mapping table (conductivity in cm/h and
// capillary head in cm, kept in m/s and m), the multi-layer soil table with
// the soil type of every cell, the evapotranspiration maps with the initial
// moisture, and the water table with the aquifer bottom.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "input/value_limits.h"
#include "input/mapping_tables.h"
#include "base/text_format.h"
#include "input/grid_setup.h"
#include "input/raster_map.h"
#include "input/setup_notice.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "subsurface/subsurface_setup_view.h"
#include "subsurface/richards_setup.h"
#include "subsurface/soil_checks.h"
#include "subsurface/soil_layer_table.h"
#include "subsurface/soil_setup.h"
#include "subsurface/subsurface_steps.h"
#include "input/cell_maps.h"

namespace {

// One m/s is 100 cm times 3600 s, or 360000 cm/h, so a value in cm/h is divided by this: 3.6 cm/h
// becomes 1e-5 m/s.
constexpr double cm_h_per_m_s = 360000.0;
constexpr double cm_per_m = 100.0;
// Stands for "no bound on this side" in the range checks, for quantities with only a lower limit
// and, with both signs, for water-table elevations.
constexpr double huge_value = 1e30;
// Saturated conductivity of soils in cm/h, from tight clay to coarse gravel;
// 0 is ground that takes no water. A map in m/s (around 1e-6) or in cm/s
// falls outside, as do values of another order of magnitude.

std::span<double> cells(array1d<double>& a) { return cell_output(a); }

// One Green-Ampt parameter: its switch, the map of its card or the values the
// table put in place, and the range its values must lie in once converted.
struct ga_parameter {
  // The member pointers let read_ga_parameter handle every parameter with the same code. The file
  // is held by reference to the view's handle, so a row must not outlive that handle.
  int soil_record::*switch_on;
  file_handle& file;
  std::string project_cards::*card_file;
  array1d<double> soil_record::*values;
  const char* card;
  const char* quantity;  // in the messages
  const char* map_notice;
  const char* table_notice;
  double divisor;
  // The final check divides low by divisor and takes high as it stands, so high belongs in the
  // converted unit.
  double low, high;
};

// The rows, each with the view's handle of its map.
std::array<ga_parameter, 5> ga_parameters(const subsurface_setup_view& v) {
  // The order of the rows matters. read_green_ampt_parameters takes the first three for every
  // Green-Ampt method and the last two only when the method needs pore maps, so a new or moved row
  // also changes which parameters are demanded. The lower bound of 1e-6 for porosity and pore
  // index keeps out zero.
  return {{
    {&soil_record::conductivity_map, v.conductivity_file, &project_cards::conductivity,
     &soil_record::ksat, "CONDUCTIVITY", "saturated hydraulic conductivity",
     "reading saturated hydraulic conductivity map from file: %s\n",
     "reading saturated hydraulic conductivity table and map from the master table file\n", cm_h_per_m_s, 0.0,
     huge_value},
    {&soil_record::capillary_map, v.capillary_file, &project_cards::capillary, &soil_record::cap_head,
     "CAPILLARY", "capillary head", "reading capillary drive map from file: %s\n",
     "reading capillary drive map from the master table file\n", cm_per_m, 0.0, huge_value},
    {&soil_record::porosity_map, v.porosity_file, &project_cards::porosity, &soil_record::soil_porosity,
     "POROSITY", "porosity", "reading porosity map from file: %s\n",
     "reading porosity table and map from the master table file\n", 1.0, 1e-6, 1.0},
    {&soil_record::pore_index_map, v.pore_index_file, &project_cards::pore_index,
     &soil_record::pore_dist_index, "PORE_INDEX", "pore distribution index",
     "reading pore distribution index map from file: %s\n",
     "reading pore distribution index map from master table file\n", 1.0, 1e-6, huge_value},
    {&soil_record::residual_sat_map, v.residual_sat_file, &project_cards::residual_sat,
     &soil_record::resid_sat, "RESIDUAL_SAT", "residual water content", "reading residual saturation map from file: %s\n",
     "reading residual saturation map from the master table file\n", 1.0, 0.0, 1.0},
  }};
}

// The result is false in every case, so that a caller can report and fail in one return statement.
// A message longer than the buffer is cut off at its end by snprintf, not written past it.
bool refuse_missing(const subsurface_setup_view& v, const ga_parameter& p) {
  const infil_method& method = *v.soil.infil;
  char text[512];
  std::snprintf(text, sizeof text,
                "\nError: %s (card %s) needs the %s of every cell: give the card %s with its map, or the "
                "GREEN_AMPT_INFILTRATION table in the mapping table file.\nProgram stopped.\n",
                method.name, method.card, p.quantity, p.card);
  stop_soil_setup(text);
  return false;
}

// Works on values in the unit of the input until the division near the end, and in m/s or m after
// it. Without an open map the array must already hold the table's column, which is why the mapping
// table is read before this runs. A false return means the set-up must not go on.
bool read_ga_parameter(const subsurface_setup_view& v, const ga_parameter& p) {
  if (!(v.soil.*p.switch_on) || !(v.soil.*p.values)) {
    // The two pore parameters get an extra line on stderr naming the redistribution method;
    // refuse_missing then still gives the general message and the false result.
    if (v.soil.infil->pore_maps && p.values == &soil_record::pore_dist_index) {
      std::fputs("For infiltration redistribution, pore index map must be specified\n", stderr);
      std::fputs("Program stopped.\n", stderr);
    } else if (v.soil.infil->pore_maps && p.values == &soil_record::resid_sat) {
      std::fputs("For infiltration redistribution, the residual saturation map must be specified\n", stderr);
      std::fputs("Program stopped.\n", stderr);
    }
    return refuse_missing(v, p);
  }
  file_handle& file = p.file;
  const std::string& name = v.project.*p.card_file;
  array1d<double>& values = v.soil.*p.values;
  // The table is taken as the source until a map is found open. The text goes into the messages of
  // the checks below, so it has to name the input that really filled the array.
  std::string source = table_source("GREEN_AMPT_INFILTRATION", v.project.mapping_table);
  if (file.is_open()) {
    setup_notice(notices_of(v), p.map_notice, name.c_str());
    if (!read_cell_map(v.grid, v.map_header, file, name, cells(values))) return false;
    source = map_source(p.card, name);
  } else {
    setup_notice(notices_of(v), "%s", p.table_notice);
  }
  const int n = v.grid.num_cells;
  // Conductivity and capillary head are checked before the conversion because their limits are in
  // cm/h and cm. Moved below the division, the same limits would be compared with numbers 360000
  // or 100 times smaller and would refuse good input.
  if (p.values == &soil_record::ksat &&
      !check_conductivity_values(v.grid, cells(values), source, least_conductivity_cm_h, most_conductivity_cm_h))
    return false;
  if (p.values == &soil_record::cap_head &&
      !check_cell_values(v.grid, cells(values), "capillary head (cm)", source, 0.0, most_capillary_head_cm))
    return false;
  // Cells are numbered 1 to num_cells and entry 0 is left alone. A capillary head of 25 cm becomes
  // 0.25 m here; porosity, pore index and residual content have a divisor of 1 and keep their
  // values.
  for (int i = 1; i <= n; ++i) values[static_cast<std::size_t>(i)] /= p.divisor;
  return check_cell_values(v.grid, cells(values), p.quantity, source, p.low / p.divisor, p.high);
}

// The capillary head of the table's second column, in cm as written.
constexpr column_limit capillary_head_limit{"the capillary head", 0.0, most_capillary_head_cm, "cm"};

// Reads the mapping table first and the single maps after it, so that a parameter with its own map
// ends up with the map's values and the others keep their table column. The reverse order would
// let the table overwrite the maps. Besides the five parameters, the table also fills
// ga_col6_theta and wilt_point.
bool read_green_ampt_parameters(const subsurface_setup_view& v) {
  if (soil_table_present(v.project, v.input, checklist_green_ampt)) {
    const table_outputs outputs{cells(v.soil.ksat),      cells(v.soil.cap_head),      cells(v.soil.soil_porosity),
                                cells(v.soil.pore_dist_index), cells(v.soil.resid_sat), cells(v.soil.ga_col6_theta),
                                cells(v.soil.wilt_point)};
    const column_limit limits[] = {capillary_head_limit};
    if (!read_mapping_table(tables_of(v), v.project.mapping_table, mapping_card_green_ampt, outputs, 0, {}, limits, 2))
      return false;
  }
  const int count = v.soil.infil->pore_maps ? 5 : 3;
  const std::array<ga_parameter, 5> parameters = ga_parameters(v);
  for (int k = 0; k < count; ++k)
    if (!read_ga_parameter(v, parameters[static_cast<std::size_t>(k)])) return false;
  if (!v.soil.infil->pore_maps) return true;
  // The effective saturation divides by porosity - residual content.
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Equal contents are refused as well as larger ones, since a residual content of 0.4 with a
    // porosity of 0.4 would leave a divisor of zero. A cell passes only when the comparison is
    // true, so a NaN on either side stops the set-up too.
    if (v.soil.resid_sat[k] < v.soil.soil_porosity[k]) continue;
    stop_soil_setup(format_text("\nThe residual water content %g of %s is not below its porosity %g.\nProgram "
                                "stopped.\n",
                                v.soil.resid_sat[k], cell_label(v.grid, i).c_str(), v.soil.soil_porosity[k]));
    return false;
  }
  return true;
}

// ---- The multi-layer soils ----

bool read_soil_types(const subsurface_setup_view& v) {
  // A map that is not open is no error here: soiltype then keeps the zeros of its allocation, and
  // check_soil_types decides later, for the layered method, whether type 0 is acceptable.
  file_handle& map = v.soil_type_map_file;
  const std::string& map_name = v.project.soil_type_map;
  if (!map.is_open()) return true;
  setup_notice(notices_of(v), "reading soil map from file: %s\n", map_name.c_str());
  // The map is read into the view's work grid, not straight into the per-cell array. Clearing the
  // grid first keeps numbers left in it from being taken for soil types.
  for (std::size_t r = 0; r < v.data.rows(); ++r)
    for (std::size_t c = 0; c < v.data.cols(); ++c) v.data[r][c] = 0;
  const bool ok = read_grid_mask(v.grid, v.map_header, map, map_name, v.data);
  // Closed before the result is tested, so that the handle is released on failure too.
  close_file_handle(map);
  if (!ok) return false;
  for (int r = 1; r <= v.grid.rows; ++r)
    for (int c = 1; c <= v.grid.cols; ++c) {
      // The mask turns a grid position into a cell number. Positions with a number of 0 or less
      // are outside the computed cells and must be skipped, because the number is used as an index
      // into soiltype.
      const int cell = v.grid.mask[static_cast<std::size_t>(r)][c];
      if (cell > 0) v.soil.soiltype[static_cast<std::size_t>(cell)] = v.data[static_cast<std::size_t>(r)][c];
    }
  return true;
}

// Every cell's soil type must be one the table gives.
bool check_soil_types(const subsurface_setup_view& v, const std::vector<char>& defined) {
  const int n = v.grid.num_cells;
  for (int i = 1; i <= n; ++i) {
    const int id = v.soil.soiltype[static_cast<std::size_t>(i)];
    // The range tests come first so that an id from the map, negative or too large, never indexes
    // defined. That vector therefore needs an entry for each id from 0 to max_soil_types - 1.
    if (id >= 0 && id < max_soil_types && defined[static_cast<std::size_t>(id)]) continue;
    if (v.project.soil_type_map.empty()) {
      stop_soil_setup("\nError: card INF_LAYERED_SOIL takes each cell's soil layers from the multi-layer soil table " +
                      v.project.soil_layer_input_file +
                      " by the cell's soil type, and no SOIL_TYPE_MAP card gives the soil types (every cell would "
                      "have type 0, which the table does not give).\nGive SOIL_TYPE_MAP with the map of soil "
                      "types.\nProgram stopped.\n");
      return false;
    }
    const std::string map = v.project.soil_type_map.empty() ? std::string("(none given: every cell has type 0)")
                                                              : v.project.soil_type_map;
    stop_soil_setup(format_text("\nError: %s has the soil type %d, which ", cell_label(v.grid, i).c_str(), id) + ("the multi-layer soil table " + v.project.soil_layer_input_file +
                            " does not give.\nThe soil type map is " + map + ".\nProgram stopped.\n"));
    return false;
  }
  return true;
}

// The steps depend on each other: the soil types come from the map, the table then says which
// types exist, and the check joins the two. Only after it may a cell's type index soil_param_table
// in the loop that sets the starting water contents.
bool read_layered_soils(const subsurface_setup_view& v) {
  if (!read_soil_types(v)) return false;
  file_handle& file = v.soil_layer_input_file_file;
  if (!file.is_open()) {
    error_record.set(err_file_open, "multi-layer soil table", v.project.soil_layer_input_file);
    report_error(error_record);
    return false;
  }
  std::vector<char> defined;
  const bool ok = read_soil_layer_table(file, v.project.soil_layer_input_file, v.soil.soil_param_table, defined);
  close_file_handle(file);
  if (!ok || !check_soil_types(v, defined)) return false;
  const int n = v.grid.num_cells;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const auto& row = v.soil.soil_param_table[static_cast<std::size_t>(v.soil.soiltype[k])].values;
    v.soil.surf_theta[k] = row[10];
    // Entries 10, 11 and 12 of the soil type's row go to layers 1, 2 and 3. The surface content
    // above is set from entry 10 as well, so at the start it equals that of layer 1.
    for (int j = 1; j <= 3; ++j) v.soil.THETA_ML[k][j] = row[static_cast<std::size_t>(9 + j)];
  }
  return true;
}

}  // namespace

// Fills the factor from the map named on the card, or from the mapping table when the card names
// none; a named map that cannot be opened stops the set-up and does not fall back on the table.
// With the card off or the array not allocated there is nothing to do, which counts as success.
bool init_area_reduction(const subsurface_setup_view& v) {
  if (!v.project.area_reduction_on || !v.soil.area_red_factor) return true;
  const std::string& name = v.project.area_reduction;
  std::string source;
  if (!name.empty()) {
    file_handle& file = v.area_reduction_file;
    if (!open_file_handle(file, name, "r")) {
      stop_soil_setup("Can't open area reduction file named: " + name + "\n");
      return false;
    }
    setup_notice(notices_of(v), "reading area reduction map from file: %s\n", name.c_str());
    if (!read_soil_map_second(v.grid, v.map_header, file, name, cells(v.soil.area_red_factor))) return false;
    source = map_source("AREA_REDUCTION", name);
  } else if (soil_table_present(v.project, v.input, checklist_area_reduction)) {
    setup_notice(notices_of(v), "reading area reduction map from the mapping table file.\n");
    table_outputs outputs{};
    // Only the first output is bound to an array, as one value per cell is wanted here; the others
    // stay empty.
    outputs[0] = cells(v.soil.area_red_factor);
    if (!read_mapping_table(tables_of(v), v.project.mapping_table, mapping_card_area_reduction, outputs)) return false;
    source = table_source("AREA_REDUCTION", v.project.mapping_table);
  } else {
    // The card asks for a reduction: skipping it would run without one.
    stop_soil_setup("Error: the card AREA_REDUCTION names no map file, and " +
                    (v.project.mapping_table_on != 0 ? "the mapping table file " + v.project.mapping_table +
                                                           " has no AREA_REDUCTION table"
                                                     : std::string("no mapping table file is given")) +
                    "; give the map file on the card or the table in the mapping table file.\n");
    return false;
  }
  // A reduction outside 0..1 would take more water than falls, or give it back.
  if (!source.empty() && !check_cell_values(v.grid, cells(v.soil.area_red_factor), "area reduction", source, 0.0, 1.0))
    return false;
  const int n = v.grid.num_cells;
  // The input gives the part taken away, while the array keeps the part that remains: 0.3 becomes
  // 0.7. The range check above has to see the values before this step, and the step must run once
  // only, because a second pass would turn 0.7 back into 0.3.
  for (int i = 1; i <= n; ++i) v.soil.area_red_factor[static_cast<std::size_t>(i)] = 1.0 - v.soil.area_red_factor[static_cast<std::size_t>(i)];
  return true;
}

// Table values go in first, and the maps of long-term runs are then read over them. The initial
// moisture at the end does not depend on long_term and is read for event runs too.
bool init_et_params(const subsurface_setup_view& v) {
  if (soil_table_present(v.project, v.input, checklist_evapotranspiration) &&
      (v.soil.et_albedo || v.soil.et_veg_height || v.soil.et_trans_coef || v.soil.et_canopy_res)) {
    // The wilting point has no output here. Its table values come from the Green-Ampt table in
    // read_green_ampt_parameters, and the map list below can replace them.
    const table_outputs outputs{cells(v.soil.et_albedo), cells(v.soil.et_veg_height), cells(v.soil.et_trans_coef),
                                cells(v.soil.et_canopy_res)};
    if (!read_mapping_table(tables_of(v), v.project.mapping_table, mapping_card_evapotranspiration, outputs))
      return false;
  }
  if (v.control.long_term) {
    struct et_map {
      int soil_record::*switch_on;
      bool penman_only;
      file_handle& file;
      std::string project_cards::*name;
      array1d<double> soil_record::*values;
      const char* map_notice;
      const char* table_notice;
    };
    const et_map maps[] = {
        {&soil_record::albedo_map, false, v.albedo_file, &project_cards::albedo, &soil_record::et_albedo,
         "reading albedo map from file: %s\n", "reading albedo table and map from the master table file\n"},
        {&soil_record::vheight_map, true, v.vheight_file, &project_cards::vheight,
         &soil_record::et_veg_height, "reading vegetation-height map from file: %s\n",
         "reading vegetation-height table and map from the master table file\n"},
        {&soil_record::tcoeff_map, true, v.tcoeff_file, &project_cards::tcoeff,
         &soil_record::et_trans_coef, "reading transmission-coefficient map from file: %s\n",
         "reading transmission-coefficient table and map from the master table file\n"},
        {&soil_record::canopy_map, true, v.canopy_file, &project_cards::canopy,
         &soil_record::et_canopy_res, "reading canopy resistance map from file: %s\n",
         "reading canopy resistance table and map from the master table file\n"},
        {&soil_record::wilting_point_map, true, v.wilting_point_file, &project_cards::wilting_point,
         &soil_record::wilt_point, "reading wilting point map from file: %s\n",
         "reading wilting point table and map from the master table file\n"},
    };
    for (const et_map& m : maps) {
      // A row is passed over when its input is not switched on, when it serves Penman-Monteith
      // only and that method is off, or when its array is not allocated. Albedo is the one row
      // read without Penman-Monteith.
      if (!(v.soil.*m.switch_on) || (m.penman_only && !v.project.et_calc_penman) || !(v.soil.*m.values)) continue;
      file_handle& file = m.file;
      if (file.is_open()) {
        setup_notice(notices_of(v), m.map_notice, (v.project.*m.name).c_str());
        if (!read_cell_map(v.grid, v.map_header, file, v.project.*m.name, cells(v.soil.*m.values))) return false;
      } else {
        // Nothing is read in this branch: the values the table put in the array stay, and only the
        // notice is given.
        setup_notice(notices_of(v), "%s", m.table_notice);
      }
    }
  }
  if (v.soil.moisture_map && v.soil.theta_init) {
    // Names the input for the messages and also marks that values were read: while it is empty,
    // the check against 0..1 is skipped.
    std::string source;
    if (v.moisture_file.is_open()) {
      setup_notice(notices_of(v), "reading soil moisture map from file: %s\n", v.project.moisture.c_str());
      if (!read_cell_map(v.grid, v.map_header, v.moisture_file, v.project.moisture, cells(v.soil.theta_init))) return false;
      source = map_source("MOISTURE", v.project.moisture);
    } else {
      setup_notice(notices_of(v), "reading soil moisture table and map from the master table file\n");
      if (soil_table_present(v.project, v.input, checklist_green_ampt_moisture)) {
        table_outputs outputs{};
        outputs[0] = cells(v.soil.theta_init);
        if (!read_mapping_table(tables_of(v), v.project.mapping_table, mapping_card_green_ampt_moisture, outputs))
          return false;
        source = table_source("GREEN_AMPT_INITIAL_SOIL_MOISTURE", v.project.mapping_table);
      }
    }
    if (!source.empty() && !check_cell_values(v.grid, cells(v.soil.theta_init), "initial water content", source, 0.0, 1.0))
      return false;
  }
  return true;
}

namespace {

// The aquifer solved between its bottom and the table: a bottom above the
// table leaves no aquifer to solve. The first such cell is named.
bool bottom_below_table(const subsurface_setup_view& v, const std::string& bottom_name) {
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double bottom = v.groundwater.bottom_elev[k], table = v.groundwater.elevgw[k];
    // Equality is allowed, so a bottom of 95 under a table of 95 passes. The finite test is needed
    // for a bottom of minus infinity, which would satisfy the comparison alone.
    if (std::isfinite(bottom) && bottom <= table) continue;
    stop_cell_input(format_text("\nThe aquifer bottom %g of %s lies above the water table %g of the map %s (card "
                                "WATER_TABLE).\nIt was read from %s; the aquifer bottom must lie at or below the "
                                "water table.  TORVA terminating.\n",
                                bottom, cell_label(v.grid, i).c_str(), table, v.project.water_table.c_str(),
                                map_source("AQUIFER_BOTTOM", bottom_name).c_str()),
                    bottom_name);
    return false;
  }
  return true;
}

}  // namespace

// Success also covers the case of no water table, so a caller that wants to know whether one was
// read must test the switch and the array itself. The table is read before the bottom because both
// ways of setting the bottom compare with it or start from it.
bool init_water_table(const subsurface_setup_view& v) {
  if (!v.groundwater.water_table || !v.groundwater.elevgw) return true;
  file_handle& file = v.water_table_file;
  const std::string& name = v.project.water_table;
  // The map may have been opened earlier in the set-up; it is opened here only if it was not.
  if (!file.is_open() && !open_file_handle(file, name, "r")) {
    error_record.set(err_file_open, "water table", name);
    report_error(error_record);
    return false;
  }
  setup_notice(notices_of(v), "reading water table map from file: %s\n", name.c_str());
  if (!read_soil_map_second(v.grid, v.map_header, file, name, cells(v.groundwater.elevgw))) return false;
  if (!check_cell_values(v.grid, cells(v.groundwater.elevgw), "water-table elevation", map_source("WATER_TABLE", name),
                         -huge_value, huge_value))
    return false;
  if (!v.groundwater.bottom_elev) return true;
  const int n = v.grid.num_cells;
  if (v.groundwater.gw_simulation) {
    file_handle& bottom = v.aquifer_bottom_file;
    const std::string& bottom_name = v.project.aquifer_bottom;
    if (!bottom.is_open() && !open_file_handle(bottom, bottom_name, "r")) {
      error_record.set(err_file_open, "aquifer bottom", bottom_name);
      report_error(error_record);
      return false;
    }
    setup_notice(notices_of(v), "reading aquifer bottom map from file: %s\n", bottom_name.c_str());
    if (!read_soil_map_second(v.grid, v.map_header, bottom, bottom_name, cells(v.groundwater.bottom_elev))) return false;
    if (!bottom_below_table(v, bottom_name)) return false;
  } else if (v.soil.infil->type == infil_type::richards) {
    // Without a solved aquifer, Richards gets a thin one just under the table: a table at 102.5
    // puts the bottom at 102.4. The thickness is written here and again in the loop, and the two
    // must stay equal.
    v.aquifer_delta_z = 0.1;
    for (int i = 1; i <= n; ++i) v.groundwater.bottom_elev[static_cast<std::size_t>(i)] = v.groundwater.elevgw[static_cast<std::size_t>(i)] - 0.1;
  }
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // A bottom at or above the ground is lowered to the ground and the run goes on with a message,
    // unlike a bottom above the water table, which stops it. With ground at 100, table at 102 and
    // bottom at 101, the bottom becomes 100. The loop comes last so that it covers both a map's
    // bottom and a derived one.
    if (v.groundwater.bottom_elev[k] < v.overland.elevation[k]) continue;
    char text[256];
    std::snprintf(text, sizeof text,
                  "Aquifer bottom elevation %lf for cell %d is at or above ground surface elevation %lf \n"
                  "Aquifer bottom elevation set to ground elevation \n",
                  v.groundwater.bottom_elev[k], i, v.overland.elevation[k]);
    print_message(summary_log, text);
    v.groundwater.bottom_elev[k] = v.overland.elevation[k];
  }
  return true;
}

// Runs the steps in order and gives up at the first that fails, leaving the later ones undone; the
// function returns nothing, so its caller cannot see the failure from the call. init_et_params
// must follow read_green_ampt_parameters, or the Green-Ampt table would overwrite a wilting point
// map.
void init_soil_params(const subsurface_setup_view& v) {
  // Without soil water the water table still sets the streams' exchange
  // with the aquifer below them.
  if (!any_infiltration(v.soil)) {
    // The switch and the array are tested again because init_water_table also returns true when it
    // had nothing to read, and the message would then be wrong.
    if (init_water_table(v) && v.groundwater.water_table && v.groundwater.elevgw)
      print_message(summary_log, v.project.stream_loss
                                     ? "Without an infiltration method the water table feeds only the streams' "
                                       "exchange with the aquifer (card STREAM_LOSS) and ponds what it holds above the "
                                       "ground.\n"
                                     : "Without an infiltration method and without STREAM_LOSS the water table only "
                                       "ponds what it holds above the ground; nothing else reads it.\n");
    return;
  }
  if (!init_area_reduction(v)) return;
  if (v.soil.infil->green_ampt_maps && !read_green_ampt_parameters(v)) return;
  if (v.soil.infil->type == infil_type::layered && !read_layered_soils(v)) return;
  if (!init_et_params(v)) return;
  if (!init_water_table(v)) return;
  // Richards is set up last, once the soil inputs and the water table with its aquifer bottom are
  // in place.
  if (v.soil.infil->type == infil_type::richards) {
    // The file form of the Richards soil table takes its soil types from the soil type map.
    if (v.soil_layer_input_file_file.is_open() && !read_soil_types(v)) return;
    init_richards(v);
  }
}
