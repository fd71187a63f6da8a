// The soil step of the set-up readers: area reduction, the Green-Ampt
// parameters from maps or the mapping table (conductivity in cm/h and
// capillary head in cm, kept in m/s and m), the multi-layer soil table with
// the soil type of every cell, the evapotranspiration maps with the initial
// moisture, and the water table with the aquifer bottom.
#include <cstdio>
#include <string>

#include "input/mapping_tables.h"
#include "run/text_format.h"
#include "input/grid_setup.h"
#include "input/raster_map.h"
#include "input/setup_notice.h"
#include "run/error_record.h"
#include "run/file_handle.h"
#include "run/model_state.h"
#include "subsurface/richards_setup.h"
#include "subsurface/soil_checks.h"
#include "subsurface/soil_layer_table.h"
#include "subsurface/soil_setup.h"
#include "subsurface/subsurface_steps.h"
#include "surface/overland_inputs.h"

namespace {

constexpr double cm_h_per_m_s = 360000.0;
constexpr double cm_per_m = 100.0;
constexpr double huge_value = 1e30;
// Saturated conductivity of soils in cm/h, from tight clay to coarse gravel;
// 0 is ground that takes no water. A map in m/s (around 1e-6) or in cm/s
// falls outside, as do values of another order of magnitude.
constexpr double least_conductivity_cm_h = 1e-4;
constexpr double most_conductivity_cm_h = 1000.0;

std::span<double> cells(array1d<double>& a) { return cell_output(a); }

// One Green-Ampt parameter: its switch, the map of its card or the values the
// table put in place, and the range its values must lie in once converted.
struct ga_parameter {
  int model_state::*switch_on;
  file_handle model_state::*file;
  std::string project_cards::*card_file;
  array1d<double> model_state::*values;
  const char* card;
  const char* quantity;  // in the messages
  const char* map_notice;
  const char* table_notice;
  double divisor;
  double low, high;
};

const ga_parameter ga_parameters[] = {
    {&model_state::conductivity_map, &model_state::conductivity_file, &project_cards::conductivity,
     &model_state::ksat, "CONDUCTIVITY", "saturated hydraulic conductivity",
     "reading saturated hydraulic conductivity map from file: %s\n",
     "reading saturated hydraulic conductivity table and map from the master table file\n", cm_h_per_m_s, 0.0,
     huge_value},
    {&model_state::capillary_map, &model_state::capillary_file, &project_cards::capillary, &model_state::cap_head,
     "CAPILLARY", "capillary head", "reading capillary drive map from file: %s\n",
     "reading capillary drive map from the master table file\n", cm_per_m, 0.0, huge_value},
    {&model_state::porosity_map, &model_state::porosity_file, &project_cards::porosity, &model_state::soil_porosity,
     "POROSITY", "porosity", "reading porosity map from file: %s\n",
     "reading porosity table and map from the master table file\n", 1.0, 1e-6, 1.0},
    {&model_state::pore_index_map, &model_state::pore_index_file, &project_cards::pore_index,
     &model_state::pore_dist_index, "PORE_INDEX", "pore distribution index",
     "reading pore distribution index map from file: %s\n",
     "reading pore distribution index map from master table file\n", 1.0, 1e-6, huge_value},
    {&model_state::residual_sat_map, &model_state::residual_sat_file, &project_cards::residual_sat,
     &model_state::resid_sat, "RESIDUAL_SAT", "residual water content", "reading residual saturation map from file: %s\n",
     "reading residual saturation map from the master table file\n", 1.0, 0.0, 1.0},
};

bool refuse_missing(const model_state& ms, const ga_parameter& p) {
  const char* method = ms.infil_redist ? "Green-Ampt infiltration with redistribution (card INF_REDIST)"
                                       : "Green-Ampt infiltration (card GREEN_AMPT)";
  char text[512];
  std::snprintf(text, sizeof text,
                "\nError: %s needs the %s of every cell: give the card %s with its map, or the "
                "GREEN_AMPT_INFILTRATION table in the mapping table file.\nProgram stopped.\n",
                method, p.quantity, p.card);
  stop_soil_setup(text);
  return false;
}

bool read_ga_parameter(model_state& ms, const ga_parameter& p) {
  if (!(ms.*p.switch_on) || !(ms.*p.values)) {
    if (ms.infil_redist && p.values == &model_state::pore_dist_index) {
      std::fputs("For infiltration redistribution, pore index map must be specified\n", stderr);
      std::fputs("Program stopped.\n", stderr);
    } else if (ms.infil_redist && p.values == &model_state::resid_sat) {
      std::fputs("For infiltration redistribution, the residual saturation map must be specified\n", stderr);
      std::fputs("Program stopped.\n", stderr);
    }
    return refuse_missing(ms, p);
  }
  file_handle& file = ms.*p.file;
  const std::string& name = ms.project.*p.card_file;
  array1d<double>& values = ms.*p.values;
  std::string source = table_source("GREEN_AMPT_INFILTRATION", ms.project.mapping_table);
  if (file.is_open()) {
    setup_notice(ms, p.map_notice, name.c_str());
    if (!read_cell_map(ms, file, name, cells(values))) return false;
    source = map_source(p.card, name);
  } else {
    setup_notice(ms, "%s", p.table_notice);
  }
  const int n = ms.num_cells;
  if (p.values == &model_state::ksat &&
      !check_conductivity_values(ms, cells(values), source, least_conductivity_cm_h, most_conductivity_cm_h))
    return false;
  for (int i = 1; i <= n; ++i) values[static_cast<std::size_t>(i)] /= p.divisor;
  return check_cell_values(ms, cells(values), p.quantity, source, p.low / p.divisor, p.high);
}

bool read_green_ampt_parameters(model_state& ms) {
  if (soil_table_present(ms.project, ms, checklist_green_ampt)) {
    const table_outputs outputs{cells(ms.ksat),      cells(ms.cap_head),      cells(ms.soil_porosity),
                                cells(ms.pore_dist_index), cells(ms.resid_sat), cells(ms.ga_col6_theta),
                                cells(ms.wilt_point)};
    if (read_mapping_table(ms, ms.project.mapping_table, mapping_card_green_ampt, outputs) == 0) return false;
  }
  const int count = ms.infil_redist ? 5 : 3;
  for (int k = 0; k < count; ++k)
    if (!read_ga_parameter(ms, ga_parameters[k])) return false;
  if (!ms.infil_redist) return true;
  // The effective saturation divides by porosity - residual content.
  for (int i = 1; i <= ms.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (ms.resid_sat[k] < ms.soil_porosity[k]) continue;
    stop_soil_setup(format_text("\nThe residual water content %g of %s is not below its porosity %g.\nProgram "
                                "stopped.\n",
                                ms.resid_sat[k], cell_label(ms, i).c_str(), ms.soil_porosity[k]));
    return false;
  }
  return true;
}

// ---- The multi-layer soils ----

bool read_soil_types(model_state& ms) {
  file_handle& map = ms.soil_type_map_file;
  const std::string& map_name = ms.project.soil_type_map;
  if (!map.is_open()) return true;
  setup_notice(ms, "reading soil map from file: %s\n", map_name.c_str());
  for (std::size_t r = 0; r < ms.data.rows(); ++r)
    for (std::size_t c = 0; c < ms.data.cols(); ++c) ms.data[r][c] = 0;
  const bool ok = read_grid_map(ms, map, map_name, map_kind_mask, int_grid_ref(ms.data), {}, {}, {});
  close_file_handle(map);
  if (!ok) return false;
  for (int r = 1; r <= ms.rows; ++r)
    for (int c = 1; c <= ms.cols; ++c) {
      const int cell = ms.mask[static_cast<std::size_t>(r)][c];
      if (cell > 0) ms.soiltype[static_cast<std::size_t>(cell)] = ms.data[static_cast<std::size_t>(r)][c];
    }
  return true;
}

// Every cell's soil type must be one the table gives.
bool check_soil_types(const model_state& ms, const std::vector<char>& defined) {
  const int n = ms.num_cells;
  for (int i = 1; i <= n; ++i) {
    const int id = ms.soiltype[static_cast<std::size_t>(i)];
    if (id >= 0 && id < max_soil_types && defined[static_cast<std::size_t>(id)]) continue;
    const std::string map = ms.project.soil_type_map.empty() ? std::string("(none given: every cell has type 0)")
                                                              : ms.project.soil_type_map;
    stop_soil_setup(format_text("\nError: %s has the soil type %d, which ", cell_label(ms, i).c_str(), id) + ("the multi-layer soil table " + ms.project.soil_layer_input_file +
                            " does not give.\nThe soil type map is " + map + ".\nProgram stopped.\n"));
    return false;
  }
  return true;
}

bool read_layered_soils(model_state& ms) {
  if (!read_soil_types(ms)) return false;
  file_handle& file = ms.soil_layer_input_file_file;
  if (!file.is_open()) {
    error_record.set(err_file_open, "multi-layer soil table", ms.project.soil_layer_input_file);
    report_error(error_record);
    return false;
  }
  std::vector<char> defined;
  const bool ok = read_soil_layer_table(file, ms.project.soil_layer_input_file, ms.soil_param_table, defined);
  close_file_handle(file);
  if (!ok || !check_soil_types(ms, defined)) return false;
  const int n = ms.num_cells;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const auto& v = ms.soil_param_table[static_cast<std::size_t>(ms.soiltype[k])].values;
    ms.surf_theta[k] = v[10];
    for (int j = 1; j <= 3; ++j) ms.THETA_ML[k][j] = v[static_cast<std::size_t>(9 + j)];
  }
  return true;
}

}  // namespace

