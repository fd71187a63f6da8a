// The fixed opening order of a run's files. Each condition, name and
// exemption is a small function of the run's state; the table below puts
// them together row by row and `open_file_rows` walks it.
#include "output/open_run_files.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "input/card_catalogue.h"
#include "input/mapping_table_file.h"
#include "input/mapping_table_special.h"
#include "output/end_run_files.h"
#include "output/output_steps.h"
#include "output/output_view.h"
#include "base/fixed_files.h"
#include "base/error_record.h"
#include "base/text_format.h"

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

bool mapping_table_supplies(const output_view& v, int entry) { return v.input.mapping_table_presence[entry] != 0; }

// ---- Building blocks of the conditions ----

const project_cards& cards(const output_view& v) { return v.project; }

bool always(const output_view&) { return true; }

// The record of the view that holds a switch or a name of the table below.
const run_control& record(const output_view& v, const run_control*) { return v.control; }
const soil_record& record(const output_view& v, const soil_record*) { return v.soil; }
const groundwater_record& record(const output_view& v, const groundwater_record*) { return v.groundwater; }
const overland_record& record(const output_view& v, const overland_record*) { return v.overland; }
const precip_record& record(const output_view& v, const precip_record*) { return v.rainfall; }
const channel_record& record(const output_view& v, const channel_record*) { return v.channel; }

template <class R, class T>
const T& member_of(const output_view& v, T R::*m) {
  return record(v, static_cast<const R*>(nullptr)).*m;
}

template <int project_cards::*F>
bool flag(const output_view& v) {
  return cards(v).*F != 0;
}

template <state_test A, state_test B>
bool both(const output_view& v) {
  return A(v) && B(v);
}

template <state_test A>
bool negated(const output_view& v) {
  return !A(v);
}

// A name that is a card's value as it stands.
template <std::string project_cards::*M>
constexpr row_name card{M};

// Whether the mapping table file supplies a table of the checklist.
template <int Entry>
bool table(const output_view& v) {
  return mapping_table_supplies(v, Entry);
}

// A switch of the run, as the run parameters set it from the cards.
template <auto S>
bool on(const output_view& v) {
  return member_of(v, S) != 0;
}

bool richards(const output_view& v) { return v.soil.infil->type == infil_type::richards; }
bool not_richards(const output_view& v) { return !richards(v); }
bool green_ampt_block(const output_view& v) { return v.soil.infil->green_ampt_maps; }
bool soil_block(const output_view& v) { return v.soil.infil->keeps_soil_water; }
bool penman(const output_view& v) { return v.control.long_term && cards(v).et_calc_penman; }

// The groundwater switch is on only when water_table is given with gw_simulation.
bool groundwater(const output_view& v) { return v.groundwater.water_table && v.groundwater.gw_simulation; }

// The boundary types come from the gw_boundfile map, or, when that card is
// absent, from the GROUNDWATER_BOUNDARY table; the map is opened only when
// its card is given (the groundwater set-up refuses a run with neither).
bool gw_boundary_map(const output_view& v) { return groundwater(v) && cards(v).gw_boundfile_on; }

bool richards_without_table(const output_view& v) {
  return richards(v) && !mapping_table_supplies(v, table_richards_havercamp) &&
         !mapping_table_supplies(v, table_richards_brooks);
}

bool water_table_not_open(const output_view& v) { return !v.files.water_table_file.is_open(); }
bool aquifer_bottom_not_open(const output_view& v) { return !v.files.aquifer_bottom_file.is_open(); }

// A Green-Ampt parameter map (its switch: the card, or the table in the mapping table file).
template <auto S>
bool ga_map(const output_view& v) {
  return green_ampt_block(v) && member_of(v, S);
}
template <auto S>
bool pore_map(const output_view& v) {
  return v.soil.infil->pore_maps && member_of(v, S);
}

// An evapotranspiration parameter map of a long-term run.
template <auto S>
bool et_map(const output_view& v) {
  return v.control.long_term && member_of(v, S);
}
template <auto S>
bool penman_map(const output_view& v) {
  return penman(v) && member_of(v, S);
}

