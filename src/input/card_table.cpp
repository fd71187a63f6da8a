// The table of project cards: one row per keyword, in card id order (an id
// may have more than one keyword).
// Each row ends with what the card reference says of it: the process that
// reads the value, its unit, a few words on what it gives and, for the cards
// whose value a check refuses, the range that check allows.
#include <array>

#include "input/card_catalogue.h"
#include "input/card_setters.h"
#include "input/value_limits.h"

namespace {

using P = project_cards;
using G = general_cards;
using R = precip_cards;
namespace S = card_setters;

using text_f = card_field<std::string>;
using int_f = card_field<int>;
using num_f = card_field<double>;

// A card that reads and stores nothing; what follows its keyword changes
// nothing, so it may stand on any number of lines.
constexpr card_row none(std::string_view k, int id) { return card_row{.keyword = k, .id = id}.repeatable(); }

// A card without a value: being present is enough to store the given number in the field. Cards
// that exclude each other share one field and differ only in this number. GREEN_AMPT, INF_REDIST,
// INF_LAYERED_SOIL and INF_RICHARDS store 1, 2, 3 and 4 in infil_method, so only one infiltration
// method can be in force. The number may also be 0: PRECIP_UNIF stores 0 in precip_source, where
// PRECIP_FILE stores 1. A new method needs a number that no other row of its field uses.
constexpr card_row flag(std::string_view k, int id, int_f f, int value = 1) {
  // The designated initialisers here and in the helpers below must follow the order in which
  // card_row declares its members, or the code does not compile. Members left out keep the
  // defaults of card_row, so a helper names only what its kind of card needs, and the calls
  // chained to a row add the rest.
  return card_row{.keyword = k, .id = id, .kind = card_kind::flag, .flag = f, .flag_value = value};
}

// A card with one whole number. The field may be left out: rows such as CHANNEL_DELTAT and N_LINKS
// give only a message, so their number is printed but has no place to be stored. UNITS has both a
// field and a message.
constexpr card_row integer(std::string_view k, int id, int_f v = {}) {
  // No flag goes with the value, so the record does not show whether the card was given. Where
  // that matters the row carries a default that tells: X_FREQ starts at -1, for example. A card
  // that needs a separate sign of its presence belongs in flag_int.
  return card_row{.keyword = k, .id = id, .kind = card_kind::int_value, .value = v};
}

// A number, and a flag set to 1 whenever the card is given.
constexpr card_row number(std::string_view k, int id, num_f n = {}, int_f on = {}) {
  // Both fields may be left out. ALPHA has neither and is only printed; GRIDSIZE has a field but
  // no flag; LATITUDE has both, because 0 is a valid latitude and the value alone could not show
  // whether the card was given. The number's field comes first and the flag's second; their types
  // differ, one double and one int, so swapping them does not compile.
  return card_row{.keyword = k, .id = id, .kind = card_kind::number, .flag = on, .number = n};
}

// A card that names a file or folder and raises no flag. Two keywords may point at the same field,
// as OUTPUT_FOLDER and REPLACE_FOLDER do; they share an id as well, and the name stored last is
// the one kept. A card whose use is switched on by a flag belongs in file_flag.
constexpr card_row file(std::string_view k, int id, text_f t) {
  // Each row starts out as a file to be read. The rows of written files change that with writes()
  // or writes_maps(), and folders with as_file(). A new output card without such a call would stay
  // marked as an input.
  return card_row{.keyword = k, .id = id, .kind = card_kind::file, .text = t, .file_use = card_file::read};
}

// Stores a file name and sets a flag with one card. The two fields may belong to different
// records: GW_FLUXBOUNDTABLE keeps its name with the project cards and its flag with the general
// cards. Rows may also share the name and differ in the flag. The three HMET cards all fill
// hmet_file, and the flag tells which weather format the file has, so giving two of them would
// leave one name and two raised flags.
constexpr card_row file_flag(std::string_view k, int id, text_f t, int_f f, int value = 1) {
  // The value is 1 unless the row says otherwise. PRECIP_FILE writes its 1 out because its flag is
  // really a choice: precip_source holds 0 for uniform rain and 1 for the event file. As in the
  // file helper, the file counts as read until the row says that it is written.
  return card_row{.keyword = k,
                  .id = id,
                  .kind = card_kind::file_flag,
                  .text = t,
                  .flag = f,
                  .flag_value = value,
                  .file_use = card_file::read};
}

// A card that is both a switch and a whole number: the first field records that it was given, the
// second takes the number. SOIL_EROSION uses soil_erosion as the switch and soil_erosion_value for
// the method, which starts at 1 and must lie between 1 and 6. Both parameters have the same type,
// so exchanging them compiles without complaint and puts the number in the switch.
constexpr card_row flag_int(std::string_view k, int id, int_f f, int_f v) {
  return card_row{.keyword = k, .id = id, .kind = card_kind::flag_int, .flag = f, .value = v};
}

// A card read by its setter; `v` names the field its default goes to.
constexpr card_row special(std::string_view k, int id, card_setter s, int_f v = {}, int flag_value = 1) {
  // The setter receives this row along with the text, so keywords can share a setter and differ by
  // id or flag value. The two XYBDYOUTPUT source cards pass {} for the default field just to reach
  // the flag value behind it, 0 for points and 1 for a mask. A row with with_default() must name
  // the field, as RICHARDS_K_OPTION does. The setter stores the value itself, so rows whose setter
  // may store a map name point to that text field with reads_into().
  return card_row{.keyword = k, .id = id, .kind = card_kind::setter, .value = v, .flag_value = flag_value, .setter = s};
}

// Every VIRN exchange file lives in this folder.
constexpr std::string_view exchange_folder = "exchange/";

// The rows name their owners by folder; the names stay inside this namespace.
namespace table_rows {
using enum card_owner;

// Ids rise through the table, and keywords that share an id stand next to each other. Ids are more
// than labels: the nutrient, sorption and XY boundary setters work out their slot or field from
// them. DP_KM must stay 377 to reach its slot, and renumbering a block to make room for a new card
// would send values to the wrong place. Numbers without a row, such as 56 and 333, do no harm.
// Keywords are written in lower case, and a range belongs to its own row, so a second keyword for
// a card needs the range repeated.
const card_row rows[] = {
    // Run, time and grid; precipitation
    integer("units", 0, &G::units).with_message("Units flag = %d\n")
        .about(output, "-", "units flag, printed; the summary says metres for 0"),
    number("gridsize", 1, &G::gridsize).about(input, "m", "grid cell size").within(above(0)),
    integer("rows", 2, &G::rows).about(input, "-", "grid rows").within(at_least(1)),
    integer("cols", 3, &G::cols).about(input, "-", "grid columns").within(at_least(1)),
    integer("tot_time", 4, &G::tot_time).about(run, "min", "total simulation time").within(at_least(0)),
    number("timestep", 5, &G::timestep).about(run, "s", "model time step").within(above(0)),
    number("outslope", 6, &G::outslope).about(surface, "-", "slope at the outlet cell").within(at_least(1e-9)),
    integer("outrow", 7, &G::outrow).about(input, "-", "outlet cell row"),
    integer("outcol", 8, &G::outcol).about(input, "-", "outlet cell column"),
    file_flag("mapping_table", 9, &P::mapping_table, &P::mapping_table_on)
        .about(input, "-", "mapping table file of parameters per map index"),
    number("manning_n", 10, &P::manning_n, &P::manning_n_on).about(surface, "s/m^(1/3)", "uniform Manning roughness")
        .within({card_range::end::open, 1e-6, card_range::end::closed, most_manning_n}),
    number("hyd_freq", 11, &G::hyd_freq).about(run, "min", "hydrograph output interval").within(at_least(0)),
    integer("map_freq", 12, &G::map_freq).about(run, "min", "map output interval").within(at_least(0)),
    integer("map_type", 13, &G::map_type)
        .about(output, "-", "map output format: 0 grid files, 1 text data sets, 2 binary data sets (4 refused)"),
    special("reten_depth", 14, S::reten_depth)
        .about(surface, "mm", "retention depth map (a number is taken as RETENTION, with a warning)")
        .reads_into(&P::reten_depth),
    flag("include_channel_depth", 15, &P::include_channel_depth)
        .about(nobody, "-", "channel depth in the depth maps (stored only)"),
    flag("precip_unif", 16, &R::precip_source, 0)
        .about(surface, "-", "uniform rain (RAIN_INTENSITY for RAIN_DURATION)"),
    number("rain_intensity", 17, &R::rain_intensity)
        .about(surface, "mm/h", "uniform rain intensity")
        .within(between(0, most_rain_rate_mm_h)),
    integer("rain_duration", 18, &R::rain_duration).about(surface, "whole min", "uniform rain duration").within(above(0)),
    flag("chan_preiss", 19, &G::chan_method, 1).about(channel, "-", "channel method 1: no channel routing"),
    special("chan_explic", 20, S::chan_explicit).about(channel, "-", "explicit channel routing (channel method 3)"),
    special("diffusive_wave", 20, S::chan_explicit).about(channel, "-", "same as CHAN_EXPLIC"),
    flag("chan_drain", 21, &G::chan_method, 2)
        .about(channel, "-", "implicit drain routing (channel method 2), refused"),
    number("latitude", 22, &G::latitude, &G::latitude_given)
        .about(weather, "degree", "latitude of the watershed, south negative")
        .within(between(-90, 90)),
    number("longitude", 23, &G::longitude, &G::longitude_given)
        .about(run, "degree", "longitude of the watershed, west positive (required by long-term runs)")
        .within(between(-180, 360)),
    number("gmt", 24, &G::gmt, &G::gmt_given).about(weather, "h", "time-zone offset from GMT"),
    flag("long_term", 25, &P::long_term)
        .about(run, "-", "long-term run: every event of the rain file, driven by hourly weather"),
    file_flag("albedo", 26, &P::albedo, &P::albedo_on).about(weather, "-", "albedo map"),
    file_flag("vheight", 27, &P::vheight, &P::vheight_on).about(weather, "m", "vegetation height map"),
    file_flag("tcoeff", 28, &P::tcoeff, &P::tcoeff_on).about(weather, "-", "transmission coefficient map"),
    file_flag("canopy", 29, &P::canopy, &P::canopy_on).about(weather, "s/m", "canopy resistance map"),
    file_flag("wilting_point", 30, &P::wilting_point, &P::wilting_point_on).about(weather, "-", "wilting point map"),
    flag("et_calc_penman", 31, &P::et_calc_penman).about(weather, "-", "evapotranspiration by Penman-Monteith"),
    flag("et_calc_deardorff", 32, &P::et_calc_deardorff).about(weather, "-", "evapotranspiration by Deardorff"),
    number("event_min_q", 33, &P::event_min_q).with_default(0.1)
        .about(run, "m3/s", "discharge that ends an event in long-term runs (below 1e-5: 0.05)"),
    file_flag("hmet_surfaways", 34, &P::hmet_file, &P::hmet_surfaways_on)
        .about(weather, "-", "hourly weather file, Surface Airways format"),
    file_flag("hmet_samson", 35, &P::hmet_file, &P::hmet_samson_on)
        .about(weather, "-", "hourly weather file, SAMSON format"),
    file_flag("hmet_zub", 36, &P::hmet_file, &P::hmet_zub_on).about(weather, "-", "hourly weather file, ZUB format"),
    flag("qout_cfs", 37, &G::qout_cfs).about(output, "-", "discharge printed and written in ft3/s"),
    flag("quiet", 38, &G::quiet).about(run, "-", "less console output: one progress line every 5 %"),
    special("start_date", 39, S::start_date).about(run, "-", "start year, month, day"),
    special("start_time", 40, S::start_time).about(run, "-", "start hour, minute"),
    number("soil_moist_depth", 41, &P::soil_moist_depth).with_default(0.4)
        .about(subsurface, "m", "soil moisture accounting depth"),
    number("top_layer_depth", 42, &P::top_layer_depth).about(subsurface, "m", "top soil layer depth"),
    number("mixing_layer_depth", 43, &P::mixing_layer_depth)
        .about(transport, "m", "mixing layer depth of the soil constituents")
        .refused_outside({card_range::end::open, 0.0, card_range::end::closed, most_mixing_layer_depth_m}),
    flag("overbank_flow", 44, &P::overbank_flow)
        .about(channel, "-", "overbank water leaves the streams onto the cells"),
    flag("head_bound", 45, &P::head_bound).about(channel, "-", "stream head boundary at the outlet node"),
    number("bound_depth", 46, &P::bound_depth).about(channel, "m", "depth of the stream head boundary"),
    file_flag("bound_ts", 47, &P::bound_ts, &P::bound_ts_on)
        .about(channel, "-", "time series of the stream head boundary depth"),
    number("k_river", 48, &P::k_river).about(channel, "m/h", "river-bed conductivity for stream loss"),
    number("m_river", 49, &P::m_river).with_default(1.0).about(channel, "m", "river-bed thickness for stream loss"),
    file_flag("explic_backwater", 50, &P::write_chan_hotstart, &P::explic_backwater_on)
        .about(output, "-", "channel hot start to write (as WRITE_CHAN_HOTSTART)").writes(),
    file_flag("explic_hotstart", 51, &P::read_chan_hotstart, &P::explic_hotstart_on)
        .about(channel, "-", "channel hot start to read (as READ_CHAN_HOTSTART)"),
    flag("overland_backwater", 52, &P::overland_backwater).about(channel, "-", "overland backwater"),
    flag("stream_loss", 53, &P::stream_loss).about(channel, "-", "seepage between streams, lakes and the ground"),
    flag("inf_layered_soil", 54, &G::infil_method, 3).about(subsurface, "-", "infiltration by three-layer Green-Ampt"),
    file("soil_type_map", 55, &P::soil_type_map).about(subsurface, "-", "soil type map of the soil table"),
    // Sediment
    flag_int("soil_erosion", 57, &P::soil_erosion, &P::soil_erosion_value).with_default(1)
        .about(transport, "-", "overland soil erosion with the transport capacity method given")
        .refused_outside(between(1, 6)),
    flag("adjust_channel_bed", 58, &P::adjust_channel_bed)
        .about(channel, "-", "channel beds follow the sediment balance"),
    file("soil_erodability", 59, &P::soil_erodability).about(nobody, "-", "erodibility map name (stored only)"),
    file("crop_management", 60, &P::crop_management).about(nobody, "-", "crop management map name (stored only)"),
    file("conservation_practice", 61, &P::conservation_practice)
        .about(nobody, "-", "conservation practice map name (stored only)"),
    file("sand_map", 62, &P::sand_map).about(nobody, "-", "sand map name (stored only)"),
    file("silt_map", 63, &P::silt_map).about(nobody, "-", "silt map name (stored only)"),
    file_flag("in_sed_loc", 64, &P::in_sed_loc, &P::in_sed_loc_on).about(transport, "-", "sediment output locations"),
    file_flag("vol_sed_susp", 65, &P::vol_sed_susp, &P::vol_sed_susp_on)
        .about(transport, "-", "map of sediment in suspension").writes_maps(),
    file_flag("max_sed_flux", 66, &P::max_sed_flux, &P::max_sed_flux_on)
        .about(transport, "cm3/s", "map of sediment leaving each cell").writes_maps(),
    file_flag("net_sed_volume", 67, &P::net_sed_volume, &P::net_sed_volume_on)
        .about(transport, "-", "map of net deposition").writes_maps(),
    file("outlet_sed_flux", 68, &P::outlet_sed_flux).about(transport, "-", "outlet sediment discharge").writes(),
    file_flag("outlet_sed_tss", 69, &P::outlet_sed_tss, &P::outlet_sed_tss_on)
        .about(transport, "-", "suspended concentration at the outlet").writes(),
    file_flag("out_tss_loc", 70, &P::out_tss_loc, &P::out_tss_loc_on)
        .about(transport, "-", "suspended concentration at the sediment locations").writes(),
    file("out_sed_loc", 71, &P::out_sed_loc).about(transport, "-", "sediment discharge at the sediment locations")
        .writes(),
    number("sand_size", 72, &P::sand_size).about(transport, "mm", "diameter below which a sediment class is fine")
        .refused_outside(between(0, most_sand_diameter_mm)),
    number("silt_size", 73, &P::silt_size).about(nobody, "mm", "silt size (stored only)"),
    number("clay_size", 74, &P::clay_size).about(nobody, "mm", "clay size (stored only)"),
    number("water_temp", 75, &P::water_temp).about(transport, "degree C", "water temperature (negative taken as 0)")
        .refused_outside(between(least_water_temperature_c, most_water_temperature_c)),
    number("sed_porosity", 76, &P::sed_porosity).about(transport, "-", "porosity of the channel bed sediment")
        .refused_outside({card_range::end::closed, 0.0, card_range::end::open, 1.0}),
    file_flag("adjust_elev", 77, &P::adjust_elev, &P::adjust_elev_on)
        .about(output, "-", "ground follows the net erosion; map of the adjusted elevations").writes(),
    flag("strict_julian_date", 78, &P::strict_julian_date).about(output, "-", "hydrograph times as Julian dates"),
    file_flag("optimize", 79, &P::optimize, &P::optimize_on)
        .about(calibration, "-", "optimisation output file of a calibration trial").writes(),
    flag("optimize_sed", 80, &P::optimize_sed)
        .about(calibration, "-", "sediment calibration: events scored by wash load"),
    // Soil water
    file("soil_layer_input_file", 81, &P::soil_layer_input_file)
        .about(subsurface, "-", "soil layer table (layered soil, Richards)"),
    flag("inf_richards", 82, &G::infil_method, 4).about(subsurface, "-", "infiltration by Richards soil columns"),
    number("richards_weight", 83, &P::richards_weight).with_default(1.0)
        .about(subsurface, "-",
               "weight of the upper node in the conductivity mean between two Richards nodes "
               "(RICHARDS_K_OPTION arithmetic only)"),
    number("richards_dtheta_max", 84, &P::richards_dtheta_max).with_default(0.0025)
        .about(subsurface, "m3/m3", "largest moisture change per Richards sub-step").within(above(0)),
    special("richards_k_option", 85, S::richards_k_option, &P::richards_k_option).with_default(2)
        .about(subsurface, "-", "Richards conductivity mean: geometric or arithmetic"),
    special("richards_c_option", 86, S::richards_c_option)
        .about(subsurface, "-", "Richards retention curve: brooks or havercamp"),
    special("richards_upper_option", 87, S::richards_upper_option, &P::richards_upper_option).with_default(1)
        .about(subsurface, "-", "Richards upper boundary: green_ampt, average or any other word"),
    integer("richards_iter_max", 88, &P::richards_iter_max).with_default(1)
        .about(subsurface, "-", "Richards iteration limit").within(at_least(1)),
    file_flag("water_table", 89, &P::water_table, &P::water_table_on).about(subsurface, "-", "initial water table map"),
    file("aquifer_bottom", 90, &P::aquifer_bottom).about(subsurface, "-", "aquifer bottom map"),
    number("aquifer_delta_z", 91, &P::aquifer_delta_z).with_default(-999.9)
        .about(subsurface, "m", "vertical node spacing of the aquifer below the Richards columns").within(above(0)),
    file_flag("in_theta_location", 92, &P::in_theta_location, &P::in_theta_location_on)
        .about(output, "-", "cells whose water content is written"),
    file("out_theta_location", 93, &P::out_theta_location).about(output, "-", "water content at those cells").writes(),
    special("overtype", 94, S::overtype, &P::overtype).with_default(2)
        .about(surface, "-", "overland scheme: explicit, ade or ade-pc (or 1, 2, 3)").within(between(1, 3)),
    flag("seasonal_rs", 95, &P::seasonal_rs).about(weather, "-", "seasonal canopy resistance"),
    // Grid maps and overland flow
    file("watershed_mask", 96, &P::watershed_mask).about(input, "-", "watershed mask map"),
    file("elevation", 97, &P::elevation).about(input, "m", "ground elevation map"),
    file_flag("initial_depth", 98, &P::initial_depth, &P::initial_depth_on)
        .about(nobody, "-", "initial overland depth map name (stored only)").said_unused(card_unused::never_read),
    file_flag("storage_capacity", 99, &P::storage_capacity, &P::storage_capacity_on)
        .about(surface, "mm", "interception storage capacity map"),
    file_flag("interception_coeff", 100, &P::interception_coeff, &P::interception_coeff_on)
        .about(surface, "-", "interception coefficient map; interception on"),
    special("interception", 101, S::interception).about(surface, "-", "interception on with the maps named"),
    file_flag("roughness", 102, &P::roughness, &P::roughness_on).about(surface, "s/m^(1/3)", "Manning roughness map"),
    file_flag("conductivity", 103, &P::conductivity, &P::conductivity_on)
        .about(subsurface, "cm/h", "saturated conductivity map"),
    file_flag("contam_map", 104, &P::contam_map, &P::contam_map_on)
        .about(transport, "mg/kg", "land mass map of the first contaminant"),
    file_flag("capillary", 105, &P::capillary, &P::capillary_on).about(subsurface, "cm", "capillary head map"),
    file_flag("porosity", 106, &P::porosity, &P::porosity_on).about(subsurface, "-", "porosity map"),
    special("moisture", 107, S::moisture).about(subsurface, "-", "initial soil moisture map").reads_into(&P::moisture),
    file_flag("pore_index", 108, &P::pore_index, &P::pore_index_on)
        .about(subsurface, "-", "pore distribution index map"),
    file_flag("residual_sat", 109, &P::residual_sat, &P::residual_sat_on)
        .about(subsurface, "-", "residual water content map"),
    none("lake", 110).about(nobody, "-", "ignored"),
    none("lake_elev", 111).about(nobody, "-", "ignored"),
    file_flag("lake_output", 112, &P::lake_output, &P::lake_output_on)
        .about(output, "-", "level and volume of each channel lake").writes(),
    number("m_lake", 113, &P::m_lake).with_default(10.0)
        .about(nobody, "m", "lake coefficient (no effect: the channel file gives MLAKE)"),
    none("radar_intensity", 114).about(nobody, "-", "ignored"),
    file("links", 115, &P::links).about(nobody, "-", "link file name (stored only)"),
    file("nodes", 116, &P::nodes).about(nobody, "-", "node file name (stored only)"),
    file("channel_input", 117, &P::channel_input).about(channel, "-", "channel input file"),
    file("dis_profile", 118, &P::dis_profile).about(nobody, "-", "discharge profile input (stored only)"),
    file("dis_profile_out", 119, &P::dis_profile_out).about(nobody, "-", "discharge profile output (stored only)")
        .said_unused(card_unused::never_written),
    file("wat_surf_profile", 120, &P::wat_surf_profile).about(nobody, "-", "water-surface profile input (stored only)"),
    file("wat_surf_profile_out", 121, &P::wat_surf_profile_out)
        .about(nobody, "-", "water-surface profile output (stored only)").said_unused(card_unused::never_written),
    file_flag("precip_file", 122, &R::precip_file, &R::precip_source, 1)
        .about(surface, "-", "precipitation event file"),
    // Map and link/node outputs
    file_flag("discharge", 123, &P::discharge, &P::discharge_on)
        .about(output, "m3/s", "map of the water leaving each cell").writes_maps(),
    file_flag("depth", 124, &P::depth, &P::depth_on).about(output, "m", "map of the overland depth").writes_maps(),
    file_flag("inf_depth", 125, &P::inf_depth, &P::inf_depth_on).about(output, "m", "map of the infiltrated depth")
        .writes_maps(),
    file_flag("surf_moist", 126, &P::surf_moist, &P::surf_moist_on)
        .about(output, "m3/m3", "map of the surface water content").writes_maps(),
    file_flag("rate_of_infil", 127, &P::rate_of_infil, &P::rate_of_infil_on)
        .about(output, "cm/h", "map of the infiltration rate").writes_maps(),
    file_flag("dis_rain", 128, &P::dis_rain, &P::dis_rain_on).about(output, "mm/h", "map of the rain rate")
        .writes_maps(),
    file_flag("gw_recharge_cum", 129, &P::gw_recharge_cum, &P::gw_recharge_cum_on)
        .about(output, "cm", "map of the recharge since the start").writes_maps(),
    file_flag("gw_recharge_inc", 130, &P::gw_recharge_inc, &P::gw_recharge_inc_on)
        .about(output, "cm", "map of the recharge since the last map").writes_maps(),
    file_flag("chan_depth", 131, &P::chan_depth, &P::chan_depth_on)
        .about(output, "m", "link/node file of channel depth").writes(),
    file_flag("chan_sed_flux", 132, &P::chan_sed_flux, &P::chan_sed_flux_on)
        .about(output, "cm3/s", "link/node file of channel sediment discharge").writes(),
    file_flag("chan_discharge", 133, &P::chan_discharge, &P::chan_discharge_on)
        .about(output, "m3/s", "link/node file of channel discharge").writes(),
    file_flag("chan_stage", 134, &P::chan_stage, &P::chan_stage_on)
        .about(output, "m", "link/node file of water-surface elevation").writes(),
    file_flag("chan_velocity", 135, &P::chan_velocity, &P::chan_velocity_on)
        .about(output, "m/s", "link/node file of mean velocity").writes(),
    file_flag("in_hyd_location", 136, &P::in_hyd_location, &P::in_hyd_location_on)
        .about(output, "-", "channel nodes whose discharge is written"),
    file("out_hyd_location", 137, &P::out_hyd_location).about(output, "m3/s", "discharge at those nodes").writes(),
    file_flag("in_gwflux_location", 138, &P::in_gwflux_location, &P::in_gwflux_location_on)
        .about(output, "-", "stream nodes whose aquifer exchange is written"),
    file("out_gwflux_location", 139, &P::out_gwflux_location)
        .about(output, "m3/s", "stream-aquifer exchange at those nodes").writes(),
    // Channel values that are only printed
    number("alpha", 140).with_message("Alpha = %lf\n").about(nobody, "-", "printed only"),
    number("beta", 141).with_message("Beta = %lf\n").about(nobody, "-", "printed only"),
    number("theta", 142).with_message("Theta = %lf\n").about(nobody, "-", "printed only"),
    number("channel_gridsize", 143).with_message("Channel grid size = %lf\n").about(nobody, "-", "printed only"),
    number("q_min", 144).with_message("Minimum channel flow = %lf\n").about(nobody, "-", "printed only"),
    integer("channel_deltat", 145).with_message("Channel time step = %d\n").about(nobody, "-", "printed only"),
    integer("drain_time", 146).with_message("Drainage time = %d\n").about(nobody, "-", "printed only"),
    integer("n_links", 147).with_message("Number of links = %d\n").about(nobody, "-", "printed only"),
    integer("max_nodes", 148).with_message("Number of nodes = %d\n").about(nobody, "-", "printed only"),
    integer("suppress_printing", 149, &P::suppress_printing).about(nobody, "-", "printing level (stored only)"),
    none("lakes_mask", 150).about(nobody, "-", "ignored"),
    none("lakes_elevation", 151).about(nobody, "-", "ignored"),
    file("materials", 152, &P::materials).about(nobody, "-", "materials file name (stored only)"),
    none("fline", 153).about(nobody, "-", "ignored"),
    file("section_table", 154, &P::section_table).about(nobody, "-", "cross-section table name (stored only)"),
    number("retention", 155, &P::retention, &P::retention_on)
        .about(surface, "mm", "uniform retention depth").within(at_least(0)),
    flag("green_ampt", 156, &G::infil_method, 1).about(subsurface, "-", "infiltration by Green-Ampt"),
    flag("inf_redist", 157, &G::infil_method, 2).about(subsurface, "-", "infiltration by Green-Ampt with redistribution"),
    flag("no_cont_inf_redist", 158, &P::no_cont_inf_redist)
        .about(nobody, "-", "redistribution without continuous infiltration (stored only)"),
    file_flag("area_reduction", 159, &P::area_reduction, &P::area_reduction_on)
        .about(subsurface, "-", "map of each cell's share that takes no water"),
    number("unif_area_reduction", 160, &P::unif_area_reduction, &P::unif_area_reduction_on)
        .about(nobody, "-", "uniform area reduction (stored only)"),
    flag("rain_inv_distance", 161, &R::gauge_interpolation, 0)
        .about(surface, "-", "gauges interpolated by inverse distance squared"),
    flag("rain_thiessen", 162, &R::gauge_interpolation, 1).about(surface, "-", "rain of the nearest gauge"),
    file("summary", 163, &P::summary).about(output, "-", "summary file").writes(),
    file("outlet_hydro", 164, &P::outlet_hydro).about(output, "m3/s", "outlet hydrograph").writes(),
    file_flag("sig_outlet_hydro", 165, &P::sig_outlet_hydro, &P::sig_outlet_hydro_on)
        .about(output, "m3/s", "outlet hydrograph with six decimals").writes(),
    file_flag("kep_hydro", 166, &P::kep_hydro, &P::kep_hydro_on).about(output, "m3/s", "hydrograph file for KEP")
        .writes(),
    file("cell_hydro", 167, &P::cell_hydro).about(nobody, "-", "cell hydrograph file name (stored only)")
        .said_unused(card_unused::never_written),
    flag("chan_backwater", 168, &G::chan_method, 5)
        .about(channel, "-", "implicit backwater routing (channel method 5), refused"),
    none("kep", 169).about(nobody, "-", "ignored"),
    none("metric", 169).about(nobody, "-", "ignored"),
    none("simulation_input", 169).about(nobody, "-", "ignored"),
    // Groundwater
    flag("gw_simulation", 170, &P::gw_simulation).about(subsurface, "-", "saturated groundwater model"),
    flag("gw_assign_theta", 171, &P::gw_assign_theta).about(subsurface, "-", "the water table sets the soil moisture"),
    integer("gw_lsor_dir", 172, &P::gw_lsor_dir).about(subsurface, "-", "line-SOR sweep direction"),
    number("gw_timestep", 173, &P::gw_timestep).with_default(1.0).about(subsurface, "s", "groundwater time step")
        .within(above(0)),
    number("gw_lsor_con", 174, &P::gw_lsor_con).with_default(0.00001)
        .about(subsurface, "m", "line-SOR convergence on the heads"),
    number("single_unsat_sat", 175, &P::single_unsat_sat).with_default(0.75)
        .about(subsurface, "-", "retained share of the aquifer porosity in the drained column").within(between(0, 1)),
    number("gw_leakage_rate", 176, &P::gw_leakage_rate).about(subsurface, "cm/h", "leakage to the deep aquifer")
        .within(at_least(0)),
    number("gw_relax_coeff", 177, &P::gw_relax_coeff)
        .about(subsurface, "-", "relaxation coefficient of the groundwater solver").within(above(0)),
    file_flag("gw_fluxboundtable", 178, &P::gw_fluxboundtable, &G::gw_flux_table_given)
        .about(subsurface, "-", "static groundwater flux table"),
    file_flag("gw_flux_boundtable", 178, &P::gw_fluxboundtable, &G::gw_flux_table_given)
        .about(subsurface, "-", "same as GW_FLUXBOUNDTABLE"),
    special("gw_boundfile", 179, S::gw_boundfile).about(subsurface, "-", "groundwater boundary type map")
        .reads_into(&P::gw_boundfile),
    file_flag("gw_output", 180, &P::gw_output, &P::gw_output_on).about(output, "m", "map of the water-table elevation")
        .writes_maps(),
    file_flag("gw_porosity_map", 181, &P::gw_porosity_map, &P::gw_porosity_map_on)
        .about(subsurface, "-", "aquifer porosity map"),
    number("gw_unif_porosity", 182, &P::gw_unif_porosity, &P::gw_unif_porosity_on)
        .about(subsurface, "-", "uniform aquifer porosity"),
    file_flag("gw_hycond_map", 183, &P::gw_hycond_map, &P::gw_hycond_map_on)
        .about(subsurface, "cm/h", "aquifer conductivity map"),
    number("gw_unif_hycond", 184, &P::gw_unif_hycond, &P::gw_unif_hycond_on)
        .about(subsurface, "cm/h", "uniform aquifer conductivity"),
    file_flag("gw_well_level", 185, &P::gw_well_level, &P::gw_well_level_on)
        .about(output, "m", "water-table elevation of each well cell").writes(),
    file("out_well_location", 186, &P::out_well_location)
        .about(subsurface, "-", "well cells whose level GW_WELL_LEVEL writes"),
    // Couplings
    flag("rux", 187, &P::rux).about(run, "-", "run under RUX"),
    file_flag("virn", 188, &P::virn, &P::virn_on).with_prefix(exchange_folder).about(output, "-", "VIRN exchange file")
        .writes(),
    special("rux_event_num", 189, S::rux_event_num, &P::rux_event_num).with_default(-1)
        .about(run, "-", "RUX event to run (0 writes the event list)"),
    flag("virn_first", 190, &P::virn_first).about(output, "-", "VIRN maps read before the first event"),
    file_flag("moist_to_virn", 191, &P::moist_to_virn, &P::moist_to_virn_on).with_prefix(exchange_folder)
        .about(output, "m", "moisture map sent to VIRN: the accumulated infiltration depth").writes(),
    file_flag("ksat_to_virn", 192, &P::ksat_to_virn, &P::ksat_to_virn_on).with_prefix(exchange_folder)
        .about(output, "-", "conductivity map sent to VIRN").writes(),
    file_flag("rough_to_virn", 193, &P::rough_to_virn, &P::rough_to_virn_on).with_prefix(exchange_folder)
        .about(output, "-", "roughness map sent to VIRN").writes(),
    file_flag("poros_to_virn", 194, &P::poros_to_virn, &P::poros_to_virn_on).with_prefix(exchange_folder)
        .about(output, "-", "porosity map sent to VIRN").writes(),
    file_flag("erosivity_to_virn", 195, &P::erosivity_to_virn, &P::erosivity_to_virn_on).with_prefix(exchange_folder)
        .about(nobody, "-", "erosivity map sent to VIRN (stored only: nothing is written)")
        .said_unused(card_unused::never_written),
    file_flag("crop_fact_to_virn", 196, &P::crop_fact_to_virn, &P::crop_fact_to_virn_on).with_prefix(exchange_folder)
        .about(nobody, "-", "crop factor map sent to VIRN (stored only: nothing is written)")
        .said_unused(card_unused::never_written),
    file_flag("net_erosion_to_virn", 197, &P::net_erosion_to_virn, &P::net_erosion_to_virn_on).with_prefix(exchange_folder)
        .about(nobody, "-", "net erosion map sent to VIRN (stored only: nothing is written)")
        .said_unused(card_unused::never_written),
    file_flag("moist_from_virn", 198, &P::moist_from_virn, &P::moist_from_virn_on).with_prefix(exchange_folder)
        .about(output, "-", "moisture map received from VIRN"),
    file_flag("ksat_from_virn", 199, &P::ksat_from_virn, &P::ksat_from_virn_on).with_prefix(exchange_folder)
        .about(output, "-", "conductivity map received from VIRN"),
    file_flag("rough_from_virn", 200, &P::rough_from_virn, &P::rough_from_virn_on).with_prefix(exchange_folder)
        .about(output, "-", "roughness map received from VIRN"),
    file_flag("erosivity_from_virn", 201, &P::erosivity_from_virn, &P::erosivity_from_virn_on).with_prefix(exchange_folder)
        .about(output, "-", "erosivity map received from VIRN"),
    file_flag("crop_fact_from_virn", 202, &P::crop_fact_from_virn, &P::crop_fact_from_virn_on).with_prefix(exchange_folder)
        .about(output, "-", "crop factor map received from VIRN"),
    file_flag("et_demand_from_virn", 203, &P::et_demand_from_virn, &P::et_demand_from_virn_on).with_prefix(exchange_folder)
        .about(output, "-", "evapotranspiration demand map received from VIRN"),
    file_flag("out_dep_location", 204, &P::out_dep_location, &P::out_dep_location_on)
        .about(output, "m", "channel depth at the hydrograph locations").writes(),
    // Contaminants
    file_flag("out_con_location", 205, &P::out_con_location, &P::out_con_location_on)
        .about(output, "g/m3", "constituent concentration at the hydrograph locations").writes(),
    file_flag("out_mass_location", 206, &P::out_mass_location, &P::out_mass_location_on)
        .about(output, "g/s", "dissolved mass rate at the hydrograph locations").writes(),
    flag("chan_con_trans", 207, &P::chan_con_trans).about(transport, "-", "channel contaminant transport"),
    file("chan_point_input", 208, &P::chan_point_input).about(channel, "-", "channel point-source file"),
    number("chan_decay_coef", 209, &P::chan_decay_coef).about(transport, "1/d", "channel decay coefficient")
        .refused_outside(between(0, most_decay_rate_per_day)),
    number("chan_disp_coef", 210, &P::chan_disp_coef).about(transport, "m2/s", "channel dispersion coefficient")
        .refused_outside(between(0, most_dispersion_m2_s)),
    number("init_chan_conc", 211, &P::init_chan_conc).about(transport, "g/m3", "initial channel concentration")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    flag("ov_con_trans", 212, &P::ov_con_trans).about(transport, "-", "overland contaminant transport"),
    flag("all_contam_output", 213, &P::all_contam_output)
        .about(output, "-", "every contaminant's maps and link/node files"),
    file_flag("ov_point_source", 214, &P::ov_point_source, &P::ov_point_source_on)
        .about(transport, "-", "overland point-source file (noted, not read)"),
    file_flag("ov_con_map", 215, &P::ov_con_map, &P::ov_con_map_on)
        .about(output, "g/m3", "map of the dissolved contaminant concentration").writes_maps(),
    number("ov_decay_coef", 216, &P::ov_decay_coef).about(transport, "-", "overland decay (noted: no effect)"),
    number("ov_disp_coef", 217, &P::ov_disp_coef).about(transport, "-", "overland dispersion (noted: no effect)"),
    number("ov_uptake_rate", 218, &P::ov_uptake_rate).about(transport, "-", "overland uptake rate (noted: no effect)"),
    number("kinetics_timestep_factor", 219, &P::kinetics_timestep_factor).with_default(1.0)
        .about(transport, "-", "step of the exchange and decay, in transport steps").refused_outside(at_least(1)),
    number("soil_kinetics_timestep_factor", 220, &P::soil_kinetics_timestep_factor)
        .about(transport, "-", "soil kinetics factor (noted: no effect)"),
    number("ov_mass_load", 221, &P::ov_mass_load).about(transport, "-", "overland mass load (noted: no effect)"),
    flag("soil_con_trans", 222, &P::soil_con_trans).about(transport, "-", "soil contaminant transport"),
    flag("soil_contam", 222, &P::soil_con_trans).about(transport, "-", "same as SOIL_CON_TRANS"),
    flag("soil_static_conc", 223, &P::soil_static_conc).about(transport, "-", "soil concentrations held as they are"),
    flag("sediment_contam", 224, &P::sediment_contam).about(transport, "-", "contaminants sorbed to fine sediment"),
    // Live plotting window
    flag("xwindows", 225, &P::xwindows).about(nobody, "-", "plotting window (stored only)"),
    flag("xrain", 226, &P::xrain).about(nobody, "-", "plotting layer (stored only)"),
    flag("xgwrecharge", 227, &P::xgwrecharge).about(nobody, "-", "plotting layer (stored only)"),
    flag("xdepth", 228, &P::xdepth).about(nobody, "-", "plotting layer (stored only)"),
    flag("xinfdep", 229, &P::xinfdep).about(nobody, "-", "plotting layer (stored only)"),
    integer("x_freq", 230, &P::x_freq).with_default(-1).about(nobody, "-", "plotting frequency (stored only)"),
    flag("xchan", 231, &P::xchan).about(nobody, "-", "plotting layer (stored only)"),
    integer("xwin_width", 232, &P::xwin_width).with_default(1000).about(nobody, "pixel", "window width (stored only)"),
    integer("xwin_height", 233, &P::xwin_height).with_default(660)
        .about(nobody, "pixel", "window height (stored only)"),
    flag("xbig", 234, &P::xbig).about(nobody, "-", "plotting layer (stored only)"),
    flag("xsurf", 235, &P::xsurf).about(nobody, "-", "plotting layer (stored only)"),
    // Channel network, overland features
    flag("non_ortho_channels", 236, &P::non_ortho_channels).about(nobody, "-", "non-orthogonal channels (stored only)"),
    file("stream_cell", 237, &P::stream_cell).about(channel, "-", "grid-stream file"),
    file_flag("dike_map", 238, &P::dike_map, &P::dike_map_on)
        .about(surface, "-", "map of the cell sides that carry a dike"),
    file_flag("embankment", 238, &P::dike_map, &P::dike_map_on).about(surface, "-", "same as DIKE_MAP"),
    file_flag("lowspot_file", 239, &P::lowspot_file, &P::lowspot_file_on).about(surface, "-", "dike low-spot file"),
    number("max_courant_number", 240, &P::max_courant_number).with_default(0.2)
        .about(channel, "-", "cap on the channel flow's Courant number").within(above(0)),
    flag("chan_mesh", 241, &G::chan_method, 4).about(channel, "-", "mesh channel routing (channel method 4)"),
    number("first_order_chan_q", 242, &P::first_order_chan_q)
        .about(channel, "m3/s", "inflow at the first node of every headwater link"),
    file_flag("write_chan_hotstart", 243, &P::write_chan_hotstart, &P::write_chan_hotstart_on)
        .about(output, "-", "channel hot start to write (.dht, .qht)").writes(),
    flag("hotstart_is_depth", 244, &P::hotstart_is_depth)
        .about(nobody, "-", "the channel hot start holds depths (stored only)"),
    file_flag("read_chan_hotstart", 245, &P::read_chan_hotstart, &P::read_chan_hotstart_on)
        .about(channel, "-", "channel hot start to read"),
    file_flag("write_ov_hotstart", 246, &P::write_ov_hotstart, &P::write_ov_hotstart_on)
        .about(output, "m", "overland hot start to write").writes(),
    file_flag("read_ov_hotstart", 247, &P::read_ov_hotstart, &P::read_ov_hotstart_on)
        .about(surface, "m", "overland hot start to read"),
    file_flag("ov_init_depth", 247, &P::read_ov_hotstart, &P::read_ov_hotstart_on)
        .about(surface, "m", "same as READ_OV_HOTSTART"),
    file_flag("read_sm_hotstart", 248, &P::read_sm_hotstart, &P::read_sm_hotstart_on)
        .about(subsurface, "m3/m3", "soil moisture hot start to read"),
    file_flag("write_sm_hotstart", 249, &P::write_sm_hotstart, &P::write_sm_hotstart_on)
        .about(output, "m3/m3", "soil moisture hot start to write").writes(),
    file_flag("overland_lake_map", 250, &P::overland_lake_map, &P::overland_lake_map_on)
        .about(surface, "-", "overland lake map"),
    file("overland_lake_file", 251, &P::overland_lake_file).about(surface, "-", "overland lake file"),
    file_flag("sacramento", 252, &P::sacramento, &P::sacramento_on).about(subsurface, "-", "Sacramento parameter file"),
    file_flag("sacramento_pars", 252, &P::sacramento, &P::sacramento_on).about(subsurface, "-", "same as SACRAMENTO"),
    flag("topo_index", 253, &P::topo_index)
        .about(subsurface, "-", "Sacramento outflow also spread by topographic index"),
    // Storm sewer
    file_flag("storm_sewer", 254, &P::storm_sewer, &P::storm_sewer_on).about(sewer, "-", "superlink network file"),
    file("grid_pipe", 255, &P::grid_pipe).about(sewer, "-", "grid-pipe file of the leaky pipes"),
    flag("superlink_c_opt", 256, &P::superlink_c_opt).about(sewer, "-", "pipes cut into graded computational pipes"),
    flag("high_head_release", 257, &P::high_head_release)
        .about(sewer, "-", "water above a junction's or node's rim ponds on its cell"),
    flag("superlink_drainmod", 258, &P::superlink_drainmod)
        .about(sewer, "-", "tile drains by the field-drainage formula"),
    file_flag("pipe_flow", 259, &P::pipe_flow, &P::pipe_flow_on)
        .about(output, "m3/s", "link/node file of pipe discharge").writes(),
    file_flag("pipe_head", 260, &P::pipe_head, &P::pipe_head_on).about(output, "m", "link/node file of node head")
        .writes(),
    file_flag("pipe_tile", 261, &P::pipe_tile, &P::pipe_tile_on).about(output, "m3/s", "link/node file of tile inflow")
        .writes(),
    file_flag("superlink_junc_location", 262, &P::superlink_junc_location, &P::superlink_junc_location_on)
        .about(output, "-", "superjunctions whose flow is written"),
    file_flag("superlink_node_location", 263, &P::superlink_node_location, &P::superlink_node_location_on)
        .about(output, "-", "superlink nodes whose flow is written"),
    file_flag("superlink_junc_flow", 264, &P::superlink_junc_flow, &P::superlink_junc_flow_on)
        .about(output, "m3/s", "flow at those superjunctions").writes(),
    file_flag("superlink_node_flow", 265, &P::superlink_node_flow, &P::superlink_node_flow_on)
        .about(output, "m3/s", "flow at those superlink nodes").writes(),
    // Outputs, series files, overland boundaries
    flag("pause", 266, &P::pause).about(run, "-", "wait for a key after an error"),
    flag_int("flush_buffer", 267, &P::flush_buffer, &P::flush_buffer_value)
        .about(run, "-", "flush the console every n progress lines"),
    file_flag("flood_grid", 268, &P::flood_grid, &P::flood_grid_on)
        .about(output, "m", "map of each cell's largest depth").writes_maps(),
    file_flag("flood_stream", 269, &P::flood_stream, &P::flood_stream_on)
        .about(output, "m", "link/node file of each node's highest stage").writes(),
    flag("ov_boundary", 270, &P::ov_boundary).about(surface, "-", "overland boundary table on"),
    file("time_series_file", 271, &P::time_series_file).repeatable()
        .about(input, "-", "time-series file, read at once"),
    flag("use_wells", 272, &P::use_wells).about(subsurface, "-", "wells of the WELL_TABLE table"),
    file("elev_series_file", 273, &P::elev_series_file).repeatable()
        .about(input, "-", "elevation series file, read at once"),
    file_flag("lake_pump", 274, &P::lake_pump, &P::lake_pump_on).about(nobody, "-", "lake pump file (stored only)")
        .said_unused(card_unused::never_read),
    file("zern_file", 275, &P::zern_file).about(nobody, "-", "stored only"),
    file("zern_base_grid", 276, &P::zern_base_grid).about(nobody, "-", "stored only"),
    file("zern_base_stream", 277, &P::zern_base_stream).about(nobody, "-", "stored only"),
    integer("zern_compression", 278, &P::zern_compression).about(nobody, "-", "stored only"),
    file("zern_datasetgroup", 279, &P::zern_datasetgroup).about(nobody, "-", "stored only"),
    flag("stream_info", 280, &P::stream_info)
        .about(run, "-", "channel depth and discharge extremes after each progress line"),
    file_flag("q5_input", 281, &P::q5_input, &P::q5_input_on).about(output, "m3/s", "Q5 inflow file").writes(),
    // Nutrients
    flag("nutrients", 282, &P::nutrients).about(transport, "-", "nutrient module; starts its container"),
    special("aq_env", 283, S::aq_env).about(transport, "-", "aquatic environment file"),
    special("ov_init_no2", 284, S::ov_init).about(transport, "g/m3", "initial overland nitrite: a number or a map")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    special("ov_init_no3", 285, S::ov_init).about(transport, "g/m3", "initial overland nitrate: a number or a map")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    special("ov_init_nh4", 286, S::ov_init).about(transport, "g/m3", "initial overland ammonium: a number or a map")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    special("ov_init_on", 287, S::ov_init)
        .about(transport, "g/m3", "initial overland organic nitrogen: a number or a map")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    special("ov_init_op", 288, S::ov_init)
        .about(transport, "g/m3", "initial overland organic phosphorus: a number or a map")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    special("ov_init_dp", 289, S::ov_init)
        .about(transport, "g/m3", "initial overland dissolved phosphorus: a number or a map")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    special("ov_init_alg", 290, S::ov_init).about(transport, "-", "initial overland algae: a number or a map")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    special("ov_init_cbod", 291, S::ov_init).about(transport, "g/m3", "initial overland CBOD: a number or a map")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    special("ov_init_do", 292, S::ov_init)
        .about(transport, "g/m3", "initial overland dissolved oxygen: a number or a map")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    special("ov_doc_init", 293, S::ov_init)
        .about(transport, "g/m3", "initial overland dissolved organic carbon: a number or a map")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    special("ov_doc_foc", 294, S::ov_init).about(transport, "-", "overland organic carbon fraction: a number or a map")
        .refused_outside(between(0, 1)),
    special("ov_dispersion", 295, S::ov_init).about(transport, "-", "overland dispersion: a number or a map")
        .refused_outside(between(0, most_dispersion_m2_s)),
    special("st_init_no2", 296, S::st_init).about(transport, "g/m3", "initial stream nitrite: a number or a map")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    special("st_init_no3", 297, S::st_init).about(transport, "g/m3", "initial stream nitrate: a number or a map")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    special("st_init_nh4", 298, S::st_init).about(transport, "g/m3", "initial stream ammonium: a number or a map")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    special("st_init_on", 299, S::st_init).about(transport, "g/m3", "initial stream organic nitrogen: a number or a map")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    special("st_init_op", 300, S::st_init)
        .about(transport, "g/m3", "initial stream organic phosphorus: a number or a map")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    special("st_init_dp", 301, S::st_init)
        .about(transport, "g/m3", "initial stream dissolved phosphorus: a number or a map")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    special("st_init_alg", 302, S::st_init).about(transport, "-", "initial stream algae: a number or a map")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    special("st_init_cbod", 303, S::st_init).about(transport, "g/m3", "initial stream CBOD: a number or a map")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    special("st_init_do", 304, S::st_init).about(transport, "g/m3", "initial stream dissolved oxygen: a number or a map")
        .refused_outside(between(0, most_dissolved_conc_g_m3)),
    file_flag("sourcefile", 305, &P::sourcefile, &P::sourcefile_on)
        .about(nobody, "-", "nutrient source file (stored only)").said_unused(card_unused::never_read),
    special("out_ov_no2", 306, S::out_ov).about(output, "g, g/m3", "map of overland nitrite"),
    special("out_ov_no3", 307, S::out_ov).about(output, "g, g/m3", "map of overland nitrate"),
    special("out_ov_nh4", 308, S::out_ov).about(output, "g, g/m3", "map of overland ammonium"),
    special("out_ov_on", 309, S::out_ov).about(output, "g, g/m3", "map of overland organic nitrogen"),
    special("out_ov_op", 310, S::out_ov).about(output, "g, g/m3", "map of overland organic phosphorus"),
    special("out_ov_dp", 311, S::out_ov).about(output, "g, g/m3", "map of overland dissolved phosphorus"),
    special("out_ov_alg", 312, S::out_ov).about(output, "g, g/m3", "map of overland algae"),
    special("out_ov_cbod", 313, S::out_ov).about(output, "g, g/m3", "map of overland CBOD"),
    special("out_ov_do", 314, S::out_ov).about(output, "g, g/m3", "map of overland dissolved oxygen"),
    special("out_st_no2", 315, S::out_st).about(output, "g/m3, kg", "link/node file of stream nitrite"),
    special("out_st_no3", 316, S::out_st).about(output, "g/m3, kg", "link/node file of stream nitrate"),
    special("out_st_nh4", 317, S::out_st).about(output, "g/m3, kg", "link/node file of stream ammonium"),
    special("out_st_on", 318, S::out_st).about(output, "g/m3, kg", "link/node file of stream organic nitrogen"),
    special("out_st_op", 319, S::out_st).about(output, "g/m3, kg", "link/node file of stream organic phosphorus"),
    special("out_st_dp", 320, S::out_st).about(output, "g/m3, kg", "link/node file of stream dissolved phosphorus"),
    special("out_st_alg", 321, S::out_st).about(output, "g/m3, kg", "link/node file of stream algae"),
    special("out_st_cbod", 322, S::out_st).about(output, "g/m3, kg", "link/node file of stream CBOD"),
    special("out_st_do", 323, S::out_st).about(output, "g/m3, kg", "link/node file of stream dissolved oxygen"),
    special("out_hyd_no2", 324, S::out_hyd).about(output, "g/m3, g", "nitrite at the outlet node"),
    special("out_hyd_no3", 325, S::out_hyd).about(output, "g/m3, g", "nitrate at the outlet node"),
    special("out_hyd_nh4", 326, S::out_hyd).about(output, "g/m3, g", "ammonium at the outlet node"),
    special("out_hyd_on", 327, S::out_hyd).about(output, "g/m3, g", "organic nitrogen at the outlet node"),
    special("out_hyd_op", 328, S::out_hyd).about(output, "g/m3, g", "organic phosphorus at the outlet node"),
    special("out_hyd_dp", 329, S::out_hyd).about(output, "g/m3, g", "dissolved phosphorus at the outlet node"),
    special("out_hyd_alg", 330, S::out_hyd).about(output, "g/m3, g", "algae at the outlet node"),
    special("out_hyd_cbod", 331, S::out_hyd).about(output, "g/m3, g", "CBOD at the outlet node"),
    special("out_hyd_do", 332, S::out_hyd).about(output, "g/m3, g", "dissolved oxygen at the outlet node"),
    none("ntr_sum", 334).about(nobody, "-", "ignored"),
    // Replacement values, folders, run control
    file("replace_params", 335, &P::replace_params).about(input, "-", "replacement parameter list, read at once"),
    file("replace_vals", 336, &P::replace_vals).about(input, "-", "replacement values file, read at once"),
    integer("replace_line", 337, &P::replace_line).about(input, "-", "line of the replacement values to use"),
    file("replace_folder", 338, &P::output_folder).about(input, "-", "same as OUTPUT_FOLDER")
        .as_file(card_file::folder),
    file("output_folder", 338, &P::output_folder).about(input, "-", "folder of every written file")
        .as_file(card_file::folder),
    file_flag("ov_pump", 339, &P::ov_pump, &P::ov_pump_on).about(nobody, "-", "overland pump file (stored only)")
        .said_unused(card_unused::never_read),
    number("init_elev_head", 340, &P::init_elev_head, &P::init_elev_head_on)
        .about(surface, "m", "initial water-surface elevation of the overland"),
    special("end_time", 341, S::end_time).about(run, "-", "end year, month, day, hour, minute"),
    file_flag("fyssi", 342, &P::fyssi, &P::fyssi_on).about(output, "-", "end-of-run table of sediment into every node")
        .writes(),
    file_flag("daily_output", 343, &P::daily_output, &P::daily_output_on)
        .about(nobody, "-", "daily output (stored only)").said_unused(card_unused::never_written),
    flag("super_quiet", 344, &P::super_quiet).about(run, "-", "minimal console output"),
    flag("q5_fluxes", 345, &P::q5_fluxes).about(output, "-", "Q5 segment fluxes"),
    file("q5_nodes_to_segs", 346, &P::q5_nodes_to_segs).about(output, "-", "Q5 node to segment file"),
    file("q5_segment_map", 347, &P::q5_segment_map).about(output, "-", "Q5 segment map"),
    file("q5_segment_fluxes", 348, &P::q5_segment_fluxes).about(output, "m3/s", "Q5 segment flux file").writes(),
    special("num_threads", 349, S::num_threads, &P::num_threads)
        .about(run, "-", "threads of the team, set at once").within(at_least(1)),
    number("st_time_step", 350, &G::st_time_step).about(run, "s", "stream time step; the model step is the smaller"),
    special("calib_comp_data", 351, S::calib_comp_data, &P::calib_comp_data).with_default(2)
        .about(nobody, "-", "calibration data: DAILY or EVENT (kept)"),
    file("calib_obs_data", 352, &P::calib_obs_data).about(nobody, "-", "observed data file (kept)"),
    special("calib_obj_func", 353, S::calib_obj_func, &P::calib_obj_func).with_default(2)
        .about(nobody, "-", "calibration objective: RMSE or HMLE (kept)"),
    file_flag("st_mapping_table", 354, &P::st_mapping_table, &P::st_mapping_table_on)
        .about(input, "-", "stream mapping table file"),
    file("project_folder", 355, &P::project_folder).about(input, "-", "folder of relative input names, set at once")
        .as_file(card_file::folder),
    file("project_path", 355, &P::project_folder).about(input, "-", "same as PROJECT_FOLDER")
        .as_file(card_file::folder),
    file_flag("analyzers", 356, &P::analyzers, &P::analyzers_on).about(calibration, "-", "output analyzer file"),
    file_flag("total_ov_n", 357, &P::total_ov_n, &P::total_ov_n_on)
        .about(output, "g", "map of total overland nitrogen").writes_maps(),
    file_flag("total_ov_p", 358, &P::total_ov_p, &P::total_ov_p_on)
        .about(output, "g", "map of total overland phosphorus").writes_maps(),
    file_flag("total_chan_n", 359, &P::total_chan_n, &P::total_chan_n_on)
        .about(output, "kg", "link/node file of total channel nitrogen").writes(),
    file_flag("total_chan_kn", 360, &P::total_chan_kn, &P::total_chan_kn_on)
        .about(output, "kg", "link/node file of Kjeldahl channel nitrogen").writes(),
    file_flag("total_chan_p", 361, &P::total_chan_p, &P::total_chan_p_on)
        .about(output, "kg", "link/node file of total channel phosphorus").writes(),
    number("chan_ph", 362, &P::chan_ph).with_default(7.2).about(transport, "-", "channel pH"),
    flag("soils_vok_p", 363, &P::soils_vok_p, 2).about(transport, "-", "soil phosphorus pool"),
    flag("soils_vok_c", 364, &P::soils_vok_c, 2).about(transport, "-", "soil carbon pool"),
    flag("soils_vok_n", 365, &P::soils_vok_n, 2).about(transport, "-", "soil nitrogen pool"),
    special("no2_koc", 366, S::sorption).about(nobody, "-", "nitrite sorption Koc (kept)"),
    special("no3_koc", 367, S::sorption).about(nobody, "-", "nitrate sorption Koc (kept)"),
    special("nh4_koc", 368, S::sorption).about(nobody, "-", "ammonium sorption Koc (kept)"),
    special("on_koc", 369, S::sorption).about(nobody, "-", "organic nitrogen sorption Koc (kept)"),
    special("op_koc", 370, S::sorption).about(nobody, "-", "organic phosphorus sorption Koc (kept)"),
    special("dp_koc", 371, S::sorption).about(nobody, "-", "dissolved phosphorus sorption Koc (kept)"),
    special("no2_km", 372, S::sorption).about(nobody, "-", "nitrite sorption Km (kept)"),
    special("no3_km", 373, S::sorption).about(nobody, "-", "nitrate sorption Km (kept)"),
    special("nh4_km", 374, S::sorption).about(nobody, "-", "ammonium sorption Km (kept)"),
    special("on_km", 375, S::sorption).about(nobody, "-", "organic nitrogen sorption Km (kept)"),
    special("op_km", 376, S::sorption).about(nobody, "-", "organic phosphorus sorption Km (kept)"),
    special("dp_km", 377, S::sorption).about(nobody, "-", "dissolved phosphorus sorption Km (kept)"),
    special("init_swe_depth", 378, S::init_swe_depth)
        .about(surface, "m", "initial snow water equivalent: a depth or a map").reads_into(&P::init_swe_depth_map),
    file_flag("snow_swe_file", 379, &P::snow_swe_file, &P::snow_swe_file_on)
        .about(output, "m", "map of snow water equivalent").writes_maps(),
    // XY boundaries of coupled models
    special("xybdyoutput_pts", 380, S::xybdyoutput_points, {}, 0)
        .about(output, "-", "points of an inset model's boundary"),
    special("xybdyoutput_mask", 381, S::xybdyoutput_points, {}, 1).about(output, "-", "mask of an inset model"),
    special("xybdyoutput_ovdep", 382, S::xybdyoutput_file).about(output, "m", "overland depth on the inset boundary"),
    special("xybdyoutput_gwhead", 383, S::xybdyoutput_file)
        .about(output, "m", "groundwater head on the inset boundary"),
    special("xybdyoutput_stflow", 384, S::xybdyoutput_file).about(output, "m3/s", "stream flow on the inset boundary"),
    file("xybdyinput_ovdep", 385, &P::xybdyinput_ovdep)
        .about(output, "m", "outer model's overland depths, read at once"),
    file("xybdyinput_gwhead", 386, &P::xybdyinput_gwhead)
        .about(output, "m", "outer model's groundwater heads, read at once"),
    file("xybdyinput_stflow", 387, &P::xybdyinput_stflow)
        .about(output, "m3/s", "outer model's stream flows, read at once"),
    file("xybdyinput_sttimeseries", 388, &P::xybdyinput_sttimeseries)
        .repeatable()
        .about(output, "m3/s", "outer model's stream flow series, read at once"),
};

}  // namespace table_rows

using table_rows::rows;

}  // namespace

// Hands out a view, not a copy. The array has static storage, so the span stays valid for the
// whole run, and its length follows the rows without a count to maintain. A position in the span
// is not a card id: id 20 has two keywords, CHAN_EXPLIC and DIFFUSIVE_WAVE, so CHAN_DRAIN with id
// 21 is at index 22. Code that wants a card by id has to search, and may find more than one row.
std::span<const card_row> card_table() { return rows; }