bool init_area_reduction(model_state& ms) {
  if (!ms.project.area_reduction_on || !ms.area_red_factor) return true;
  const std::string& name = ms.project.area_reduction;
  std::string source;
  if (!name.empty()) {
    file_handle& file = ms.area_reduction_file;
    if (!open_file_handle(file, name, "r")) {
      stop_soil_setup("Can't open area reduction file named: " + name + "\n");
      return false;
    }
    setup_notice(ms, "reading area reduction map from file: %s\n", name.c_str());
    if (!read_soil_map_second(ms, file, name, cells(ms.area_red_factor))) return false;
    source = map_source("AREA_REDUCTION", name);
  } else if (soil_table_present(ms.project, ms, checklist_area_reduction)) {
    setup_notice(ms, "reading area reduction map from the mapping table file.\n");
    table_outputs outputs{};
    outputs[0] = cells(ms.area_red_factor);
    if (read_mapping_table(ms, ms.project.mapping_table, mapping_card_area_reduction, outputs) == 0) return false;
    source = table_source("AREA_REDUCTION", ms.project.mapping_table);
  }
  // A reduction outside 0..1 would take more water than falls, or give it back.
  if (!source.empty() && !check_cell_values(ms, cells(ms.area_red_factor), "area reduction", source, 0.0, 1.0))
    return false;
  const int n = ms.num_cells;
  for (int i = 1; i <= n; ++i) ms.area_red_factor[static_cast<std::size_t>(i)] = 1.0 - ms.area_red_factor[static_cast<std::size_t>(i)];
  return true;
}