bool read_chan_hotstart(const output_view& v) { return v.channel.chan_explicit && v.channel.read_chan_hotstart; }

// The discharge file beside a hot start's depth file is read when it is
// there; a depth file alone is a whole hot start.
bool read_chan_hotstart_discharge(const output_view& v) {
  const std::string& name = v.channel.hotstart_in_q;
  if (!read_chan_hotstart(v) || name.empty()) return false;
  std::error_code ec;
  const std::string bare = native_path(name);
  return std::filesystem::is_regular_file(bare, ec) || std::filesystem::is_regular_file(input_prefix() + bare, ec);
}

bool storm_sewer(const output_view& v) { return cards(v).storm_sewer_on != 0; }

// ---- Names that are not a card's value as it stands ----

std::string precip_file_name(const output_view& v) { return v.precip.precip_file; }
std::string evap_out_name(const output_view&) { return fixed_file_name(fixed_file::evap_out); }

template <auto M>
std::string run_name(const output_view& v) {
  return member_of(v, M);
}

// ---- Actions ----

void point_summary_log(const output_view& v) { summary_log = &v.files.summary_file; }

void write_evap_out_header(const output_view& v) {
  std::string header = evap_out_header(*v.soil.infil);
  std::fputs(header.c_str(), v.files.evap_out_file.stream);
}

// A soil_type_map card left out is filled with the soil index map that the
// mapping table file names for its Richards soil table.
void fill_soil_type_map(const output_view& v) {
  const project_cards& p = v.project;
  if (!p.soil_type_map.empty()) return;
  std::string found;
  find_richards_index_map(p.mapping_table, p.richards_c_option, found);
  v.soil_type_map = found;
}

void nutrient_files(const output_view& v) { open_nutrient_hydrograph_files(v); }

// The depth file of the channel hot start to read; one that is not there
// is refused naming the file looked for and the card's name.
void open_chan_hotstart_input(const output_view& v) {
  const std::string& name = v.channel.hotstart_in_depth;
  bool missing = false;
  if (open_input_if_there(v.files.chan_hotstart_in_file, name, &missing)) return;
  if (!missing) {
    error_record.set(err_file_open, "channel depth", name);
    return;
  }
  refuse_with_message(
      format_text("\nError: the channel hot start %s is not there (card READ_CHAN_HOTSTART %s: the pair %s and %s); "
                  "looked for it in: %s.\n",
                  name.c_str(), v.project.read_chan_hotstart.c_str(), name.c_str(), v.channel.hotstart_in_q.c_str(),
                  searched_folders(name).c_str()),
      name);
  error_record.stop = 1;
}

// ---- The opening order ----

using P = project_cards;

