// The fixed opening order of a run's files. Each condition, name and
// exemption is a small function of the run's state; the table below puts
// them together row by row and `open_file_rows` walks it.
#include "output/open_run_files.h"

#include <cstdio>

#include "input/card_catalogue.h"
#include "output/end_run_files.h"
#include "output/output_steps.h"
#include "run/error_record.h"
#include "run/model_state.h"

namespace {

// ---- The mapping table checklist ----

// Entries of the checklist of the mapping table file (their order there).
enum checklist_entry {
  table_roughness = 1,
  table_interception = 2,
  table_retention = 3,
  table_ga_infiltration = 4,
  table_ga_soil_moisture = 5,
  table_richards_havercamp = 6,
  table_richards_brooks = 7,
  table_evapotranspiration = 8,
  table_groundwater_boundary = 16,
};

bool mapping_table_supplies(const model_state& ms, int entry) { return ms.mapping_table_presence[entry] != 0; }

// Not built yet.
void find_richards_index_map(const std::string& mapping_table, int curve_option, std::string& out) {
  out.clear();
}

// ---- Building blocks of the conditions ----

const project_cards& cards(const model_state& ms) { return ms.project; }

bool always(const model_state&) { return true; }

template <int project_cards::*F>
bool flag(const model_state& ms) {
  return cards(ms).*F != 0;
}

template <state_test A, state_test B>
bool both(const model_state& ms) {
  return A(ms) && B(ms);
}

template <state_test A>
bool negated(const model_state& ms) {
  return !A(ms);
}

// A name that is a card's value as it stands.
template <std::string project_cards::*M>
constexpr row_name card{M};

// Whether the mapping table file supplies a table of the checklist.
template <int Entry>
bool table(const model_state& ms) {
  return mapping_table_supplies(ms, Entry);
}

// A switch of the run, as the run parameters set it from the cards.
template <auto S>
bool on(const model_state& ms) {
  return ms.*S != 0;
}

bool richards(const model_state& ms) { return ms.infil_richards != 0; }
bool not_richards(const model_state& ms) { return !richards(ms); }
bool green_ampt_block(const model_state& ms) { return ms.infil_green_ampt || ms.infil_redist; }
bool soil_block(const model_state& ms) { return ms.infil_redist || ms.infil_layered || ms.infil_richards; }
bool penman(const model_state& ms) { return ms.long_term && cards(ms).et_calc_penman; }

// The groundwater switch is on only when water_table is given with gw_simulation.
bool groundwater(const model_state& ms) { return ms.water_table && ms.gw_simulation; }

// The boundary types come from the gw_boundfile map, or, when that card is
// absent, from the GROUNDWATER_BOUNDARY table; the map is opened only when
// its card is given (the groundwater set-up refuses a run with neither).
bool gw_boundary_map(const model_state& ms) { return groundwater(ms) && cards(ms).gw_boundfile_on; }

bool richards_without_table(const model_state& ms) {
  return richards(ms) && !mapping_table_supplies(ms, table_richards_havercamp) &&
         !mapping_table_supplies(ms, table_richards_brooks);
}

bool water_table_not_open(const model_state& ms) { return !ms.water_table_file.is_open(); }
bool aquifer_bottom_not_open(const model_state& ms) { return !ms.aquifer_bottom_file.is_open(); }

// A Green-Ampt parameter map (its switch: the card, or the table in the mapping table file).
template <auto S>
bool ga_map(const model_state& ms) {
  return green_ampt_block(ms) && ms.*S;
}
template <auto S>
bool redist_map(const model_state& ms) {
  return ms.infil_redist && ms.*S;
}

// An evapotranspiration parameter map of a long-term run.
template <auto S>
bool et_map(const model_state& ms) {
  return ms.long_term && ms.*S;
}
template <auto S>
bool penman_map(const model_state& ms) {
  return penman(ms) && ms.*S;
}

// A pair that names the hot start the run reads is opened at the end of the
// run instead, so that opening it does not empty the input.
bool write_chan_hotstart(const model_state& ms) {
  return ms.chan_explicit && ms.write_chan_hotstart && !chan_hotstart_overwrites_input(ms);
}
bool read_chan_hotstart(const model_state& ms) { return ms.chan_explicit && ms.read_chan_hotstart; }

bool storm_sewer(const model_state& ms) { return cards(ms).storm_sewer_on != 0; }

// ---- Names that are not a card's value as it stands ----

std::string precip_file_name(const model_state& ms) { return ms.precip.precip_file; }
std::string evap_out_name(const model_state&) { return "evap_out"; }

template <auto M>
std::string run_name(const model_state& ms) {
  return ms.*M;
}

// ---- Actions ----

void point_summary_log(model_state& ms) { summary_log = &ms.summary_file; }

void write_evap_out_header(model_state& ms) {
  std::string header = evap_out_header(ms.general.infil_method);
  std::fputs(header.c_str(), ms.evap_out_file.stream);
}

// A soil_type_map card left out is filled with the soil index map that the
// mapping table file names for its Richards soil table.
void fill_soil_type_map(model_state& ms) {
  project_cards& p = ms.project;
  if (!p.soil_type_map.empty()) return;
  std::string found;
  find_richards_index_map(p.mapping_table, p.richards_c_option, found);
  p.soil_type_map = found;
}

void nutrient_files(model_state& ms) { open_nutrient_hydrograph_files(ms); }

// ---- The opening order ----

using P = project_cards;
using M = model_state;

const run_file_row rows[] = {
    {"watershed mask", card<&P::watershed_mask>, &M::watershed_mask_file, "r", always},
    {"elevation data", card<&P::elevation>, &M::elevation_file, "r", always},
    {.role = "output summary", .name = card<&P::summary>, .handle = &M::summary_file, .mode = "w",
     .when = always, .opened = point_summary_log},
    {"output hydrograph", card<&P::outlet_hydro>, &M::outlet_hydro_file, "w", always},

    // Groundwater.
    {"groundwater boundary", card<&P::gw_boundfile>, &M::gw_boundfile_file, "r", gw_boundary_map},
    {"well location", card<&P::out_well_location>, &M::out_well_location_file, "r",
     both<groundwater, flag<&P::gw_well_level_on>>},
    {"well level output", card<&P::gw_well_level>, &M::gw_well_level_file, "w",
     both<groundwater, flag<&P::gw_well_level_on>>},
    {"groundwater hycond", card<&P::gw_hycond_map>, &M::gw_hycond_map_file, "r",
     both<groundwater, flag<&P::gw_hycond_map_on>>},
    {"groundwater porosity", card<&P::gw_porosity_map>, &M::gw_porosity_map_file, "r",
     both<groundwater, flag<&P::gw_porosity_map_on>>},
    {"water table", card<&P::water_table>, &M::water_table_file, "r", both<groundwater, not_richards>},
    {"aquifer bottom", card<&P::aquifer_bottom>, &M::aquifer_bottom_file, "r", both<groundwater, not_richards>},

    // Soil block: redistribution, multi-layer and Richards runs.
    {.role = "", .name = nullptr, .handle = nullptr, .mode = nullptr, .when = soil_block,
     .action = fill_soil_type_map},
    {.role = "soil type", .name = card<&P::soil_type_map>, .handle = &M::soil_type_map_file, .mode = "r",
     .when = soil_block, .excused = negated<richards_without_table>},
    {.role = "multi-layer soil table", .name = card<&P::soil_layer_input_file>,
     .handle = &M::soil_layer_input_file_file, .mode = "r", .when = soil_block,
     .excused = negated<richards_without_table>},
    {"water table", card<&P::water_table>, &M::water_table_file, "r",
     both<soil_block, both<on<&M::water_table>, water_table_not_open>>},
    {"aquifer bottom", card<&P::aquifer_bottom>, &M::aquifer_bottom_file, "r",
     both<soil_block, both<groundwater, aquifer_bottom_not_open>>},
    {.role = "evaporation output", .name = evap_out_name, .handle = &M::evap_out_file, .mode = "w",
     .when = soil_block, .opened = write_evap_out_header},

    // Green-Ampt block.
    {.role = "soil moisture", .name = card<&P::moisture>, .handle = &M::moisture_file, .mode = "r",
     .when = ga_map<&M::moisture_map>, .excused = table<table_ga_soil_moisture>},
    {.role = "Ks", .name = card<&P::conductivity>, .handle = &M::conductivity_file, .mode = "r",
     .when = ga_map<&M::conductivity_map>, .excused = table<table_ga_infiltration>},
    {.role = "Hc", .name = card<&P::capillary>, .handle = &M::capillary_file, .mode = "r",
     .when = ga_map<&M::capillary_map>, .excused = table<table_ga_infiltration>},
    {.role = "soil porosity", .name = card<&P::porosity>, .handle = &M::porosity_file, .mode = "r",
     .when = ga_map<&M::porosity_map>, .excused = table<table_ga_infiltration>},
    {.role = "pore dist. index", .name = card<&P::pore_index>, .handle = &M::pore_index_file, .mode = "r",
     .when = redist_map<&M::pore_index_map>, .excused = table<table_ga_infiltration>},
    {.role = "residual saturation", .name = card<&P::residual_sat>, .handle = &M::residual_sat_file,
     .mode = "r", .when = redist_map<&M::residual_sat_map>, .excused = table<table_ga_infiltration>},

    // Long-term weather and evapotranspiration.
    {"hydromet data", card<&P::hmet_file>, &M::hmet_file, "r", on<&M::long_term>},
    {.role = "albedo", .name = card<&P::albedo>, .handle = &M::albedo_file, .mode = "r",
     .when = et_map<&M::albedo_map>, .excused = table<table_evapotranspiration>},
    {.role = "veg. height", .name = card<&P::vheight>, .handle = &M::vheight_file, .mode = "r",
     .when = penman_map<&M::vheight_map>, .excused = table<table_evapotranspiration>},
    {.role = "trans. coeff", .name = card<&P::tcoeff>, .handle = &M::tcoeff_file, .mode = "r",
     .when = penman_map<&M::tcoeff_map>, .excused = table<table_evapotranspiration>},
    {.role = "canopy resist.", .name = card<&P::canopy>, .handle = &M::canopy_file, .mode = "r",
     .when = penman_map<&M::canopy_map>, .excused = table<table_evapotranspiration>},
    {.role = "wilting point", .name = card<&P::wilting_point>, .handle = &M::wilting_point_file, .mode = "r",
     .when = penman_map<&M::wilting_point_map>, .excused = table<table_evapotranspiration>},

    // Rain, overland inputs and the channel network.
    {"raingage data", precip_file_name, &M::precip_file_file, "r", on<&M::precip_from_file>},
    {"grid-stream connectivity", card<&P::stream_cell>, &M::stream_cell_file, "r", on<&M::chan_explicit>},
    {.role = "interception storage", .name = card<&P::storage_capacity>, .handle = &M::storage_capacity_file,
     .mode = "r", .when = on<&M::interception>, .excused = table<table_interception>},
    {.role = "interception coeff.", .name = card<&P::interception_coeff>,
     .handle = &M::interception_coeff_file, .mode = "r", .when = on<&M::interception>,
     .excused = table<table_interception>},
    {"overland lake map", card<&P::overland_lake_map>, &M::overland_lake_map_file, "r",
     flag<&P::overland_lake_map_on>},
    {"overland lake data", card<&P::overland_lake_file>, &M::overland_lake_file_file, "r",
     flag<&P::overland_lake_map_on>},
    {.role = "retention depth", .name = card<&P::reten_depth>, .handle = &M::reten_depth_file, .mode = "r",
     .when = flag<&P::reten_depth_on>, .excused = table<table_retention>},
    {.role = "Manning roughness", .name = card<&P::roughness>, .handle = &M::roughness_file, .mode = "r",
     .when = on<&M::roughness_map>, .excused = table<table_roughness>},
    {"channel input", card<&P::channel_input>, &M::channel_input_file, "r", on<&M::chan_explicit>},
    {"channel depth", run_name<&M::hotstart_out_depth>, &M::chan_hotstart_out_file_1, "w", write_chan_hotstart},
    {"channel discharge", run_name<&M::hotstart_out_q>, &M::chan_hotstart_out_file_2, "w", write_chan_hotstart},

    // Hot starts: a failure is reported after the step, but the opening goes on.
    {.role = "overland hotstart", .name = card<&P::read_ov_hotstart>, .handle = &M::ov_init_depth_file,
     .mode = "r", .when = flag<&P::read_ov_hotstart_on>, .go_on = true},
    {.role = "soil moisture hotstart", .name = card<&P::read_sm_hotstart>,
     .handle = &M::read_sm_hotstart_file, .mode = "r", .when = flag<&P::read_sm_hotstart_on>, .go_on = true},
    {"channel depth", run_name<&M::hotstart_in_depth>, &M::chan_hotstart_in_file, "r", read_chan_hotstart},
    {"channel discharge", run_name<&M::hotstart_in_q>, &M::explic_hotstart_file, "r", read_chan_hotstart},

    // Output locations.
    {"hydrograph location", card<&P::in_hyd_location>, &M::in_hyd_location_file, "r",
     flag<&P::in_hyd_location_on>},
    {.role = "", .name = card<&P::out_hyd_location>, .handle = &M::out_hyd_location_file, .mode = "w",
     .when = flag<&P::in_hyd_location_on>, .code = err_hydrograph_location_output, .list_name = card<&P::in_hyd_location>},
    {"groundwater flux location", card<&P::in_gwflux_location>, &M::in_gwflux_location_file, "r",
     flag<&P::in_gwflux_location_on>},
    {.role = "", .name = card<&P::out_gwflux_location>, .handle = &M::out_gwflux_location_file, .mode = "w",
     .when = flag<&P::in_gwflux_location_on>, .code = err_hydrograph_location_output, .list_name = card<&P::in_gwflux_location>},
    {"optional 6 digit hydrograph", card<&P::sig_outlet_hydro>, &M::sig_outlet_hydro_file, "w",
     flag<&P::sig_outlet_hydro_on>},
    {"superjunction location", card<&P::superlink_junc_location>, &M::superlink_junc_location_file, "r",
     flag<&P::superlink_junc_location_on>},
    {.role = "", .name = card<&P::superlink_junc_flow>, .handle = &M::superlink_junc_flow_file, .mode = "w",
     .when = flag<&P::superlink_junc_flow_on>, .code = err_hydrograph_location_output, .list_name = card<&P::superlink_junc_location>},
    {"superlink node location", card<&P::superlink_node_location>, &M::superlink_node_location_file, "r",
     flag<&P::superlink_node_location_on>},
    {.role = "", .name = card<&P::superlink_node_flow>, .handle = &M::superlink_node_flow_file, .mode = "w",
     .when = flag<&P::superlink_node_flow_on>, .code = err_hydrograph_location_output, .list_name = card<&P::superlink_node_location>},
    {"lake output", card<&P::lake_output>, &M::lake_output_file, "w", flag<&P::lake_output_on>},
    {.role = "", .name = card<&P::out_dep_location>, .handle = &M::out_dep_location_file, .mode = "w",
     .when = flag<&P::out_dep_location_on>, .code = err_depth_location_output, .list_name = card<&P::in_hyd_location>},
    {.role = "", .name = card<&P::out_con_location>, .handle = &M::out_con_location_file, .mode = "w",
     .when = flag<&P::out_con_location_on>, .code = err_concentration_location_output, .list_name = card<&P::in_hyd_location>},
    {.role = "", .name = card<&P::out_mass_location>, .handle = &M::out_mass_location_file, .mode = "w",
     .when = flag<&P::out_mass_location_on>, .code = err_concentration_location_output, .list_name = card<&P::in_hyd_location>},
    {"in_theta location", card<&P::in_theta_location>, &M::in_theta_location_file, "r",
     flag<&P::in_theta_location_on>},
    {.role = "", .name = card<&P::out_theta_location>, .handle = &M::out_theta_location_file, .mode = "w",
     .when = flag<&P::in_theta_location_on>, .code = err_theta_location_output, .list_name = card<&P::in_theta_location>},

    // Link/node outputs.
    {"output channel depth", card<&P::chan_depth>, &M::chan_depth_file, "w", flag<&P::chan_depth_on>},
    {"output channel discharge", card<&P::chan_discharge>, &M::chan_discharge_file, "w",
     flag<&P::chan_discharge_on>},
    {"output channel stage", card<&P::chan_stage>, &M::chan_stage_file, "w", flag<&P::chan_stage_on>},
    {"output channel velocity", card<&P::chan_velocity>, &M::chan_velocity_file, "w",
     flag<&P::chan_velocity_on>},
    {"output flood stream stage", card<&P::flood_stream>, &M::flood_stream_file, "w",
     flag<&P::flood_stream_on>},
    {"output stream_sed_flux", card<&P::chan_sed_flux>, &M::chan_sed_flux_file, "w",
     flag<&P::chan_sed_flux_on>},

    // Nutrients: a failure there leaves the rows after it to be tried.
    {.role = "", .name = nullptr, .handle = nullptr, .mode = nullptr, .when = flag<&P::nutrients>,
     .action = nutrient_files},

    // Storm sewer and contaminants.
    {"superlink head", card<&P::pipe_head>, &M::pipe_head_file, "w", both<storm_sewer, flag<&P::pipe_head_on>>},
    {"superlink tile", card<&P::pipe_tile>, &M::pipe_tile_file, "w", both<storm_sewer, flag<&P::pipe_tile_on>>},
    {"superlink flow", card<&P::pipe_flow>, &M::pipe_flow_file, "w", both<storm_sewer, flag<&P::pipe_flow_on>>},
    {"contam", card<&P::contam_map>, &M::contam_map_file, "r", flag<&P::contam_map_on>},
};

const run_file_row nutrient_rows[] = {
    {"output total channel nitrogen", card<&P::total_chan_n>, &M::total_chan_n_file, "w",
     flag<&P::total_chan_n_on>},
    {"output total channel Kjeldahl nitrogen", card<&P::total_chan_kn>, &M::total_chan_kn_file, "w",
     flag<&P::total_chan_kn_on>},
    {"output total channel phosphorus", card<&P::total_chan_p>, &M::total_chan_p_file, "w",
     flag<&P::total_chan_p_on>},
};

// Stores the failure of a row's open in the error record. A card that
// named no file at all is named itself.
void store_failure(const model_state& ms, const run_file_row& row, const std::string& name) {
  const std::string card = name.empty() ? file_card_name(row.name.member) : std::string();
  if (!card.empty()) {
    print_message(summary_log, "\nError: no file given for card " + card + " (" +
                                   (*row.role ? std::string(row.role) + " file" : "its file") + ").\n");
    error_record.set(own_message_code);
    return;
  }
  if (row.code == 4) {
    error_record.set(err_file_open, row.role, name);
  } else if (row.code == 48) {
    // The soil-moisture message names the list first and the output second.
    error_record.set(err_theta_location_output, row.list_name(ms), name + " (out_theta_location_file)");
  } else {
    error_record.set(row.code, name, row.list_name(ms));
  }
}

}  // namespace