bool init_et_params(model_state& ms) {
  if (soil_table_present(ms.project, ms, checklist_evapotranspiration) &&
      (ms.et_albedo || ms.et_veg_height || ms.et_trans_coef || ms.et_canopy_res)) {
    const table_outputs outputs{cells(ms.et_albedo), cells(ms.et_veg_height), cells(ms.et_trans_coef),
                                cells(ms.et_canopy_res)};
    if (read_mapping_table(ms, ms.project.mapping_table, mapping_card_evapotranspiration, outputs) == 0) return false;
  }
  if (ms.long_term) {
    struct et_map {
      int model_state::*switch_on;
      bool penman_only;
      file_handle model_state::*file;
      std::string project_cards::*name;
      array1d<double> model_state::*values;
      const char* map_notice;
      const char* table_notice;
    };
    const et_map maps[] = {
        {&model_state::albedo_map, false, &model_state::albedo_file, &project_cards::albedo, &model_state::et_albedo,
         "reading albedo map from file: %s\n", "reading albedo table and map from the master table file\n"},
        {&model_state::vheight_map, true, &model_state::vheight_file, &project_cards::vheight,
         &model_state::et_veg_height, "reading vegetation-height map from file: %s\n",
         "reading vegetation-height table and map from the master table file\n"},
        {&model_state::tcoeff_map, true, &model_state::tcoeff_file, &project_cards::tcoeff,
         &model_state::et_trans_coef, "reading transmission-coefficient map from file: %s\n",
         "reading transmission-coefficient table and map from the master table file\n"},
        {&model_state::canopy_map, true, &model_state::canopy_file, &project_cards::canopy,
         &model_state::et_canopy_res, "reading canopy resistance map from file: %s\n",
         "reading canopy resistance table and map from the master table file\n"},
        {&model_state::wilting_point_map, true, &model_state::wilting_point_file, &project_cards::wilting_point,
         &model_state::wilt_point, "reading wilting point map from file: %s\n",
         "reading wilting point table and map from the master table file\n"},
    };
    for (const et_map& m : maps) {
      if (!(ms.*m.switch_on) || (m.penman_only && !ms.project.et_calc_penman) || !(ms.*m.values)) continue;
      file_handle& file = ms.*m.file;
      if (file.is_open()) {
        setup_notice(ms, m.map_notice, (ms.project.*m.name).c_str());
        if (!read_cell_map(ms, file, ms.project.*m.name, cells(ms.*m.values))) return false;
      } else {
        setup_notice(ms, "%s", m.table_notice);
      }
    }
  }
  if (ms.moisture_map && ms.theta_init) {
    std::string source;
    if (ms.moisture_file.is_open()) {
      setup_notice(ms, "reading soil moisture map from file: %s\n", ms.project.moisture.c_str());
      if (!read_cell_map(ms, ms.moisture_file, ms.project.moisture, cells(ms.theta_init))) return false;
      source = map_source("MOISTURE", ms.project.moisture);
    } else {
      setup_notice(ms, "reading soil moisture table and map from the master table file\n");
      if (soil_table_present(ms.project, ms, checklist_green_ampt_moisture)) {
        table_outputs outputs{};
        outputs[0] = cells(ms.theta_init);
        if (read_mapping_table(ms, ms.project.mapping_table, mapping_card_green_ampt_moisture, outputs) == 0)
          return false;
        source = table_source("GREEN_AMPT_INITIAL_SOIL_MOISTURE", ms.project.mapping_table);
      }
    }
    if (!source.empty() && !check_cell_values(ms, cells(ms.theta_init), "initial water content", source, 0.0, 1.0))
      return false;
  }
  return true;
}