const run_file_row rows[] = {
    // The summary first, so that it keeps the message of any file that follows and fails.
    {.role = "output summary",
     .name = card<&P::summary>,
     .handle = &run_files::summary_file,
     .mode = "w",
     .when = always,
     .opened = point_summary_log},
    {"watershed mask", card<&P::watershed_mask>, &run_files::watershed_mask_file, "r", always},
    {"elevation data", card<&P::elevation>, &run_files::elevation_file, "r", always},
    {"output hydrograph", card<&P::outlet_hydro>, &run_files::outlet_hydro_file, "w", always},

    // Groundwater.
    {"groundwater boundary", card<&P::gw_boundfile>, &run_files::gw_boundfile_file, "r", gw_boundary_map},
    {"well location", card<&P::out_well_location>, &run_files::out_well_location_file, "r",
     both<groundwater, flag<&P::gw_well_level_on>>},
    {"well level output", card<&P::gw_well_level>, &run_files::gw_well_level_file, "w",
     both<groundwater, flag<&P::gw_well_level_on>>},
    {"groundwater hycond", card<&P::gw_hycond_map>, &run_files::gw_hycond_map_file, "r",
     both<groundwater, flag<&P::gw_hycond_map_on>>},
    {"groundwater porosity", card<&P::gw_porosity_map>, &run_files::gw_porosity_map_file, "r",
     both<groundwater, flag<&P::gw_porosity_map_on>>},
    {"water table", card<&P::water_table>, &run_files::water_table_file, "r", both<groundwater, not_richards>},
    {"aquifer bottom", card<&P::aquifer_bottom>, &run_files::aquifer_bottom_file, "r", both<groundwater, not_richards>},

    // Soil block: redistribution, multi-layer and Richards runs.
    {.role = "", .name = nullptr, .handle = nullptr, .mode = nullptr, .when = soil_block, .action = fill_soil_type_map},
    {.role = "soil type",
     .name = card<&P::soil_type_map>,
     .handle = &run_files::soil_type_map_file,
     .mode = "r",
     .when = soil_block,
     .excused = negated<richards_without_table>},
    {.role = "multi-layer soil table",
     .name = card<&P::soil_layer_input_file>,
     .handle = &run_files::soil_layer_input_file_file,
     .mode = "r",
     .when = soil_block,
     .excused = negated<richards_without_table>},
    {"water table", card<&P::water_table>, &run_files::water_table_file, "r",
     both<soil_block, both<on<&groundwater_record::water_table>, water_table_not_open>>},
    {"aquifer bottom", card<&P::aquifer_bottom>, &run_files::aquifer_bottom_file, "r",
     both<soil_block, both<groundwater, aquifer_bottom_not_open>>},
    {.role = "evaporation output",
     .name = evap_out_name,
     .handle = &run_files::evap_out_file,
     .mode = "w",
     .when = soil_block,
     .opened = write_evap_out_header},

    // Green-Ampt block.
    {.role = "soil moisture",
     .name = card<&P::moisture>,
     .handle = &run_files::moisture_file,
     .mode = "r",
     .when = ga_map<&soil_record::moisture_map>,
     .excused = table<table_ga_soil_moisture>},
    {.role = "Ks",
     .name = card<&P::conductivity>,
     .handle = &run_files::conductivity_file,
     .mode = "r",
     .when = ga_map<&soil_record::conductivity_map>,
     .excused = table<table_ga_infiltration>},
    {.role = "Hc",
     .name = card<&P::capillary>,
     .handle = &run_files::capillary_file,
     .mode = "r",
     .when = ga_map<&soil_record::capillary_map>,
     .excused = table<table_ga_infiltration>},
    {.role = "soil porosity",
     .name = card<&P::porosity>,
     .handle = &run_files::porosity_file,
     .mode = "r",
     .when = ga_map<&soil_record::porosity_map>,
     .excused = table<table_ga_infiltration>},
    {.role = "pore dist. index",
     .name = card<&P::pore_index>,
     .handle = &run_files::pore_index_file,
     .mode = "r",
     .when = pore_map<&soil_record::pore_index_map>,
     .excused = table<table_ga_infiltration>},
    {.role = "residual saturation",
     .name = card<&P::residual_sat>,
     .handle = &run_files::residual_sat_file,
     .mode = "r",
     .when = pore_map<&soil_record::residual_sat_map>,
     .excused = table<table_ga_infiltration>},

    // Long-term weather and evapotranspiration.
    {"hydromet data", card<&P::hmet_file>, &run_files::hmet_file, "r", on<&run_control::long_term>},
    {.role = "albedo",
     .name = card<&P::albedo>,
     .handle = &run_files::albedo_file,
     .mode = "r",
     .when = et_map<&soil_record::albedo_map>,
     .excused = table<table_evapotranspiration>},
    {.role = "veg. height",
     .name = card<&P::vheight>,
     .handle = &run_files::vheight_file,
     .mode = "r",
     .when = penman_map<&soil_record::vheight_map>,
     .excused = table<table_evapotranspiration>},
    {.role = "trans. coeff",
     .name = card<&P::tcoeff>,
     .handle = &run_files::tcoeff_file,
     .mode = "r",
     .when = penman_map<&soil_record::tcoeff_map>,
     .excused = table<table_evapotranspiration>},
    {.role = "canopy resist.",
     .name = card<&P::canopy>,
     .handle = &run_files::canopy_file,
     .mode = "r",
     .when = penman_map<&soil_record::canopy_map>,
     .excused = table<table_evapotranspiration>},
    {.role = "wilting point",
     .name = card<&P::wilting_point>,
     .handle = &run_files::wilting_point_file,
     .mode = "r",
     .when = penman_map<&soil_record::wilting_point_map>,
     .excused = table<table_evapotranspiration>},

    // Rain, overland inputs and the channel network.
    {"raingage data", precip_file_name, &run_files::precip_file_file, "r", on<&precip_record::precip_from_file>},
    {"grid-stream connectivity", card<&P::stream_cell>, &run_files::stream_cell_file, "r",
     on<&channel_record::chan_explicit>},
    {.role = "interception storage",
     .name = card<&P::storage_capacity>,
     .handle = &run_files::storage_capacity_file,
     .mode = "r",
     .when = on<&precip_record::interception>,
     .excused = table<table_interception>},
    {.role = "interception coeff.",
     .name = card<&P::interception_coeff>,
     .handle = &run_files::interception_coeff_file,
     .mode = "r",
     .when = on<&precip_record::interception>,
     .excused = table<table_interception>},
    {"overland lake map", card<&P::overland_lake_map>, &run_files::overland_lake_map_file, "r",
     flag<&P::overland_lake_map_on>},
    {"overland lake data", card<&P::overland_lake_file>, &run_files::overland_lake_file_file, "r",
     flag<&P::overland_lake_map_on>},
    {.role = "retention depth",
     .name = card<&P::reten_depth>,
     .handle = &run_files::reten_depth_file,
     .mode = "r",
     .when = flag<&P::reten_depth_on>,
     .excused = table<table_retention>},
    {.role = "Manning roughness",
     .name = card<&P::roughness>,
     .handle = &run_files::roughness_file,
     .mode = "r",
     .when = on<&overland_record::roughness_map>,
     .excused = table<table_roughness>},
    {"channel input", card<&P::channel_input>, &run_files::channel_input_file, "r", on<&channel_record::chan_explicit>},
    // The channel hot start to write is written beside its names at the
    // run's end and put in place once whole (end_run_files).

    // Hot starts: a failure is reported after the step, but the opening goes on.
    {.role = "overland hotstart",
     .name = card<&P::read_ov_hotstart>,
     .handle = &run_files::ov_init_depth_file,
     .mode = "r",
     .when = flag<&P::read_ov_hotstart_on>,
     .go_on = true},
    {.role = "soil moisture hotstart",
     .name = card<&P::read_sm_hotstart>,
     .handle = &run_files::read_sm_hotstart_file,
     .mode = "r",
     .when = flag<&P::read_sm_hotstart_on>,
     .go_on = true},
    {.role = "", .name = nullptr, .handle = nullptr, .mode = nullptr, .when = read_chan_hotstart,
     .action = open_chan_hotstart_input},
    {"channel discharge", run_name<&channel_record::hotstart_in_q>, &run_files::explic_hotstart_file, "r",
     read_chan_hotstart_discharge},

    // Output locations.
    {"hydrograph location", card<&P::in_hyd_location>, &run_files::in_hyd_location_file, "r",
     flag<&P::in_hyd_location_on>},
    {.role = "",
     .name = card<&P::out_hyd_location>,
     .handle = &run_files::out_hyd_location_file,
     .mode = "w",
     .when = flag<&P::in_hyd_location_on>,
     .code = err_hydrograph_location_output,
     .list_name = card<&P::in_hyd_location>},
    {"groundwater flux location", card<&P::in_gwflux_location>, &run_files::in_gwflux_location_file, "r",
     flag<&P::in_gwflux_location_on>},
    {.role = "",
     .name = card<&P::out_gwflux_location>,
     .handle = &run_files::out_gwflux_location_file,
     .mode = "w",
     .when = flag<&P::in_gwflux_location_on>,
     .code = err_hydrograph_location_output,
     .list_name = card<&P::in_gwflux_location>},
    {"optional 6 digit hydrograph", card<&P::sig_outlet_hydro>, &run_files::sig_outlet_hydro_file, "w",
     flag<&P::sig_outlet_hydro_on>},
    {"superjunction location", card<&P::superlink_junc_location>, &run_files::superlink_junc_location_file, "r",
     flag<&P::superlink_junc_location_on>},
    {.role = "",
     .name = card<&P::superlink_junc_flow>,
     .handle = &run_files::superlink_junc_flow_file,
     .mode = "w",
     .when = flag<&P::superlink_junc_flow_on>,
     .code = err_hydrograph_location_output,
     .list_name = card<&P::superlink_junc_location>},
    {"superlink node location", card<&P::superlink_node_location>, &run_files::superlink_node_location_file, "r",
     flag<&P::superlink_node_location_on>},
    {.role = "",
     .name = card<&P::superlink_node_flow>,
     .handle = &run_files::superlink_node_flow_file,
     .mode = "w",
     .when = flag<&P::superlink_node_flow_on>,
     .code = err_hydrograph_location_output,
     .list_name = card<&P::superlink_node_location>},
    {"lake output", card<&P::lake_output>, &run_files::lake_output_file, "w", flag<&P::lake_output_on>},
    {.role = "",
     .name = card<&P::out_dep_location>,
     .handle = &run_files::out_dep_location_file,
     .mode = "w",
     .when = flag<&P::out_dep_location_on>,
     .code = err_depth_location_output,
     .list_name = card<&P::in_hyd_location>},
    {.role = "",
     .name = card<&P::out_con_location>,
     .handle = &run_files::out_con_location_file,
     .mode = "w",
     .when = flag<&P::out_con_location_on>,
     .code = err_concentration_location_output,
     .list_name = card<&P::in_hyd_location>},
    {.role = "",
     .name = card<&P::out_mass_location>,
     .handle = &run_files::out_mass_location_file,
     .mode = "w",
     .when = flag<&P::out_mass_location_on>,
     .code = err_concentration_location_output,
     .list_name = card<&P::in_hyd_location>},
    {"in_theta location", card<&P::in_theta_location>, &run_files::in_theta_location_file, "r",
     flag<&P::in_theta_location_on>},
    {.role = "",
     .name = card<&P::out_theta_location>,
     .handle = &run_files::out_theta_location_file,
     .mode = "w",
     .when = flag<&P::in_theta_location_on>,
     .code = err_theta_location_output,
     .list_name = card<&P::in_theta_location>},

    // Link/node outputs.
    {"output channel depth", card<&P::chan_depth>, &run_files::chan_depth_file, "w", flag<&P::chan_depth_on>},
    {"output channel discharge", card<&P::chan_discharge>, &run_files::chan_discharge_file, "w",
     flag<&P::chan_discharge_on>},
    {"output channel stage", card<&P::chan_stage>, &run_files::chan_stage_file, "w", flag<&P::chan_stage_on>},
    {"output channel velocity", card<&P::chan_velocity>, &run_files::chan_velocity_file, "w",
     flag<&P::chan_velocity_on>},
    {"output flood stream stage", card<&P::flood_stream>, &run_files::flood_stream_file, "w",
     flag<&P::flood_stream_on>},
    {"output stream_sed_flux", card<&P::chan_sed_flux>, &run_files::chan_sed_flux_file, "w",
     flag<&P::chan_sed_flux_on>},

    // Nutrients: a failure there leaves the rows after it to be tried.
    {.role = "",
     .name = nullptr,
     .handle = nullptr,
     .mode = nullptr,
     .when = flag<&P::nutrients>,
     .action = nutrient_files},

    // Storm sewer and contaminants.
    {"superlink head", card<&P::pipe_head>, &run_files::pipe_head_file, "w", both<storm_sewer, flag<&P::pipe_head_on>>},
    {"superlink tile", card<&P::pipe_tile>, &run_files::pipe_tile_file, "w", both<storm_sewer, flag<&P::pipe_tile_on>>},
    {"superlink flow", card<&P::pipe_flow>, &run_files::pipe_flow_file, "w", both<storm_sewer, flag<&P::pipe_flow_on>>},
    {"contam", card<&P::contam_map>, &run_files::contam_map_file, "r", flag<&P::contam_map_on>},
};