std::string row_name::operator()(const model_state& ms) const {
  if (member != nullptr) return ms.project.*member;
  return fn != nullptr ? fn(ms) : std::string();
}

std::span<const run_file_row> run_file_rows() { return rows; }
std::span<const run_file_row> nutrient_total_rows() { return nutrient_rows; }

bool open_file_rows(model_state& ms, std::span<const run_file_row> table) {
  for (const run_file_row& row : table) {
    if (!row.when(ms)) continue;
    if (row.action != nullptr) {
      row.action(ms);
      continue;
    }
    std::string name = row.name(ms);
    if (open_file_handle(ms.*row.handle, name, row.mode)) {
      if (row.opened != nullptr) row.opened(ms);
      continue;
    }
    if (row.excused != nullptr && row.excused(ms)) continue;
    store_failure(ms, row, name);
    if (!row.go_on) return false;
  }
  return true;
}

void open_run_files(model_state& ms) { open_file_rows(ms, rows); }

std::string evap_out_header(int infil_method) {
  std::string header =
      "yr/mo/day  hour     avg_theta    avg_pot      avgetrate    avgfav      avgbottomfav  CFGI         "
      "temp(C)  ";
  if (infil_method == 2 || infil_method == 3) header += " avg_theta_L1  avg_theta_L2";
  return header + "\n";
}