bool init_water_table(model_state& ms) {
  if (!ms.water_table || !ms.elevgw) return true;
  file_handle& file = ms.water_table_file;
  const std::string& name = ms.project.water_table;
  if (!file.is_open() && !open_file_handle(file, name, "r")) {
    error_record.set(err_file_open, "water table", name);
    report_error(error_record);
    return false;
  }
  setup_notice(ms, "reading water table map from file: %s\n", name.c_str());
  if (!read_soil_map_second(ms, file, name, cells(ms.elevgw))) return false;
  if (!check_cell_values(ms, cells(ms.elevgw), "water-table elevation", map_source("WATER_TABLE", name),
                         -huge_value, huge_value))
    return false;
  if (!ms.bottom_elev) return true;
  const int n = ms.num_cells;
  if (ms.gw_simulation) {
    file_handle& bottom = ms.aquifer_bottom_file;
    const std::string& bottom_name = ms.project.aquifer_bottom;
    if (!bottom.is_open() && !open_file_handle(bottom, bottom_name, "r")) {
      error_record.set(err_file_open, "aquifer bottom", bottom_name);
      report_error(error_record);
      return false;
    }
    setup_notice(ms, "reading aquifer bottom map from file: %s\n", bottom_name.c_str());
    if (!read_soil_map_second(ms, bottom, bottom_name, cells(ms.bottom_elev))) return false;
  } else if (ms.infil_richards) {
    ms.project.aquifer_delta_z = 0.1;
    for (int i = 1; i <= n; ++i) ms.bottom_elev[static_cast<std::size_t>(i)] = ms.elevgw[static_cast<std::size_t>(i)] - 0.1;
  }
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (ms.bottom_elev[k] < ms.elevation[k]) continue;
    char text[256];
    std::snprintf(text, sizeof text,
                  "Aquifer bottom elevation %lf for cell %d is at or above ground surface elevation %lf \n"
                  "Aquifer bottom elevation set to ground elevation \n",
                  ms.bottom_elev[k], i, ms.elevation[k]);
    print_message(summary_log, text);
    ms.bottom_elev[k] = ms.elevation[k];
  }
  return true;
}

void init_soil_params(model_state& ms) {
  // Without soil water the water table still sets the streams' exchange
  // with the aquifer below them.
  if (!any_infiltration(ms)) {
    init_water_table(ms);
    return;
  }
  if (!init_area_reduction(ms)) return;
  if ((ms.infil_green_ampt || ms.infil_redist) && !read_green_ampt_parameters(ms)) return;
  if (ms.infil_layered && !read_layered_soils(ms)) return;
  if (!init_et_params(ms)) return;
  if (!init_water_table(ms)) return;
  if (ms.infil_richards) {
    // The file form of the Richards soil table takes its soil types from the soil type map.
    if (ms.soil_layer_input_file_file.is_open() && !read_soil_types(ms)) return;
    init_richards(ms);
  }
}