const run_file_row nutrient_rows[] = {
    {"output total channel nitrogen", card<&P::total_chan_n>, &run_files::total_chan_n_file, "w",
     flag<&P::total_chan_n_on>},
    {"output total channel Kjeldahl nitrogen", card<&P::total_chan_kn>, &run_files::total_chan_kn_file, "w",
     flag<&P::total_chan_kn_on>},
    {"output total channel phosphorus", card<&P::total_chan_p>, &run_files::total_chan_p_file, "w",
     flag<&P::total_chan_p_on>},
};

// The checklist entry of the mapping table that stands in for a row's map
// (its exemption), 0 for none.
int standing_table(const run_file_row& row) {
  constexpr std::pair<state_test, int> tables[] = {
      {table<table_roughness>, table_roughness},
      {table<table_interception>, table_interception},
      {table<table_retention>, table_retention},
      {table<table_ga_infiltration>, table_ga_infiltration},
      {table<table_ga_soil_moisture>, table_ga_soil_moisture},
      {table<table_evapotranspiration>, table_evapotranspiration},
  };
  for (const auto& [test, entry] : tables)
    if (row.excused == test) return entry;
  return 0;
}

// Stores the failure of a row's open in the error record. A card that
// named no file at all is named itself; where a table of the mapping table
// file stands in for the map, what that file lacks is said.
void store_failure(const output_view& v, const run_file_row& row, const std::string& name) {
  const std::string card = name.empty() ? file_card_name(row.name.member) : std::string();
  const int table_card = checklist_table_card(standing_table(row));
  const std::string lack = !card.empty() && table_card != 0 && v.project.mapping_table_on
                               ? missing_table_reason(v.project.mapping_table, table_card)
                               : std::string();
  if (!lack.empty()) {
    print_message(summary_log, "\nError: the " + std::string(row.role) + " map comes from table " +
                                   mapping_card_text(table_card) + " of the mapping table file " +
                                   v.project.mapping_table + " or from the map file of card " + card + "; no card " +
                                   card + " names a file, and the mapping table file " + lack +
                                   ".\n  Give the table in the mapping table file, or the map file on card " + card +
                                   ".\n");
    error_record.set(own_message_code);
    return;
  }
  if (!card.empty()) {
    print_message(summary_log, "\nError: no file given for card " + card + " (" +
                                   (*row.role ? std::string(row.role) + " file" : "its file") + ").\n");
    error_record.set(own_message_code);
    return;
  }
  if (row.code == err_file_open) {
    error_record.set(err_file_open, row.role, name);
  } else if (row.code == err_theta_location_output) {
    // The soil-moisture message names the list first and the output second.
    error_record.set(err_theta_location_output, row.list_name(v), name + " (out_theta_location_file)");
  } else {
    error_record.set(row.code, name, row.list_name(v));
  }
}

}  // namespace

std::string row_name::operator()(const output_view& v) const {
  if (member != nullptr) return v.project.*member;
  return fn != nullptr ? fn(v) : std::string();
}

std::span<const run_file_row> run_file_rows() { return rows; }
std::span<const run_file_row> nutrient_total_rows() { return nutrient_rows; }

bool open_file_rows(const output_view& v, std::span<const run_file_row> table) {
  for (const run_file_row& row : table) {
    if (!row.when(v)) continue;
    if (row.action != nullptr) {
      row.action(v);
      continue;
    }
    std::string name = row.name(v);
    if (open_file_handle(v.files.*row.handle, name, row.mode)) {
      if (row.opened != nullptr) row.opened(v);
      continue;
    }
    if (row.excused != nullptr && row.excused(v)) continue;
    store_failure(v, row, name);
    if (!row.go_on) return false;
  }
  return true;
}

void open_run_files(const output_view& v) { open_file_rows(v, rows); }

std::string evap_out_header(const infil_method& method) {
  std::string header =
      "yr/mo/day  hour     avg_theta    avg_pot      avgetrate    avgfav      avgbottomfav  CFGI         "
      "temp(C)  ";
  if (method.soil_zone) header += " avg_theta_L1  avg_theta_L2";
  return header + "\n";
}
